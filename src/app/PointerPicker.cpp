/*
 * Connects the widget dispatcher of each loaded scene to the physics world. OnSceneLoaded hands
 * the dispatcher a callback, which runs PickEntityUnderPointer; that turns the pointer into a ray
 * with ScreenPointRay and returns what the ray hits first. A scene without a dispatcher gets no
 * callback.
 */
#include "app/PointerPicker.h"

#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Lens.h"
#include "engine/ui/UiEventSystem.h"

namespace th {

void ScreenPointRay(const Lens& lens, Vec2 screenPos, Vec2 size, Vec3& origin, Vec3& direction) {
    float w = size.x > 0 ? size.x : 1, h = size.y > 0 ? size.y : 1;
    // Maps pixels to -1..1 across the screen: on an 800-wide screen x = 400 gives 0 and x = 800
    // gives 1.
    float nx = 2 * screenPos.x / w - 1, ny = 2 * screenPos.y / h - 1;
    float aspect = w / h;
    const Transform& t = lens.transform();
    if (lens.orthographic) {
        origin = t.position() +
                 t.rotation() * Vec3(nx * lens.orthographicSize * aspect, ny * lens.orthographicSize, 0);
        direction = t.forward();
        return;
    }
    float tanHalf = std::tan(lens.fieldOfView * 0.5f * kDeg2Rad);
    origin = t.position();
    direction = (t.rotation() * Vec3(nx * tanHalf * aspect, ny * tanHalf, 1)).Normalized();
}

Entity* PickEntityUnderPointer(Scene& scene, Vec2 screenPos) {
    Lens* lens = Lens::Main(scene);
    PhysicsWorld* world = scene.FindService<PhysicsWorld>();
    if (!lens || !world) return nullptr;
    Vec3 origin, direction;
    ScreenPointRay(*lens, screenPos, scene.engine().input().screenSize(), origin, direction);
    RaycastHit hit;
    // The direction has length 1, so farClip bounds the hit in world units.
    if (!world->Raycast(origin, direction, hit, lens->farClip, kDefaultRaycastMask, /*hitTriggers=*/false))
        return nullptr;
    return hit.entity();
}

void PointerPickerSystem::OnSceneLoaded(Scene& scene) {
    if (auto* ui = scene.FindService<UiEventSystem>()) {
        Scene* s = &scene;  // the picker lives in the scene's own dispatcher, so it never outlives it
        ui->SetWorldPicker([s](Vec2 pos) { return PickEntityUnderPointer(*s, pos); });
    }
}

}  // namespace th
