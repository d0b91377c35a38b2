/*
 * Turns command-line options, one name and value at a time, into fields of an AdsOptions owned by
 * the caller. ParseAdsOption picks the branch by name; the per-format options go through
 * ForEachFormat, which splits the list, finds the targets and hands each value to a small reader
 * lambda. Settings accumulate in the same object, so a later option overwrites what an earlier one
 * set for the same format. A bad value is reported through the result and a message.
 */
#include "server/AdsOptions.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <vector>

namespace th::server {

const char* const kAdsUsage =
    "  --ads-dir DIR       folder of house_ads.json and the house ads' creatives (default: assets/ads)\n"
    "  --ads-fill F=RATE   share of ad requests of format F answered with an ad, 0 to 1 (default 1)\n"
    "  --ads-latency F=MS  milliseconds before ad answers of format F, 0 to 60000 (default 0)\n"
    "  --ads-failure F=K   make ad answers of format F fail: none, error, close, stall, malformed,\n"
    "                      no-creative (default none)\n"
    "  --ads-wrappers N    wrap every ad in N VAST wrapper documents, 0 to 5 (default 0)\n"
    "                      F is interstitial, rewarded, banner or all; \"F=V,F=V\" sets several\n";

namespace {

// Empty pieces are kept: "banner=1," gives "banner=1" and "", and an empty text gives one empty
// piece. ForEachFormat refuses such a piece because it has no "=".
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// Both limits are allowed values, and `out` is written only on success. The end pointer must reach
// the end of the text, which refuses "5ms"; std::from_chars itself refuses a leading space or "+".
bool ReadNumber(const std::string& text, double low, double high, double& out) {
    double value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
    // std::from_chars also reads "nan" and "inf". NaN compares false with both limits, so without
    // the isfinite test it would pass as in range.
    if (!std::isfinite(value) || value < low || value > high) return false;
    out = value;
    return true;
}

bool ReadFailure(const std::string& text, AdFailure& out) {
    static const std::pair<const char*, AdFailure> kinds[] = {
        {"none", AdFailure::None},           {"error", AdFailure::Error},
        {"close", AdFailure::Close},         {"stall", AdFailure::Stall},
        {"malformed", AdFailure::Malformed}, {"no-creative", AdFailure::NoCreative}};
    for (const auto& [name, kind] : kinds)
        if (text == name) {
            out = kind;
            return true;
        }
    return false;
}

// Applies "F=V,F=V" with `apply` reading each V; false with `error` set on the first bad pair.
bool ForEachFormat(const std::string& option, const std::string& value, AdsOptions& ads, const char* expects,
                   const std::function<bool(const std::string&, AdFormatBehaviour&)>& apply,
                   std::string& error) {
    // Each pair is applied as soon as it is read, so a bad one does not undo those before it:
    // "banner=0.5,rewarded=2" for the fill rate leaves banner at 0.5 and then fails.
    for (const std::string& pair : SplitList(value)) {
        size_t eq = pair.find('=');
        // Without "=", `eq` is npos and the whole pair becomes the format, so a bare "banner" does
        // find a target; the test of `eq` below is what refuses it.
        std::string format = pair.substr(0, eq);
        std::string v = eq == std::string::npos ? "" : pair.substr(eq + 1);
        std::vector<AdFormatBehaviour*> targets;
        if (format == "all")
            targets = {&ads.interstitial, &ads.rewarded, &ads.banner};
        else if (AdFormatBehaviour* b = ads.For(format))
            targets = {b};
        if (eq == std::string::npos || targets.empty()) {
            error = option + " needs FORMAT=VALUE with FORMAT interstitial, rewarded, banner or all, not \"" +
                    pair + "\"";
            return false;
        }
        for (AdFormatBehaviour* t : targets)
            if (!apply(v, *t)) {
                error = option + " needs " + expects + " for " + format + ", not \"" + v + "\"";
                return false;
            }
    }
    return true;
}

}  // namespace

// The pointer leads into this object, so writing through it changes the options. "all" is no
// format here; ForEachFormat expands it.
AdFormatBehaviour* AdsOptions::For(std::string_view format) {
    if (format == "interstitial") return &interstitial;
    if (format == "rewarded") return &rewarded;
    if (format == "banner") return &banner;
    return nullptr;
}

// The other overload only takes addresses and must stay free of writes, because this one may call
// it on an object that really is const.
const AdFormatBehaviour* AdsOptions::For(std::string_view format) const {
    return const_cast<AdsOptions*>(this)->For(format);
}

AdsOptionResult ParseAdsOption(const std::string& name, const std::string& value, AdsOptions& ads,
                               std::string& error) {
    bool ok = true;
    if (name == "--ads-dir") {
        ok = !value.empty();
        if (!ok) error = "--ads-dir needs a folder";
        if (ok) ads.dir = value;
    } else if (name == "--ads-fill") {
        ok = ForEachFormat(
            name, value, ads, "a share from 0 to 1",
            [](const std::string& v, AdFormatBehaviour& b) { return ReadNumber(v, 0, 1, b.fill); }, error);
    } else if (name == "--ads-latency") {
        ok = ForEachFormat(
            name, value, ads, "milliseconds from 0 to 60000",
            [](const std::string& v, AdFormatBehaviour& b) {
                double ms = 0;
                // The value is read as a double and must equal its floor, so "250" and "2.5e2"
                // both give 250 while "0.5" is refused.
                if (!ReadNumber(v, 0, 60000, ms) || ms != std::floor(ms)) return false;
                b.latencyMs = static_cast<int>(ms);
                return true;
            },
            error);
    } else if (name == "--ads-failure") {
        ok = ForEachFormat(
            name, value, ads, "none, error, close, stall, malformed or no-creative",
            [](const std::string& v, AdFormatBehaviour& b) { return ReadFailure(v, b.failure); }, error);
    } else if (name == "--ads-wrappers") {
        double n = 0;
        ok = ReadNumber(value, 0, 5, n) && n == std::floor(n);
        if (ok)
            ads.wrappers = static_cast<int>(n);
        else
            error = "--ads-wrappers needs a whole number from 0 to 5, not \"" + value + "\"";
    } else {
        // Neither `ads` nor `error` has been touched here, so the caller can go on to try the name
        // as another kind of option.
        return AdsOptionResult::NotAnAdsOption;
    }
    return ok ? AdsOptionResult::Read : AdsOptionResult::Wrong;
}

}  // namespace th::server
