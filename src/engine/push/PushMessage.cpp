#include "engine/push/PushMessage.h"

#include "engine/core/JsonReader.h"

namespace th {

namespace {

// The message shape needs two levels; a sender's own keys may add a few.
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
    Json root;
    try {
        root = ParseJsonText(payload, "payload", JsonLimits{kMaxDepth, kMaxBytes});
    } catch (const DataError& e) {
        error = std::string("not JSON: ") + e.what();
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
