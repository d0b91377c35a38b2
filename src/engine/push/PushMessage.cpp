#include "engine/push/PushMessage.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace th {

namespace {

// The deepest nesting of objects and arrays, strings skipped; stops counting past `limit`. The parser is
// never handed a payload deeper than the message shape (two levels, or a little more under keys the
// message ignores).
int NestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

constexpr int kMaxDepth = 8;

// A key from the payload as it may stand in a log line: control characters escaped, long ones cut.
std::string Printable(std::string_view text) {
    constexpr size_t kLimit = 40;
    std::string out;
    for (size_t i = 0; i < text.size() && i < kLimit; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > kLimit) out += "...";
    return out;
}

}  // namespace

std::optional<PushMessage> PushMessage::Parse(std::string_view topic, std::string_view payload,
                                              std::string& error) {
    if (payload.size() > kMaxBytes) {
        error = "longer than " + std::to_string(kMaxBytes) + " bytes";
        return std::nullopt;
    }
    if (NestingDepth(payload, kMaxDepth) > kMaxDepth) {
        error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return std::nullopt;
    }
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(payload);
    } catch (const nlohmann::json::parse_error& e) {
        error = "not JSON (stopped at byte " + std::to_string(e.byte) + ")";
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        error = "not JSON";
        return std::nullopt;
    }
    if (!root.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    PushMessage message;
    message.topic = std::string(topic);
    auto from = root.find("from");
    if (from == root.end() || !from->is_string()) {
        error = "\"from\" is missing or not text";
        return std::nullopt;
    }
    message.from = from->get<std::string>();
    auto data = root.find("data");
    if (data != root.end() && !data->is_null()) {
        if (!data->is_object()) {
            error = "\"data\" is not an object";
            return std::nullopt;
        }
        for (const auto& [key, value] : data->items()) {
            if (!value.is_string()) {
                error = "data entry \"" + Printable(key) + "\" is not text";
                return std::nullopt;
            }
            message.data[key] = value.get<std::string>();
        }
    }
    return message;
}

}  // namespace th
