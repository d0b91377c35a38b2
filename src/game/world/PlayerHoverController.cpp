#include "game/world/PlayerHoverController.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace th {

namespace {

// Eye height of the walker above the ground, metres.
constexpr float kHover = 1.8f;
// The ray starts this far above the walker, so that it finds the ground under a hill it has sunk into.
constexpr float kRayStart = 9999;

}  // namespace

void PlayerHoverController::Update() {
    Input& input = engine().input();
    float v = input.GetAxis("Vertical");
    float run = input.GetKey(runKey) ? runMultiplier : 1.0f;
    float h = input.GetAxis("Horizontal");
    float dt = engine().time().deltaTime;

    Vec3 origin = transform().position() + Vec3::Up() * kRayStart;
    RaycastHit found;
    if (scene().Service<PhysicsWorld>().Raycast(origin, Vec3::Down(), found, kInfiniteDistance,
                                                groundLayer)) {
        hit = found;
        hoverHeight = found.point.y + kHover;
    }
    transform().Translate(Vec3(h * strafeSpeed * dt, hoverHeight - transform().position().y + kHover,
                               v * forwardSpeed * run * dt),
                          Space::Self);
}

void PlayerHoverController::Register(TypeRegistry& types) {
    types.Register<PlayerHoverController>("PlayerHoverController")
        .Field("forwardSpeed", &PlayerHoverController::forwardSpeed)
        .Field("strafeSpeed", &PlayerHoverController::strafeSpeed)
        .Field("runMultiplier", &PlayerHoverController::runMultiplier)
        .Field("runKey", &PlayerHoverController::runKey)
        .Field("groundLayer", &PlayerHoverController::groundLayer)
        .State("hit", &PlayerHoverController::hit)
        .Field("hoverHeight", &PlayerHoverController::hoverHeight);
}

}  // namespace th
