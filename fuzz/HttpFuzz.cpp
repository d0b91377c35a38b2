// The answers of the game's web services that it only logs: the registration service's replies to the
// sign-up and to the progress update, and the notification server's reply to a send request. The first
// byte of the input picks how the answer came (its status, or a connection that failed with a message of
// its own), the rest is the body, or the failure's text. Each goes through AnswerLogLine as the game's
// routines hand it over. (The ad server's answers, VAST documents and creatives, have targets of their
// own: vast and creative.)
//
// Besides crashes, the line must keep its promise: one line (no control character, no line or paragraph
// separator, well-formed UTF-8), bounded, and read back through its escapes it gives the server's text
// exactly, whole or cut at a character's boundary.

#include <cstdio>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"

namespace {

[[noreturn]] void Broken(const std::string& what, std::string_view line) {
    th::fuzz::Broken("http", what + ": " + std::string(line));
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Utf8Of(uint32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// Length of a well-formed UTF-8 sequence at `i` with its code point, 0 when there is none.
size_t Utf8At(std::string_view s, size_t i, uint32_t& code) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    size_t n = b(i) < 0x80                    ? 1
               : b(i) >= 0xC2 && b(i) <= 0xDF ? 2
               : b(i) >= 0xE0 && b(i) <= 0xEF ? 3
               : b(i) >= 0xF0 && b(i) <= 0xF4 ? 4
                                              : 0;
    if (n == 0 || i + n > s.size()) return 0;
    code = n == 1 ? b(i) : b(i) & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        code = code << 6 | (b(i + k) & 0x3F);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

// Checks the escaped text of one answer and gives back what it stands for; `cut` tells whether it ended
// in `note`, which says that the text was cut.
std::string ReadBack(std::string_view escaped, std::string_view note, std::string_view line, bool& cut) {
    std::string out;
    cut = false;
    for (size_t i = 0; i < escaped.size();) {
        uint32_t code = 0;
        const size_t n = Utf8At(escaped, i, code);
        if (n == 0) Broken("not well-formed UTF-8", line);
        if (code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029)
            Broken("a control character or line separator", line);
        if (escaped.substr(i) == note) {
            cut = true;
            return out;
        }
        if (code != '\\') {
            out.append(escaped.substr(i, n));
            i += n;
            continue;
        }
        if (i + 1 >= escaped.size()) Broken("a lone backslash at the end", line);
        const char kind = escaped[i + 1];
        if (kind == '\\' || kind == 'n' || kind == 'r' || kind == 't') {
            out += kind == '\\' ? '\\' : kind == 'n' ? '\n' : kind == 'r' ? '\r' : '\t';
            i += 2;
            continue;
        }
        const size_t digits = kind == 'x' ? 2 : kind == 'u' ? 4 : 0;
        if (digits == 0 || i + 2 + digits > escaped.size()) Broken("an unknown escape", line);
        uint32_t value = 0;
        for (size_t k = 0; k < digits; ++k) {
            const int v = HexValue(escaped[i + 2 + k]);
            if (v < 0) Broken("an escape without its hex digits", line);
            value = value << 4 | static_cast<uint32_t>(v);
        }
        if (kind == 'x')
            out += static_cast<char>(value);
        else
            out += Utf8Of(value);
        i += 2 + digits;
    }
    return out;
}

void Check(const th::HttpResult& result, std::string_view done, std::string_view failed) {
    const std::string line = th::AnswerLogLine(result, done, failed);
    const std::string_view fixed = result.ok ? done : failed;
    const std::string& text = result.ok ? result.body : result.error;
    if (!std::string_view(line).starts_with(fixed)) Broken("the line lost its own words", line);
    // The limit, and the note with the size of what was cut.
    if (line.size() > fixed.size() + th::kOutsideTextLimit + 40) Broken("the line is too long", line);
    bool cut = false;
    const std::string note = "... (cut: " + std::to_string(text.size()) + " bytes in all)";
    const std::string back = ReadBack(std::string_view(line).substr(fixed.size()), note, line, cut);
    if (cut ? !std::string_view(text).starts_with(back) : back != text)
        Broken("the line does not say what the server sent", line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // How the answer came: what curl reports for it (see HttpClient: ok below status 400).
    static constexpr long kStatuses[] = {200, 201, 204, 301, 400, 403, 404, 500, 503, 0};
    th::HttpResult result;
    result.done = true;
    result.status = kStatuses[data[0] % std::size(kStatuses)];
    std::string text(th::fuzz::AsText(data + 1, size - 1));
    if (result.status == 0) {
        result.error = std::move(text);  // a failed transfer: curl's words, which may quote the server
    } else {
        result.ok = result.status < 400;
        if (!result.ok) result.error = "HTTP error " + std::to_string(result.status);
        result.body = std::move(text);
    }
    Check(result, "Form upload complete!", "");                   // the sign-up
    Check(result, "Form upload complete! verı guncellendı", "");  // the progress update
    Check(result, "Successfully Sent Message With Delay!\nFrom web server: ",
          "Error: Failed to Send Message.\nFrom web server: ");  // the notification server
    return 0;
}
