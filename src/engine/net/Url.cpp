#include "engine/net/Url.h"

#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

namespace th {

namespace {

bool IsAsciiAlnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsUnreserved(unsigned char c) {
    return IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool IsReserved(unsigned char c) {
    constexpr std::string_view kReserved = ":/?#[]@!$&'()*+,;=";
    return kReserved.find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// curl_easy_escape keeps exactly RFC 3986's unreserved characters and writes uppercase hex; it needs no
// handle (the argument is ignored since curl 7.82) and takes at most INT_MAX bytes at a time.
void AppendEscaped(std::string& out, std::string_view s) {
    while (!s.empty()) {
        size_t chunk = std::min<size_t>(s.size(), INT_MAX);
        std::unique_ptr<char, decltype(&curl_free)> escaped(
            curl_easy_escape(nullptr, s.data(), static_cast<int>(chunk)), &curl_free);
        if (!escaped) throw std::bad_alloc();
        out += escaped.get();
        s.remove_prefix(chunk);
    }
}

}  // namespace

std::string UrlEncode(std::string_view s) {
    std::string out;
    out.reserve(s.size() * 3);
    AppendEscaped(out, s);
    return out;
}

std::string EncodeUri(std::string_view url) {
    std::string out;
    out.reserve(url.size() + url.size() / 2);
    size_t i = 0;
    while (i < url.size()) {
        auto keep = [&](size_t at) {
            auto c = static_cast<unsigned char>(url[at]);
            bool escape =
                c == '%' && at + 2 < url.size() && IsHexDigit(url[at + 1]) && IsHexDigit(url[at + 2]);
            return IsUnreserved(c) || IsReserved(c) || escape;
        };
        size_t start = i;
        if (keep(i)) {
            while (i < url.size() && keep(i)) ++i;
            out.append(url.substr(start, i - start));
        } else {
            // Everything in this run is outside the unreserved set, so curl escapes all of it.
            while (i < url.size() && !keep(i)) ++i;
            AppendEscaped(out, url.substr(start, i - start));
        }
    }
    return out;
}

}  // namespace th
