/*
 * Turns a payload from the broker into a PushMessage or refuses it whole. The checks run from
 * cheap to detailed: size, JSON syntax and depth, then the shape. The first failure fills error
 * and returns nullopt, so a half-read message never gets out.
 */
#include "engine/push/PushMessage.h"

#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"

namespace th {

namespace {

// The message shape needs two levels; a sender's own keys may add a few.
constexpr int kMaxDepth = 8;

}  // namespace

std::optional<PushMessage> PushMessage::Parse(std::string_view topic, std::string_view payload,
                                              std::string& error) {
    // A payload of exactly kMaxBytes, 65536, passes; a longer one is turned away before any
    // parsing.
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
    // A null "data" counts as left out and gives an empty map.
    if (data != root.end() && !data->is_null()) {
        if (!data->is_object()) {
            error = "\"data\" is not an object";
            return std::nullopt;
        }
        for (const auto& [key, value] : data->items()) {
            // Numbers are not converted: {"count": 3} refuses the message, while {"count": "3"} is
            // kept.
            if (!value.is_string()) {
                error = "data entry \"" + OutsideText(key, 40) + "\" is not text";
                return std::nullopt;
            }
            message.data[key] = value.get<std::string>();
        }
    }
    return message;
}

}  // namespace th
