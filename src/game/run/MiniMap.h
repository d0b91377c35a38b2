#pragma once
// Drives the top-down minimap camera: 2 s after the scene starts it finds the truck (tag "Truck"), then
// late in every frame it sits at the truck's position plus a fixed world offset, looking straight down
// and turned with the truck's heading so that the heading points to the top of the minimap.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class MiniMap : public Component {
public:
    // The camera's offset from the truck, in world axes (it does not turn with the truck).
    Vec3 ofset;

    void Start() override;
    // Delayed call: looks the truck up once.
    void findTruck();
    void LateUpdate() override;

    static void Register(TypeRegistry& types);

private:
    // The entity whose transform is followed.
    Ref<Entity> Truck;
    bool isFinded = false;
};

}  // namespace th
