#pragma once
// Puts the ads client into the engine's frame: once a frame, at the start, it runs the client's clock
// (real seconds, so an ad on a paused game still counts down), hands it the pointer events and the back
// key before the widgets see them, and tells it the interface's scale. While a full-screen ad covers the
// screen the game's input is blocked and its clock paused (Input::SetBlocked, Time::paused); headless
// runs let the ad close itself when its duration is over. The client's items go on the overlay layer.

#include <memory>

#include "engine/core/Engine.h"

namespace th {

class AdsClient;
class OverlayLayer;

class AdsSystem : public EngineSystem {
public:
    // `overlay` may be null (nothing drawn); it must outlive this system.
    AdsSystem(Engine& engine, std::shared_ptr<AdsClient> client, OverlayLayer* overlay);
    ~AdsSystem() override;

    void BeginFrame(Scene& scene) override;
    // Loads, tracking calls and callbacks of the client not yet finished.
    size_t TransfersInFlight() const override;

    // The client this system runs; game code reaches it through the engine's systems.
    AdsClient& client() const { return *client_; }

    // Screen pixels per interface point in `scene`: its topmost canvas's scale, or the scale of a canvas
    // with the default reference resolution when it has none.
    static float InterfaceScale(const Scene& scene);

private:
    Engine& engine_;
    std::shared_ptr<AdsClient> client_;
    OverlayLayer* overlay_;
    int overlaySource_ = 0;
};

}  // namespace th
