#pragma once
// Switches the truck's two headlights after the process-wide flag that the HUD's light buttons set.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class Light;

class CarLight : public Component {
public:
    // Headlights on. Every CarLight clears it when its scene starts, so each run starts with them off.
    static bool isLighting;
    // The headlight entities; the first two are switched and must each carry a Light.
    std::vector<Ref<Entity>> Lights;

    void Start() override;
    void Update() override;

    static void Register(TypeRegistry& types);

private:
    Ref<Light> ThisLight;
    Ref<Light> ThisLight2;
};

}  // namespace th
