#pragma once
// A place on a truck for one of its camera rig's views. The hood view turns the rig with the truck but
// keeps whatever position the rig already has, so the truck carries a mount for it: while the truck's
// rig shows `view`, the rig stands at this entity's position (and moves with the truck from there).

#include <cstdint>

#include "engine/core/Component.h"

namespace th {

class TruckCam;
class Halvor_Camera2;
class TypeRegistry;

class CameraMount : public Component {
public:
    // The rig's view this mount serves (a CameraMode value: 1 is the hood view).
    int32_t view = 1;

    void Start() override;
    void LateUpdate() override;

    static void Register(TypeRegistry& types);

private:
    void FindRig();

    // The rig that rides on the same truck: the first below this mount's topmost ancestor.
    Ref<TruckCam> rig_;
    Ref<Halvor_Camera2> secondRig_;
};

}  // namespace th
