/*
 * Fills a type registry with the engine's component types by passing the same registry to each
 * type or module in turn. Engine's constructor does not call it, so it is a separate set-up step.
 */
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Atmosphere.h"
#include "engine/render/Lens.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/UiTypes.h"
#include "engine/vehicle/VehicleTypes.h"

namespace th {

// Each engine module registers its component types here, one line per module.
void RegisterEngineTypes(TypeRegistry& types) {
    Atmosphere::Register(types);
    Lens::Register(types);
    Light::Register(types);
    Material::Register(types);
    MeshRenderer::Register(types);
    ParticleEmitter::Register(types);
    AudioSource::Register(types);
    // From here on a module registers through one function, so its list of types stays with the
    // module.
    RegisterUiTypes(types);
    RegisterPhysicsTypes(types);
    RegisterVehicleTypes(types);
}

}  // namespace th
