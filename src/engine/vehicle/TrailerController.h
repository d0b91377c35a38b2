#pragma once
// Runs a trailer's wheels: the Rigidbody on this entity rolls on the VehicleWheels below it, hitched by
// the CouplingJoint on this entity to a truck's VehicleController, whose brake pedal it follows.

#include <vector>

#include "engine/core/Component.h"

namespace th {

class VehicleWheel;
class VehicleController;
class TypeRegistry;

class TrailerController : public Component {
public:
    // Share of the truck's braking deceleration the trailer's own brakes give (0 to 1).
    float brakeShare = 0.8f;
    float rollInfluence = 0.5f;

    VehicleController* tractor() const { return tractor_.Get(); }
    // The wheels found below the trailer when it started; a wheel destroyed since reads as none and is
    // dropped at the next step.
    const std::vector<Ref<VehicleWheel>>& wheels() const { return wheels_; }

    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    static void Register(TypeRegistry& types);

private:
    void FindTractor();

    std::vector<Ref<VehicleWheel>> wheels_;
    Ref<VehicleController> tractor_;
};

}  // namespace th
