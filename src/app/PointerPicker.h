#pragma once
// Lets pointer drags reach the colliders under the pointer: when no widget takes a press, the widget
// dispatcher asks this picker, which casts a ray from the main lens through the pointer.

#include "engine/core/Engine.h"

namespace th {

class Lens;

// World-space ray through a screen point (pixels, origin bottom-left) of `lens`, for a screen of `size`.
void ScreenPointRay(const Lens& lens, Vec2 screenPos, Vec2 size, Vec3& origin, Vec3& direction);
// The entity whose collider (triggers excluded: zones must not swallow drags) is under the pointer.
Entity* PickEntityUnderPointer(Scene& scene, Vec2 screenPos);

class PointerPickerSystem : public EngineSystem {
public:
    void OnSceneLoaded(Scene& scene) override;
};

}  // namespace th
