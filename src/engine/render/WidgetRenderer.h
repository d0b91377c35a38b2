#pragma once
// Draws the widgets of src/engine/ui over the 3D picture with Dear ImGui draw lists, from their headless
// state: canvases bottom first, each tree parents before children; image colours, textures (a lens's
// target texture by name) and fill amounts; labels in the bundled DejaVu Sans, scaled from the canvas's
// reference resolution; dimmed non-interactable buttons and pressed buttons; a caret in the focused text
// input; an open dropdown's list above everything else. Overlays (simulated ads) go on a layer above the
// widgets.
//
// An engine system added after the Renderer, so it draws after the scene. Needs a current GL context.

#include <functional>
#include <string>

#include "engine/core/Engine.h"

struct SDL_Window;
struct ImDrawList;
struct ImFont;

namespace th {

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

    bool fontLoaded() const { return fontLoaded_; }
    // Widgets drawn in the last frame.
    int drawnWidgets() const { return drawn_; }

private:
    void DrawEntity(Scene& scene, Entity& e, ImDrawList& list, float screenHeight);

    Log& log_;
    const Renderer* renderer_;
    SDL_Window* window_;
    ImFont* font_ = nullptr;
    bool fontLoaded_ = false;
    std::vector<Overlay> overlays_;
    int drawn_ = 0;
    double lastTime_ = 0;
};

}  // namespace th
