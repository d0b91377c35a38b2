/*
 * Turns the server's command-line words into a ServerOptions, or into an error text for the caller
 * to print. ParseServerOptions walks the words as name and value pairs, checks numbers with two
 * strict helpers, and passes names it does not know to ParseAdsOption. The first bad word ends the
 * parse, and the one check that needs the whole line, that a data folder was given, comes last.
 */
#include "server/ServerOptions.h"

#include <charconv>
#include <cmath>

namespace th::server {

// The defaults quoted here are a second copy of those in ServerOptions and must change with them.
// main prints kAdsUsage right after this text.
const char* const kServerUsage =
    "usage: timberhaul-server --data DIR [--port N] [--bind ADDRESS] [--broker mqtt://HOST:PORT]\n"
    "                         [--push-delay SECONDS] [--push-sender NAME] [--push-text TEXT] [--threads N]\n"
    "                         [--ads-dir DIR] [--ads-fill F=RATE] [--ads-latency F=MS] [--ads-failure "
    "F=KIND]\n"
    "                         [--ads-wrappers N]\n"
    "  --data DIR          folder of the server's database (timberhaul-server.sqlite); made when missing\n"
    "  --port N            port to listen on (default 8080; 0 picks a free one)\n"
    "  --bind ADDRESS      address to listen on (default 127.0.0.1)\n"
    "  --broker URL        MQTT broker for delayed pushes; without one the push endpoint answers 503\n"
    "  --push-delay S      seconds between a push request and its message (default 5)\n"
    "  --push-sender NAME  sender of push messages (default timberhaul-server)\n"
    "  --push-text TEXT    the \"dataString\" entry of push messages\n"
    "  --threads N         connections served at once (default 32)\n";

namespace {

// The whole text must be the number: "80x" stops at the x and " 80" never starts, so both fail, as
// does a value too large for int. On failure `out` keeps what it held.
bool ParseInt(const std::string& text, int low, int high, int& out) {
    int value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
    if (value < low || value > high) return false;
    out = value;
    return true;
}

bool ParseSeconds(const std::string& text, double low, double high, double& out) {
    double value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
    // from_chars accepts "nan" and "inf", and a NaN passes both range comparisons, so it needs a
    // test of its own.
    if (!std::isfinite(value) || value < low || value > high) return false;
    out = value;
    return true;
}

}  // namespace

std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string& error) {
    ServerOptions o;
    error.clear();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // Help counts only where a name is expected: in "--bind --help" it is the address. An
        // error earlier on the line wins over it.
        if (name == "--help" || name == "-h") return std::nullopt;
        if (i + 1 >= args.size()) {
            error = name.rfind("--", 0) == 0 ? name + " needs a value" : "unexpected argument " + name;
            return std::nullopt;
        }
        const std::string& value = args[++i];
        if (name == "--data") {
            // Without this an empty folder would be reported below as a missing option.
            if (value.empty()) {
                error = "--data needs a folder";
                return std::nullopt;
            }
            o.dataDir = value;
        } else if (name == "--port") {
            if (!ParseInt(value, 0, 65535, o.port)) {
                error = "--port needs a whole number from 0 to 65535, not \"" + value + "\"";
                return std::nullopt;
            }
        } else if (name == "--bind") {
            if (value.empty()) {
                error = "--bind needs an address";
                return std::nullopt;
            }
            o.bindAddress = value;
        } else if (name == "--broker") {
            o.brokerUrl = value;
        } else if (name == "--push-delay") {
            if (!ParseSeconds(value, 0, 3600, o.pushDelaySeconds)) {
                error = "--push-delay needs seconds from 0 to 3600, not \"" + value + "\"";
                return std::nullopt;
            }
        } else if (name == "--push-sender") {
            o.pushSender = value;
        } else if (name == "--push-text") {
            o.pushText = value;
        } else if (name == "--threads") {
            if (!ParseInt(value, 1, 1024, o.threads)) {
                error = "--threads needs a whole number from 1 to 1024, not \"" + value + "\"";
                return std::nullopt;
            }
        } else if (AdsOptionResult ads = ParseAdsOption(name, value, o.ads, error);
                   ads != AdsOptionResult::NotAnAdsOption) {
            // No message is written here for Wrong; ParseAdsOption was handed `error` for that.
            if (ads == AdsOptionResult::Wrong) return std::nullopt;
        } else {
            error = "unknown option " + name;
            return std::nullopt;
        }
    }
    if (o.dataDir.empty()) {
        error = "--data DIR is required";
        return std::nullopt;
    }
    return o;
}

}  // namespace th::server
