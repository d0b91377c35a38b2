/*
 * Watches a trigger zone for colliders whose entity has the park tag, recolouring the zone's light
 * and telling the run's CanvasControl to show or hide its park button. Start must have found that
 * control first; without one, only the light changes.
 */
#include "game/run/Finish.h"

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "game/run/CanvasControl.h"
#include "game/state/Keys.h"

namespace th {

namespace {
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGreen{0, 1, 0, 1};
}  // namespace

void Finish::Start() {
    if (ParkLight) ParkLight->color = kWhite;
    auto* control = scene().FindObjectOfType<CanvasControl>();
    CsControl = control ? RefOf(*control) : Ref<CanvasControl>();
}

void Finish::OnTriggerEnter(Collider& other) {
    if (!other.entity().CompareTag(tags::kPark)) return;
    if (ParkLight) ParkLight->color = kGreen;
    // The control ignores this call once the run is over, so the light can be green with no button
    // shown.
    if (CsControl) CsControl->ParkEtsinMi();
}

void Finish::OnTriggerExit(Collider& other) {
    if (!other.entity().CompareTag(tags::kPark)) return;
    if (ParkLight) ParkLight->color = kWhite;
    if (CsControl) CsControl->ParkEtmeDursun();
}

void Finish::Register(TypeRegistry& types) {
    types.Register<Finish>("Finish")
        .LooksUpTag(tags::kPark)
        .State("CsControl", &Finish::CsControl)
        .Field("ParkLight", &Finish::ParkLight);
}

}  // namespace th
