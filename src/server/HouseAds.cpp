/*
 * Loads the ad catalogue and its images into memory, then answers lookups from there without going
 * back to the disk. Load checks the entries in order and throws std::runtime_error at the first
 * broken rule, so a HouseAds it returns holds at least one ad, and each ad's creative has its
 * bytes in creatives_. Images are keyed by file name, so ads that name the same file share one
 * copy.
 */
#include "server/HouseAds.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace th::server {

namespace {

using Json = nlohmann::json;

// Explicit ASCII ranges keep the answer independent of the locale. An id made of these characters
// needs no escaping in a query string.
bool IsId(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// With no slash or backslash allowed and no leading dot, the name cannot be ".." or lead out of
// the folder it is joined to.
bool IsPlainFileName(const std::string& s) {
    if (s.empty() || s.size() > 128 || s[0] == '.') return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_' || c == '.';
    });
}

// rfind with position 0 is a "starts with" test, so the scheme must be in lower case. The cast
// keeps UTF-8 bytes from 0x80 up from turning negative where char is signed and being taken for
// control characters.
bool IsWebAddress(const std::string& s) {
    return (s.rfind("https://", 0) == 0 || s.rfind("http://", 0) == 0) && s.size() < 2048 &&
           std::none_of(s.begin(), s.end(), [](char c) {
               return static_cast<unsigned char>(c) <= 0x20 || c == '"' || c == '<' || c == '>' || c == 0x7f;
           });
}

// Reading stops once the limit is passed, so with `tooLong` set the result is only the beginning
// of the file and must not be used. A file of exactly `limit` bytes is accepted.
std::string ReadFile(const std::filesystem::path& file, size_t limit, bool& tooLong) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    std::string bytes;
    char buffer[65536];
    tooLong = false;
    // The last, short read fails but still delivers bytes, which the gcount test keeps: 100000
    // bytes arrive as 65536 and then 34464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
        if (bytes.size() > limit) {
            tooLong = true;
            break;
        }
    }
    return bytes;
}

}  // namespace

