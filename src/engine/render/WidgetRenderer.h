#pragma once
// Draws the widgets of src/engine/ui over the 3D picture with Dear ImGui draw lists, from their headless
// state: canvases bottom first, each tree parents before children; image colours, textures (a lens's
// target texture by name) and fill amounts; labels in the bundled DejaVu Sans, scaled from the canvas's
// reference resolution; dimmed non-interactable buttons and pressed buttons; a caret in the focused text
// input; an open dropdown's list above everything else. Above all of that the overlay layer (full-screen
// ads and banners, OverlayLayer) is drawn, its images as textures kept for as long as the images live.
//
// An engine system added after the Renderer, so it draws after the scene. Needs a current GL context.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Engine.h"

struct SDL_Window;
struct ImDrawList;
struct ImFont;

namespace th {

class OverlayLayer;
struct OverlayImage;
struct OverlayItem;
class Renderer;

class WidgetRenderer : public EngineSystem {
public:
    static constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // `window` may be null (offscreen tests): the display size then comes from the engine's screen size.
    WidgetRenderer(Log& log, const Renderer* renderer, SDL_Window* window);
    ~WidgetRenderer() override;

    void Render(Scene& scene) override;

    // A layer drawn above every widget, each frame, in the order added.
    using Overlay = std::function<void(Scene&, ImDrawList&)>;
    void AddOverlay(Overlay overlay) { overlays_.push_back(std::move(overlay)); }

    // The layer drawn above everything (may be null); it must outlive this renderer or be unset first.
    void SetOverlayLayer(const OverlayLayer* layer) { layer_ = layer; }

    bool fontLoaded() const { return fontLoaded_; }
    // Widgets drawn in the last frame.
    int drawnWidgets() const { return drawn_; }
    // Overlay items drawn in the last frame.
    int drawnOverlayItems() const { return drawnOverlay_; }
    // GL draw calls the widget pass issued in the last frame (one per ImGui draw command).
    int drawCalls() const { return drawCalls_; }

private:
    struct OverlayTexture {
        std::weak_ptr<const OverlayImage> image;
        unsigned texture = 0;
    };

    void DrawEntity(Scene& scene, Entity& e, ImDrawList& list, float screenHeight);
    void DrawOverlayItem(const OverlayItem& item, ImDrawList& list, float screenHeight);
    // The texture of a live image, uploaded on first use; textures of images that are gone are freed.
    unsigned OverlayTextureFor(const std::shared_ptr<const OverlayImage>& image);
    void FreeUnusedOverlayTextures();

    Log& log_;
    const Renderer* renderer_;
    SDL_Window* window_;
    ImFont* font_ = nullptr;
    bool fontLoaded_ = false;
    std::vector<Overlay> overlays_;
    const OverlayLayer* layer_ = nullptr;
    std::map<const OverlayImage*, OverlayTexture> overlayTextures_;
    int drawn_ = 0;
    int drawnOverlay_ = 0;
    int drawCalls_ = 0;
    double lastTime_ = 0;
};

}  // namespace th
