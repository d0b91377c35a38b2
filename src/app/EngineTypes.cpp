/*
 * Each call fills the one registry it is handed with one module's component types, so a new engine
 * module needs its call added here.
 */
#include "app/EngineTypes.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "engine/vehicle/VehicleTypes.h"

namespace th {

void RegisterEngineTypes(TypeRegistry& types) {
    RegisterRenderTypes(types);
    AudioSource::Register(types);
    RegisterUiTypes(types);
    RegisterPhysicsTypes(types);
    RegisterVehicleTypes(types);
}

}  // namespace th
