#pragma once
// The particles of one emitter, simulated on the CPU in the emitter's frame: positions are offsets from
// the emitter's entity, so the whole effect moves with it (rain around a moving truck). Uses its own
// random source so that drawing never changes the game's seeded draws.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace th {

class ParticleEmitter;

struct Particle {
    Vec3 offset;  // from the emitter's position, metres
    float age = 0;
};

class ParticleSimulation {
public:
    // Advances by `dt` seconds: ages and moves particles, drops expired ones, spawns `rate × dt` new ones
    // in the spawn box. A disabled emitter stops spawning; what is already falling keeps falling.
    void Step(float dt, const ParticleEmitter& emitter, bool spawning);
    const std::vector<Particle>& particles() const { return particles_; }
    void Clear() { particles_.clear(); }

    // Upper bound on live particles, so a silly rate cannot exhaust memory.
    static constexpr size_t kMaxParticles = 20000;

private:
    float Next();

    std::vector<Particle> particles_;
    float spawnDebt_ = 0;
    uint32_t state_ = 0x9e3779b9u;
};

}  // namespace th
