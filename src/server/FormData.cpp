/*
 * Splits form text into decoded names and values kept in a map, and tests strings for UTF-8. Parse
 * cuts at "&" and "=" before it decodes, so "%26" or "%3D" ends up inside a name or value and
 * never splits it. Decoding yields raw bytes that Parse does not check; IsUtf8 is a separate step.
 */
#include "server/FormData.h"

#include <cstdint>

namespace th::server {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string DecodeFormComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter A. The decoded byte is not scanned again, so
            // "%2541" becomes "%41".
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<FormData> FormData::Parse(std::string_view text, std::string& error) {
    FormData form;
    size_t pairs = 0;
    size_t start = 0;
    // After the last piece `start` is size + 1, which ends the loop. When it equals the size, the
    // piece is empty and skipped.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view pair = text.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) continue;
        // Repeated names and pairs with an empty name count towards the limit; the empty pieces in
        // "a=1&&b=2" do not.
        if (++pairs > kMaxFields) {
            error = "more than " + std::to_string(kMaxFields) + " fields";
            return std::nullopt;
        }
        size_t eq = pair.find('=');
        std::string name = DecodeFormComponent(pair.substr(0, eq));
        if (name.empty()) continue;
        std::string value =
            eq == std::string_view::npos ? std::string() : DecodeFormComponent(pair.substr(eq + 1));
        form.fields_[std::move(name)] = std::move(value);
    }
    return form;
}

const std::string* FormData::Find(std::string_view name) const {
    auto it = fields_.find(name);
    return it == fields_.end() ? nullptr : &it->second;
}

bool IsUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<uint8_t>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length;
        uint32_t code;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes would be
        // read.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            auto b = static_cast<uint8_t>(text[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            code = (code << 6) | (b & 0x3F);
        }
        // Indexed by sequence length, the smallest code that needs that many bytes. C0 AF decodes
        // to 0x2F, below 0x80, so it is refused as overlong.
        static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace th::server
