#include "engine/render/ParticleEmitter.h"

#include "engine/core/TypeRegistry.h"

namespace th {

void ParticleEmitter::Register(TypeRegistry& types) {
    types.Register<ParticleEmitter>("ParticleEmitter")
        .Field("rate", &ParticleEmitter::rate)
        .Field("area", &ParticleEmitter::area)
        .Field("velocity", &ParticleEmitter::velocity)
        .Field("lifetime", &ParticleEmitter::lifetime)
        .Field("color", &ParticleEmitter::color)
        .Field("size", &ParticleEmitter::size);
}

}  // namespace th
