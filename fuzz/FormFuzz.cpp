// A query string or form body as timberhaul-server reads it from a request: the input is the text after
// "?" or the body. Besides surviving every input, the reader must agree with a second reading written
// here from the rules FormData.h states (split at "&", name and value at the first "=", "+" a space, "%XX"
// a byte, the last value of a name kept, empty names skipped, at most kMaxFields pairs), and the UTF-8
// check must agree with one written from the table of well-formed byte sequences in the Unicode standard.

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "server/FormData.h"

namespace {

using th::server::FormData;

[[noreturn]] void Broken(const char* what) {
    th::fuzz::Broken("form", what);
}

std::string Decode(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 3;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
            ++i;
        }
    }
    return out;
}

// nullopt-like: `tooMany` when the text holds more than kMaxFields non-empty pairs.
std::map<std::string, std::string> Expected(std::string_view text, bool& tooMany) {
    std::vector<std::string_view> pairs;
    size_t from = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '&') {
            if (i > from) pairs.push_back(text.substr(from, i - from));
            from = i + 1;
        }
    tooMany = pairs.size() > FormData::kMaxFields;
    std::map<std::string, std::string> fields;
    for (std::string_view pair : pairs) {
        const size_t eq = pair.find('=');
        std::string name = Decode(eq == std::string_view::npos ? pair : pair.substr(0, eq));
        if (name.empty()) continue;
        fields[name] = eq == std::string_view::npos ? "" : Decode(pair.substr(eq + 1));
    }
    return fields;
}

// Well-formed UTF-8 as the standard's table 3-7 lists it: each lead byte with the range of its second byte.
bool WellFormed(std::string_view text) {
    auto in = [](unsigned char b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
    size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        unsigned lo = 0x80, hi = 0xBF;
        if (b0 <= 0x7F)
            length = 1;
        else if (in(b0, 0xC2, 0xDF))
            length = 2;
        else if (b0 == 0xE0)
            length = 3, lo = 0xA0;
        else if (in(b0, 0xE1, 0xEC) || in(b0, 0xEE, 0xEF))
            length = 3;
        else if (b0 == 0xED)
            length = 3, hi = 0x9F;
        else if (b0 == 0xF0)
            length = 4, lo = 0x90;
        else if (in(b0, 0xF1, 0xF3))
            length = 4;
        else if (b0 == 0xF4)
            length = 4, hi = 0x8F;
        else
            return false;
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if (k == 1 ? !in(b, lo, hi) : !in(b, 0x80, 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = th::fuzz::AsText(data, size);
    std::string error;
    const std::optional<FormData> form = FormData::Parse(text, error);
    bool tooMany = false;
    const std::map<std::string, std::string> expected = Expected(text, tooMany);
    if (tooMany) {
        if (form || error.empty()) Broken("a form of too many pairs was taken, or refused without a reason");
        th::fuzz::Refused(error);
    } else {
        if (!form) Broken("a form within the limit was refused");
        if (form->size() != expected.size()) Broken("the form holds another number of fields");
        for (const auto& [name, value] : expected) {
            const std::string* got = form->Find(name);
            if (got == nullptr || *got != value) Broken("a field reads otherwise than the rules say");
        }
        for (const auto& [name, value] : expected)
            if (th::server::IsUtf8(value) != WellFormed(value)) Broken("the UTF-8 check disagrees");
    }
    if (th::server::IsUtf8(text) != WellFormed(text)) Broken("the UTF-8 check disagrees");
    return 0;
}
