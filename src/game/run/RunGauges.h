#pragma once
// The truck's speedometer and gear on the run screen: the speed over the road in whole km/h and the gear
// the box is in ("R" reversing, "N" standing with no pedal pressed), with a bar for the engine's speed.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class Text;
class Image;
class VehicleController;

class RunGauges : public Component {
public:
    Ref<Text> SpeedText;
    Ref<Text> GearText;
    // Filled by the engine's speed from idle to the limiter; optional.
    Ref<Image> RpmBar;

    void Update() override;

    // "42 km/h" for 41.6 km/h forward or backward.
    static std::string FormatSpeed(float kmh);
    // "R", "N" or the forward gear's number.
    static std::string FormatGear(int gear, bool standing);

    static void Register(TypeRegistry& types);

private:
    Ref<VehicleController> truck_;
};

}  // namespace th
