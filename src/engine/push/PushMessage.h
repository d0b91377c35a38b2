#pragma once
// A push message as the game's back end sends it: a JSON object
//
//     {"from": "timberhaul-server", "data": {"dataString": "Fresh timber is waiting", ...}}
//
// "from" is the sender (text) and "data" maps text keys to text values; "data" may be left out or empty.
// Other top-level keys are ignored, so a sender may add some. Anything else (not JSON, not an object, a
// "from" that is not text, a data value that is not text, more than kMaxBytes, nesting deeper than the
// shape needs) is refused with a reason.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace th {

struct PushMessage {
    static constexpr size_t kMaxBytes = 64 * 1024;

    std::string topic;  // where it arrived: "/topics/all" or the installation's own topic
    std::string from;
    std::map<std::string, std::string> data;

    // nullopt, with the reason in `error`, when `payload` is not a push message.
    static std::optional<PushMessage> Parse(std::string_view topic, std::string_view payload,
                                            std::string& error);
};

}  // namespace th