bool HouseAd::Serves(const std::string& format) const {
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

const HouseAd* HouseAds::Find(const std::string& id) const {
    for (const auto& ad : ads_)
        if (ad.id == id) return &ad;
    return nullptr;
}

const std::string* HouseAds::Creative(const std::string& file) const {
    auto it = creatives_.find(file);
    return it == creatives_.end() ? nullptr : &it->second;
}

HouseAds HouseAds::Load(const std::filesystem::path& dir) {
    const std::filesystem::path file = dir / kCatalogue;
    const std::string where = file.string();
    bool tooLong = false;
    std::string text = ReadFile(file, 1u << 20, tooLong);
    if (tooLong) throw std::runtime_error(where + ": larger than 1 MiB");
    Json root;
    // The library's parse_error is not a std::runtime_error, so it is converted to keep to the one
    // exception type Load uses for bad input.
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& e) {
        throw std::runtime_error(where + ": not JSON (" + e.what() + ")");
    }
    if (!root.is_object() || !root.contains("ads") || !root["ads"].is_array())
        throw std::runtime_error(where + ": expected an object with a list \"ads\"");

    HouseAds out;
    int index = 0;
    for (const Json& entry : root["ads"]) {
        std::string at = where + ": ads[" + std::to_string(index++) + "]";
        if (!entry.is_object()) throw std::runtime_error(at + " is not an object");
        auto text = [&](const char* key, bool required) -> std::string {
            if (!entry.contains(key)) {
                if (required) throw std::runtime_error(at + ": \"" + key + "\" is missing");
                return "";
            }
            if (!entry[key].is_string()) throw std::runtime_error(at + ": \"" + key + "\" must be a string");
            return entry[key].get<std::string>();
        };
        // nullopt means the key is absent, which callers can tell apart from a given 0.
        auto number = [&](const char* key, double low, double high) -> std::optional<double> {
            if (!entry.contains(key)) return std::nullopt;
            if (!entry[key].is_number()) throw std::runtime_error(at + ": \"" + key + "\" must be a number");
            double v = entry[key].get<double>();
            if (!(v >= low && v <= high))
                throw std::runtime_error(at + ": \"" + key + "\" must be from " + std::to_string(int(low)) +
                                         " to " + std::to_string(int(high)));
            return v;
        };
        HouseAd ad;
        ad.id = text("id", true);
        if (!IsId(ad.id)) throw std::runtime_error(at + ": \"id\" must be 1 to 64 letters, digits or \"-\"");
        // `out` holds only the entries accepted so far, so of two equal ids the second is
        // reported.
        if (out.Find(ad.id)) throw std::runtime_error(at + ": the id \"" + ad.id + "\" is used twice");
        // The lambdas hold `at` by reference, so their later messages carry the id too.
        at += " (" + ad.id + ")";
        ad.title = text("title", true);
        if (ad.title.size() > 200) throw std::runtime_error(at + ": \"title\" is longer than 200 bytes");
        if (!entry.contains("formats") || !entry["formats"].is_array() || entry["formats"].empty())
            throw std::runtime_error(at + ": \"formats\" must be a list of interstitial, rewarded, banner");
        for (const Json& f : entry["formats"]) {
            std::string name = f.is_string() ? f.get<std::string>() : "";
            if (name != "interstitial" && name != "rewarded" && name != "banner")
                throw std::runtime_error(at +
                                         ": \"formats\" must be a list of interstitial, rewarded, banner");
            ad.formats.push_back(name);
        }
        ad.creative = text("creative", true);
        if (!IsPlainFileName(ad.creative))
            throw std::runtime_error(at + ": \"creative\" must be a plain file name in " + dir.string());
        ad.clickThrough = text("clickThrough", true);
        if (!IsWebAddress(ad.clickThrough))
            throw std::runtime_error(at + ": \"clickThrough\" must be an http:// or https:// address");
        // A missing size becomes 0, which the range from 1 cannot produce, so 0 means "not given".
        // Fractions are cut off: 320.9 becomes 320.
        ad.width = static_cast<int>(number("width", 1, 4096).value_or(0));
        ad.height = static_cast<int>(number("height", 1, 4096).value_or(0));
        bool fullScreen = ad.Serves("interstitial") || ad.Serves("rewarded");
        std::optional<double> duration = number("duration", 1, 600);
        if (fullScreen && !duration)
            throw std::runtime_error(at + ": \"duration\" is required for full-screen formats");
        ad.durationSeconds = duration.value_or(0);
        // Stays optional, so a skip offset of 0 differs from having none.
        ad.skipOffsetSeconds = number("skipOffset", 0, 600);
        if (ad.skipOffsetSeconds && duration && *ad.skipOffsetSeconds > *duration)
            throw std::runtime_error(at + ": \"skipOffset\" is longer than \"duration\"");

        if (!out.creatives_.count(ad.creative)) {
            std::string bytes = ReadFile(dir / ad.creative, kMaxCreativeBytes, tooLong);
            if (tooLong) throw std::runtime_error((dir / ad.creative).string() + ": larger than 4 MiB");
            // The type comes from the leading bytes, not the file's extension; the size tests keep
            // memcmp within the data.
            if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
                ad.mimeType = "image/png";
            else if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xFF\xD8\xFF", 3) == 0)
                ad.mimeType = "image/jpeg";
            else
                throw std::runtime_error((dir / ad.creative).string() + ": neither a PNG nor a JPEG image");
            out.creatives_[ad.creative] = std::move(bytes);
        } else {
            const std::string& bytes = out.creatives_[ad.creative];
            // Only files that passed the signature test above are stored, so there is a first byte
            // and it alone decides: 0x89 for PNG, 0xFF for JPEG.
            ad.mimeType = bytes[0] == '\x89' ? "image/png" : "image/jpeg";
        }
        out.ads_.push_back(std::move(ad));
    }
    if (out.ads_.empty()) throw std::runtime_error(where + ": \"ads\" is empty");
    return out;
}

}  // namespace th::server
