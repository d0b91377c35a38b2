#pragma once
// The house ads: promotions of the maker's own games, read once at start-up from DIR/house_ads.json and
// the creative files next to it (drawn by tools/ads/make_house_ads.py). An entry:
//
//   {"id": "sawmill-tycoon", "title": "Sawmill Tycoon", "formats": ["interstitial", "rewarded"],
//    "creative": "sawmill_tycoon_1280x720.png", "width": 1280, "height": 720,
//    "clickThrough": "https://...", "duration": 15, "skipOffset": 5}
//
// "duration" (seconds, 1 to 600) is required for full-screen formats; "skipOffset" (0 to the duration) is
// optional. A catalogue that is not valid stops the server with a message naming the file, the entry and
// the field: better than serving ads that no client can show.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace th::server {

struct HouseAd {
    std::string id;  // letters, digits and "-"
    std::string title;
    std::vector<std::string> formats;
    std::string creative;  // a file name in the folder
    std::string mimeType;  // "image/png" or "image/jpeg", from the file's first bytes
    int width = 0, height = 0;
    std::string clickThrough;
    double durationSeconds = 0;
    std::optional<double> skipOffsetSeconds;

    bool Serves(const std::string& format) const;
};

class HouseAds {
public:
    static constexpr const char* kCatalogue = "house_ads.json";
    static constexpr size_t kMaxCreativeBytes = 4u << 20;

    // Throws std::runtime_error naming the file and what is wrong.
    static HouseAds Load(const std::filesystem::path& dir);

    const std::vector<HouseAd>& ads() const { return ads_; }
    const HouseAd* Find(const std::string& id) const;
    // The creative's bytes by file name, or nullptr.
    const std::string* Creative(const std::string& file) const;

private:
    std::vector<HouseAd> ads_;
    std::map<std::string, std::string> creatives_;
};

}  // namespace th::server
