#pragma once
// A small test scene for either rig class: a kinematic truck at the origin with a rigid body whose
// velocity the tests set, and a rig (rig > Pivot > Lens) wired to it, loaded through the real scene
// loader and driven through the real frame loop.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Lens.h"
#include "game/camera/Halvor_Camera2.h"
#include "game/camera/TruckCam.h"

namespace th::test {

inline constexpr float kDt = 1.0f / 60.0f;

inline std::string CameraDataDir() {
    return std::string(TIMBERHAUL_TEST_ROOT) + "/game/camera/data";
}

inline std::unique_ptr<Engine> MakeCameraEngine() {
    EngineConfig c;
    c.assetDir = CameraDataDir();
    c.echoLog = false;
    auto engine = CreateGameEngine(c);
    engine->types().ResetAllStatics();
    TruckCam::OnQuorvCameraSpawned.Clear();
    Halvor_Camera2::OnQuorvCameraSpawned.Clear();
    return engine;
}

template <class Rig>
const char* RigName();
template <>
inline const char* RigName<TruckCam>() {
    return "TruckCam";
}
template <>
inline const char* RigName<Halvor_Camera2>() {
    return "Halvor_Camera2";
}

template <class Rig>
class RigFixture : public testing::Test {
protected:
    RigFixture() : engine(MakeCameraEngine()) {
        engine->LoadSceneFileNow(CameraDataDir() + "/scenes/rig_" + RigName<Rig>() + ".json", 1);
        Scene& s = *engine->scene();
        rig = s.Find("Rig")->GetComponent<Rig>();
        truck = s.Find("Truck");
        body = truck->GetComponent<Rigidbody>();
        pivot = s.Find("Rig/Pivot");
        lens = s.Find("Rig/Pivot/Lens")->GetComponent<Lens>();
    }
    ~RigFixture() override {
        TruckCam::OnQuorvCameraSpawned.Clear();
        Halvor_Camera2::OnQuorvCameraSpawned.Clear();
    }

    void Frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) engine->Frame(dt);
    }
    // Runs frames until the smoothed speed has settled on the body's world z velocity.
    void Settle(float seconds = 5) { Frames(static_cast<int>(seconds / kDt)); }
    float Now() const { return static_cast<float>(engine->time().time); }
    // Downward pitch of the rig's forward axis below the horizon, degrees.
    float RigPitchDown() const {
        Vec3 f = rig->transform().forward();
        return std::asin(-f.y) * kRad2Deg;
    }

    std::unique_ptr<Engine> engine;
    Rig* rig = nullptr;
    Entity* truck = nullptr;
    Rigidbody* body = nullptr;
    Entity* pivot = nullptr;
    Lens* lens = nullptr;
};

// A collision record as the truck forwards it: one contact point with `normal`.
inline th::Collision Impact(const Vec3& relativeVelocity, const Vec3& normal) {
    th::Collision c;
    c.relativeVelocity = relativeVelocity;
    ContactPoint contact;
    contact.normal = normal;
    c.contacts.push_back(contact);
    return c;
}

inline void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, tol) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, tol) << a << " vs " << b;
}

}  // namespace th::test
