/*
 * Steps a particle simulation directly, passing the emitter settings in on every call, and checks
 * how many particles live and where they are. The first test follows one simulation through
 * filling, steady state and switching off; the second feeds it extreme settings and time steps.
 */
#include <gtest/gtest.h>

#include "engine/render/ParticleEmitter.h"
#include "engine/render/ParticleSimulation.h"

namespace th {
namespace {

TEST(ParticleSimulation, SpawnsAtTheRateInsideTheBoxAndExpires) {
    ParticleEmitter e;
    e.rate = 600;
    e.lifetime = 1;
    e.area = {10, 2, 10};
    e.velocity = {0, -10, 0};
    ParticleSimulation sim;
    // Thirty steps make half a second: 600 × 0.5 = 300 particles, and none has reached its
    // lifetime of 1 s yet.
    for (int i = 0; i < 30; ++i) sim.Step(1.0f / 60, e, true);
    EXPECT_NEAR(double(sim.particles().size()), 300, 2);
    for (const auto& p : sim.particles()) {
        EXPECT_LE(std::abs(p.offset.x), 5.0f);
        EXPECT_LE(std::abs(p.offset.z), 5.0f);
        // Fallen for its age from inside the box.
        EXPECT_LE(p.offset.y, 1.0f - 10 * p.age + 1e-3f);
        EXPECT_GE(p.offset.y, -1.0f - 10 * p.age - 1e-3f);
    }
    for (int i = 0; i < 60; ++i) sim.Step(1.0f / 60, e, true);
    EXPECT_NEAR(double(sim.particles().size()), 600, 12) << "steady state: rate × lifetime";
    // Switched off: what is falling goes on falling, then nothing is left.
    sim.Step(0.5f, e, false);
    EXPECT_GT(sim.particles().size(), 0u);
    // 0.5 + 0.6 = 1.1 s since the last spawn, more than the lifetime, so even the youngest
    // particle has expired.
    sim.Step(0.6f, e, false);
    EXPECT_EQ(sim.particles().size(), 0u);
}

TEST(ParticleSimulation, BadSettingsDoNothingHarmful) {
    ParticleEmitter e;
    ParticleSimulation sim;
    e.rate = 1e9f;
    sim.Step(1, e, true);
    EXPECT_EQ(sim.particles().size(), ParticleSimulation::kMaxParticles);
    sim.Clear();
    e.rate = -5;
    sim.Step(1, e, true);
    EXPECT_TRUE(sim.particles().empty());
    e.rate = 100;
    e.lifetime = 0;
    sim.Step(1, e, true);
    EXPECT_TRUE(sim.particles().empty());
    e.lifetime = 1;
    sim.Step(-1, e, true);
    EXPECT_TRUE(sim.particles().empty());
}

}  // namespace
}  // namespace th
