#pragma once
// What engine modules draw above every widget (the ads client's full-screen ads and banners): filled
// rectangles, images and labels, in screen pixels. The widget renderer draws the layer last, after every
// canvas and open dropdown; headless runs build the same items, so tests can read what would be drawn.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SystemRegistry.h"
#include "engine/ui/Rect.h"

namespace th {

// Decoded pixels: rows from the top, 4 bytes (RGBA) a pixel. Shared and never changed once made, so the
// renderer can keep one texture per image for as long as some item still shows it.
struct OverlayImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

struct OverlayItem {
    enum class Kind { Fill, Image, Label };
    Kind kind = Kind::Fill;
    // Screen pixels, origin bottom-left, y upward.
    Rect rect;
    // Fill colour, image tint or text colour.
    Color color = Color::White();
    std::shared_ptr<const OverlayImage> image;  // Image items
    std::string text;                           // Label items: UTF-8, centred in `rect`
    float fontSize = 0;                         // Label items: pixels
    // What the item is ("ad.close", "banner.Bottom"), for tests and dumps.
    std::string name;
};

// An engine system (the app installs it; it has no hooks): engine().systems().Find<OverlayLayer>().
class OverlayLayer : public EngineSystem {
public:
    // Appends the items of one module for a screen of `screenSize` pixels, bottom first.
    using Source = std::function<void(Vec2 screenSize, std::vector<OverlayItem>& out)>;

    // Sources are drawn in the order added. The id removes the source again.
    int AddSource(Source source);
    void RemoveSource(int id);

    // Every source's items, bottom first.
    std::vector<OverlayItem> Collect(Vec2 screenSize) const;

private:
    struct Entry {
        int id;
        Source source;
    };
    std::vector<Entry> sources_;
    int nextId_ = 1;
};

}  // namespace th
