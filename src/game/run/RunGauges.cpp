#include "game/run/RunGauges.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/VehicleController.h"
#include "game/state/Keys.h"

namespace th {

std::string RunGauges::FormatSpeed(float kmh) {
    if (!std::isfinite(kmh)) kmh = 0;
    return std::to_string(static_cast<int>(std::lround(std::fabs(kmh)))) + " km/h";
}

std::string RunGauges::FormatGear(int gear, bool standing) {
    if (gear < 0) return "R";
    if (standing) return "N";
    return std::to_string(gear);
}

void RunGauges::Update() {
    // The truck arrives with the level setup; it is looked up until it is there (and again after a
    // restart's new scene, which brings a new one).
    if (!truck_) {
        Entity* e = scene().FindWithTag(tags::kVehicle);
        VehicleController* c = e ? e->GetComponent<VehicleController>() : nullptr;
        if (!c) return;
        truck_ = RefOf(*c);
    }
    const VehicleController& c = *truck_;
    if (Text* t = SpeedText.Get()) t->text = FormatSpeed(c.speedKmh());
    if (Text* t = GearText.Get()) t->text = FormatGear(c.gear(), c.holding() && c.throttle() == 0);
    if (Image* bar = RpmBar.Get())
        bar->SetFillAmount((c.engineRpm() - c.idleRpm) / std::max(1.0f, c.maxRpm - c.idleRpm));
}

void RunGauges::Register(TypeRegistry& types) {
    types.Register<RunGauges>("RunGauges")
        .Field("SpeedText", &RunGauges::SpeedText)
        .Field("GearText", &RunGauges::GearText)
        .Field("RpmBar", &RunGauges::RpmBar);
}

}  // namespace th
