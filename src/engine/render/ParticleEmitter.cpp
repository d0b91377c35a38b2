/*
 * Registers the emitter's fields by name, with number ranges for all but the colour.
 */
#include "engine/render/ParticleEmitter.h"

#include "engine/core/TypeRegistry.h"

namespace th {

void ParticleEmitter::Register(TypeRegistry& types) {
    // Each Within belongs to the Field just before it. Area and velocity may be negative; rate,
    // lifetime and size start at zero.
    types.Register<ParticleEmitter>("ParticleEmitter")
        .Field("rate", &ParticleEmitter::rate)
        .Within(0, 100000)  // particles a second; the simulation holds a bounded number at once
        .Field("area", &ParticleEmitter::area)
        .Within(-100000, 100000)
        .Field("velocity", &ParticleEmitter::velocity)
        .Within(-100000, 100000)
        .Field("lifetime", &ParticleEmitter::lifetime)
        .Within(0, 3600)
        .Field("color", &ParticleEmitter::color)
        .Field("size", &ParticleEmitter::size)
        .Within(0, 1000);
}

}  // namespace th
