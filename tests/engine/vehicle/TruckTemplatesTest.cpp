// The game's four trucks as a driver feels them: how they take a bend at full lock, and what each does
// with its full load on the level and up a long climb, ordered by price.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "VehicleTestSupport.h"
#include "engine/core/JsonReader.h"

using namespace th;
using namespace th::test;

namespace {

const char* const kTrucks[] = {"Ranger", "Hauler", "Bison", "Titan"};

class TruckTemplateTest : public testing::TestWithParam<const char*> {};

// Weight transfer: held at full lock, a loaded truck leans through the bend at 30 km/h and stays up with
// its load; at 60 km/h the same lock is more than it can take, and it rolls over and spills the logs.
TEST_P(TruckTemplateTest, FullLockLeansAtThirtyAndTipsAtSixtyKmh) {
    struct Case {
        float kmh;
        bool tips;
    };
    for (Case k : {Case{30, false}, Case{60, true}}) {
        SCOPED_TRACE(k.kmh);
        Rig rig("ground.json");
        rig.scene().Instantiate(TemplateRef{GetParam()}, {0, 0, -1900}, Quat::Identity());
        rig.Seconds(1);
        VehicleController& c = rig.controller();
        rig.Drive(1);
        while (c.speedKmh() < k.kmh) rig.Frames(1);
        float minUp = 1, maxRoll = 0;
        rig.Seconds(8, [&] {
            rig.Drive(c.speedKmh() < k.kmh ? 0.6f : 0.0f, 1.0f);
            float up = rig.trailer().transform().up().y;
            minUp = std::min(minUp, up);
            maxRoll = std::max(maxRoll, std::acos(Clamp(up, -1, 1)) * kRad2Deg);
        });
        rig.Drive(0);
        rig.Seconds(3);
        if (k.tips) {
            EXPECT_LT(minUp, 0.2f) << "rolled over";
            // The box of a bed on its side takes in the ground beside it, so a log still aboard is one
            // that is up off the ground.
            EXPECT_LE(rig.LogsOnBed(0.6f), 5) << "and spilled its load";
        } else {
            EXPECT_GT(maxRoll, 1.5f) << "leans into the bend";
            EXPECT_LT(maxRoll, 25.0f);
            EXPECT_EQ(rig.LogsOnBed(), 15) << rig.bed().lastRelease();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, TruckTemplateTest, testing::ValuesIn(kTrucks),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// What a truck does with its full load, measured as a driver would: flat out from standstill to 50 km/h,
// top speed on the level, full braking from 50 km/h, the speed it holds on long 15 % and 18 % climbs, and
// the circle its tractor drives at full lock at walking pace.
struct Performance {
    float zeroToFifty = 0;    // s
    float topSpeed = 0;       // km/h
    float braking = 0;        // m
    float climb = 0;          // km/h, 15 %
    float steepClimb = 0;     // km/h, 18 %
    float turningCircle = 0;  // m, diameter of the tractor's path
};

// The speed held over 200 m once 300 m up a climb of `grade` (settled in its gear by then), km/h.
float ClimbSpeed(const char* name, const char* scene, float grade) {
    Rig rig(scene);
    rig.scene().Instantiate(TemplateRef{name}, {0, 0, -60}, Quat::Identity());
    rig.Seconds(1);
    rig.Drive(1);
    Entity& truck = rig.truck();
    while (truck.transform().position().z < 300 && rig.engine->time().time < 300) rig.Frames(1);
    double t0 = rig.engine->time().time;
    float z0 = truck.transform().position().z;
    while (truck.transform().position().z < z0 + 200 && rig.engine->time().time < t0 + 300) rig.Frames(1);
    float along = (truck.transform().position().z - z0) / std::cos(std::atan(grade));
    return along / float(rig.engine->time().time - t0) * 3.6f;
}

// Full lock at about 8 km/h: once the bend has settled, the tractor's displacement over half a turn of
// heading is the circle's diameter.
float TurningCircle(const char* name) {
    Rig rig("ground.json");
    rig.scene().Instantiate(TemplateRef{name}, {0, 0, 0}, Quat::Identity());
    rig.Seconds(1);
    VehicleController& c = rig.controller();
    Entity& truck = rig.truck();
    float turned = 0, last = Rig::Heading(truck);
    Vec3 start;
    bool measuring = false;
    for (int i = 0; i < 120 * 60; ++i) {
        rig.Drive(c.speedKmh() < 8 ? 0.4f : 0.0f, 1.0f);
        rig.Frames(1);
        float h = Rig::Heading(truck);
        float d = h - last;
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        turned += std::fabs(d);
        last = h;
        if (!measuring && turned >= 90) {
            measuring = true;
            start = truck.transform().position();
            turned = 0;
        } else if (measuring && turned >= 180) {
            Vec3 end = truck.transform().position();
            return std::hypot(end.x - start.x, end.z - start.z);
        }
    }
    return 0;
}

// The price a template's truck record asks, read from the template file (the record is the game's).
int Price(const char* name) {
    Json t = ReadJsonFile(std::filesystem::path(TIMBERHAUL_ASSET_DIR) / "templates" /
                          (std::string(name) + ".json"));
    for (const Json& c : t["entity"]["components"])
        if (c.value("type", std::string()) == "CarSelect") return c.value("carprice", -1);
    return -1;
}

Performance Measure(const char* name) {
    Performance p;
    {
        Rig rig("ground.json");
        rig.scene().Instantiate(TemplateRef{name}, {0, 0, -1900}, Quat::Identity());
        rig.Seconds(1);
        VehicleController& c = rig.controller();
        rig.Drive(1);
        int frames = 0;
        while (c.speedKmh() < 50 && frames < 60 * 60) {
            rig.Frames(1);
            ++frames;
        }
        p.zeroToFifty = frames / 60.0f;
        rig.Seconds(90, [&] { p.topSpeed = std::max(p.topSpeed, c.speedKmh()); });
    }
    {
        Rig rig("ground.json");
        rig.scene().Instantiate(TemplateRef{name}, {0, 0, -1900}, Quat::Identity());
        rig.Seconds(1);
        VehicleController& c = rig.controller();
        rig.Drive(1);
        while (c.speedKmh() < 50) rig.Frames(1);
        Vec3 start = rig.truck().transform().position();
        rig.Drive(-1);
        while (c.speedKmh() > 0.3f) rig.Frames(1);
        p.braking = Vec3::Distance(rig.truck().transform().position(), start);
    }
    p.climb = ClimbSpeed(name, "ramp.json", 0.15f);
    p.steepClimb = ClimbSpeed(name, "ramp18.json", 0.18f);
    p.turningCircle = TurningCircle(name);
    return p;
}

// Dearer trucks are clearly better on every count: quicker to 50 km/h, faster on the level and up a 15 %
// grade, and stopping shorter.
TEST(TruckLineup, EachDearerTruckIsClearlyBetter) {
    std::vector<Performance> perf;
    std::printf(
        "| truck | price | 0-50 km/h | top speed | braking from 50 km/h | 15 %% climb | 18 %% climb | "
        "turning circle |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    int lastPrice = -1;
    for (const char* name : kTrucks) {
        perf.push_back(Measure(name));
        const Performance& p = perf.back();
        int price = Price(name);
        EXPECT_GT(price, lastPrice) << name << ": the lineup is ordered by price";
        lastPrice = price;
        std::printf("| %s | $%d | %.1f s | %.0f km/h | %.1f m | %.1f km/h | %.1f km/h | %.1f m |\n", name,
                    price, p.zeroToFifty, p.topSpeed, p.braking, p.climb, p.steepClimb, p.turningCircle);
    }
    for (size_t i = 1; i < perf.size(); ++i) {
        SCOPED_TRACE(kTrucks[i]);
        EXPECT_LT(perf[i].zeroToFifty, perf[i - 1].zeroToFifty * 0.92f);
        EXPECT_GT(perf[i].topSpeed, perf[i - 1].topSpeed + 3);
        EXPECT_LT(perf[i].braking, perf[i - 1].braking * 0.95f);
        EXPECT_GT(perf[i].climb, perf[i - 1].climb * 1.1f);
        EXPECT_GT(perf[i].steepClimb, perf[i - 1].steepClimb);
    }
    // Longer wheelbases turn a little wider in the middle of the range; the dearest steers tightest.
    for (const Performance& p : perf) EXPECT_LE(perf.back().turningCircle, p.turningCircle + 0.2f);
    // A weak truck struggles up 15 %; none stalls on it.
    EXPECT_LT(perf.front().climb, 25.0f);
    for (const Performance& p : perf) {
        EXPECT_GT(p.climb, 5.0f);
        EXPECT_GT(p.steepClimb, 3.0f);
        EXPECT_GT(p.turningCircle, 10.0f);
        EXPECT_LT(p.turningCircle, 40.0f);
    }
}

}  // namespace
