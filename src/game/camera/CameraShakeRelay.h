#pragma once
// Passes the followed truck's collisions to the camera rig on this entity (TruckCam or Halvor_Camera2),
// whose chase view shakes the lens on a hard enough impact. The rig polls nothing itself; the truck's
// vehicle controller hands each collision of its body to its listeners, and this is one.

#include "engine/core/Component.h"

namespace th {

class TypeRegistry;
class VehicleController;
struct Collision;

class CameraShakeRelay : public Component {
public:
    // The truck whose collisions shake the lens.
    Ref<VehicleController> vehicle;

    void OnEnable() override;
    void OnDisable() override;

    static void Register(TypeRegistry& types);

private:
    void Pass(const th::Collision& collision);

    Ref<VehicleController> listening_;
    int listener_ = 0;
};

}  // namespace th
