/*
 * Wires the ads client to the engine in the constructor, through callbacks and an overlay source,
 * and undoes that wiring in the destructor. Between the two, BeginFrame drives the client: it
 * passes on the interface scale and the real time, then offers it the pointer events, and last the
 * back key.
 */
#include "engine/ads/AdsSystem.h"

#include <cmath>

#include "engine/ads/AdsClient.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/OverlayLayer.h"

namespace th {

AdsSystem::AdsSystem(Engine& engine, std::shared_ptr<AdsClient> client, OverlayLayer* overlay)
    : engine_(engine), client_(std::move(client)), overlay_(overlay) {
    client_->SetClosesItself(engine_.config().headless);
    Engine* e = &engine_;
    client_->SetCoveringListener([e](bool covering) {
        e->input().SetBlocked(covering);
        e->time().paused = covering;
    });
    client_->SetUrlOpener([e](const std::string& url) { e->OpenURL(url); });
    if (overlay_) {
        AdsClient* c = client_.get();
        overlaySource_ = overlay_->AddSource(
            [c](Vec2 screen, std::vector<OverlayItem>& out) { c->BuildOverlay(screen, out); });
    }
}

AdsSystem::~AdsSystem() {
    // The source holds a raw client pointer, so it goes before client_ is released.
    if (overlay_) overlay_->RemoveSource(overlaySource_);
    // The client is shared and may outlive this system; its callbacks hold a raw Engine pointer
    // and must not stay behind.
    client_->SetCoveringListener({});
    client_->SetUrlOpener({});
}

float AdsSystem::InterfaceScale(const Scene& scene) {
    std::vector<Canvas*> canvases = Canvas::InDrawOrder(scene);
    if (!canvases.empty()) return canvases.back()->scaleFactor();
    Vec2 screen = scene.engine().input().screenSize();
    Canvas reference;
    if (screen.x <= 0 || screen.y <= 0) return 1;
    // Blends the two ratios as logarithms: a screen 4 times as wide and equally high, matched at
    // 0.5, gives log2 values 2 and 0, their middle 1, and so a scale of 2.
    float byWidth = std::log2(screen.x / reference.referenceResolution.x);
    float byHeight = std::log2(screen.y / reference.referenceResolution.y);
    return std::exp2(byWidth + (byHeight - byWidth) * reference.matchWidthOrHeight);
}

size_t AdsSystem::TransfersInFlight() const {
    return client_->InFlight();
}

void AdsSystem::BeginFrame(Scene& scene) {
    Input& input = engine_.input();
    Vec2 screen = input.screenSize();
    client_->SetInterfaceScale(InterfaceScale(scene));
    client_->Update(engine_.time().unscaledDeltaTime);
    std::vector<PointerEvent> events = input.TakePointerEvents();
    std::vector<PointerEvent> forWidgets;
    for (const PointerEvent& e : events)
        if (!client_->HandlePointer(e, screen)) forWidgets.push_back(e);
    // Events the client did not take go back in their old order.
    input.ReturnPointerEvents(std::move(forWidgets));
    if (input.KeyDownUnblocked("Escape")) client_->HandleBack();
}

}  // namespace th
