/*
 * Registers the component under the key "Atmosphere" and ties each of its settings to a string key
 * through a member pointer.
 */
#include "engine/render/Atmosphere.h"

#include "engine/core/TypeRegistry.h"

namespace th {

void Atmosphere::Register(TypeRegistry& types) {
    types.Register<Atmosphere>("Atmosphere")
        .Field("horizonColor", &Atmosphere::horizonColor)
        .Field("zenithColor", &Atmosphere::zenithColor)
        .Field("fogDensity", &Atmosphere::fogDensity)
        .Field("ambientSky", &Atmosphere::ambientSky)
        .Field("ambientGround", &Atmosphere::ambientGround);
}

}  // namespace th
