#pragma once
// The delivery zone (a trigger): while the truck's "park" collider is inside, its light is green and
// the HUD offers the park button. Entries and exits are not counted: any "park" collider leaving turns
// the light white and hides the button, even if another one is still inside.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class CanvasControl;
class Material;

class Finish : public Component {
public:
    // The zone's light material, recoloured to show whether the truck is parked.
    Ref<Material> ParkLight;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    static void Register(TypeRegistry& types);

private:
    Ref<CanvasControl> CsControl;
};

}  // namespace th
