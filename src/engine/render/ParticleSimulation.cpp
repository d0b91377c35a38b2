/*
 * Ages and moves the live particles, drops the expired ones, then spawns new ones, which therefore
 * are not moved twice in one step.
 */
#include "engine/render/ParticleSimulation.h"

#include <algorithm>

#include "engine/render/ParticleEmitter.h"

namespace th {

// Xorshift: the state must never be zero, or it would stay zero. The low 24 bits give a value from
// 0 up to but not including 1.
float ParticleSimulation::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return float(state_ & 0xFFFFFF) / float(0x1000000);
}

void ParticleSimulation::Step(float dt, const ParticleEmitter& e, bool spawning) {
    if (dt < 0) dt = 0;
    for (auto& p : particles_) {
        p.age += dt;
        p.offset += e.velocity * dt;
    }
    float life = std::max(e.lifetime, 0.0f);
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [&](const Particle& p) { return p.age >= life; }),
                     particles_.end());
    if (!spawning || e.rate <= 0 || life <= 0) {
        // Dropping the remainder keeps a restart from beginning with leftover particles.
        spawnDebt_ = 0;
        return;
    }
    // The fraction carries over: 800 a second at 1/60 s is 13.33, so 13 spawn and 0.33 waits.
    spawnDebt_ += e.rate * dt;
    int count = int(spawnDebt_);
    spawnDebt_ -= float(count);
    for (int i = 0; i < count && particles_.size() < kMaxParticles; ++i) {
        Particle p;
        // Spread the spawn time over the step so that drops do not fall in sheets.
        float lateBy = Next() * dt;
        p.offset = {(Next() - 0.5f) * e.area.x, (Next() - 0.5f) * e.area.y, (Next() - 0.5f) * e.area.z};
        p.offset += e.velocity * lateBy;
        p.age = lateBy;
        particles_.push_back(p);
    }
}

}  // namespace th
