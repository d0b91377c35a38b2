#include "engine/render/VehicleMeshes.h"

#include <cmath>

#include "engine/render/MeshBuilder.h"

namespace th {

namespace {

const Color kPaint = Color::White();
const Color kGlass{0.1f, 0.14f, 0.18f};
const Color kRubber{0.07f, 0.07f, 0.08f};
const Color kTyreWall{0.11f, 0.11f, 0.12f};
const Color kChrome{0.72f, 0.74f, 0.78f};
const Color kSteel{0.5f, 0.52f, 0.55f};
const Color kDark{0.16f, 0.17f, 0.18f};
const Color kLamp{1.0f, 0.96f, 0.8f};
const Color kAmber{1.0f, 0.6f, 0.1f};
const Color kTail{0.75f, 0.08f, 0.06f};
const Color kDeckWood{0.5f, 0.38f, 0.24f};
const Color kSapwood{0.86f, 0.72f, 0.5f};
const Color kHeartwood{0.7f, 0.52f, 0.32f};
const Color kPith{0.45f, 0.3f, 0.18f};

void Paint(MeshBuilder& b) {
    b.SetColor(kPaint, true);
}
void Fixed(MeshBuilder& b, const Color& c) {
    b.SetColor(c, false);
}

// A thin box turned about x by `pitch` degrees (positive leans its top back), for glass and visors.
void Leaning(MeshBuilder& b, const Vec3& centre, const Vec3& size, float pitch) {
    b.SetPose(centre, Quat::Euler(-pitch, 0, 0));
    b.Box({0, 0, 0}, size);
    b.SetPose({0, 0, 0});
}

// Glass on a front face that rises from (zBottom, yBottom) to (zTop, yTop), standing just proud of it.
void Windscreen(MeshBuilder& b, float width, float zBottom, float yBottom, float zTop, float yTop,
                float inset) {
    float dz = zTop - zBottom, dy = yTop - yBottom;
    float length = std::sqrt(dz * dz + dy * dy);
    float pitch = std::atan2(-dz, dy) * kRad2Deg;  // lean back from vertical
    Vec3 along{0, dy / length, dz / length};
    Vec3 out{0, -along.z, along.y};  // the face's outward normal (forward and up)
    Vec3 mid{0, (yBottom + yTop) / 2, (zBottom + zTop) / 2};
    Fixed(b, kGlass);
    Leaning(b, mid + out * 0.015f, {width, length - 2 * inset, 0.03f}, pitch);
}

void SideWindows(MeshBuilder& b, float halfWidth, float y, float height, float z, float length) {
    Fixed(b, kGlass);
    b.Box({-halfWidth, y, z}, {0.03f, height, length});
    b.Box({halfWidth, y, z}, {0.03f, height, length});
}

void DoorLines(MeshBuilder& b, float halfWidth, float yLow, float yHigh, float zFront, float zBack) {
    Fixed(b, kDark);
    for (float x : {-halfWidth, halfWidth}) {
        b.Box({x, (yLow + yHigh) / 2, zFront}, {0.012f, yHigh - yLow, 0.025f});
        b.Box({x, (yLow + yHigh) / 2, zBack}, {0.012f, yHigh - yLow, 0.025f});
    }
    Fixed(b, kChrome);
    for (float x : {-halfWidth, halfWidth})
        b.Box({x, yLow + (yHigh - yLow) * 0.62f, zBack + 0.12f}, {0.02f, 0.04f, 0.14f});
}

void RoofLamps(MeshBuilder& b, float y, float z, float halfSpan, int count) {
    Fixed(b, kAmber);
    for (int i = 0; i < count; ++i) {
        float x = count > 1 ? -halfSpan + 2 * halfSpan * float(i) / float(count - 1) : 0;
        b.Box({x, y, z}, {0.1f, 0.06f, 0.06f});
    }
}

// Day cab, 2.4 × 2.35 × 2.0, front at z = +1; stands behind a hood.
MeshData Cabin() {
    MeshBuilder b;
    Paint(b);
    b.Box({0, 0.6f, 0}, {2.4f, 1.2f, 2.0f});
    b.TaperedBox({0, 1.7f, -0.05f}, {2.36f, 1.0f, 1.9f}, 0.35f, 0.05f);
    b.Box({0, 2.24f, -0.25f}, {2.3f, 0.08f, 1.4f});
    Windscreen(b, 2.1f, 0.9f, 1.22f, 0.55f, 2.18f, 0.06f);
    SideWindows(b, 1.185f, 1.72f, 0.7f, -0.05f, 1.25f);
    DoorLines(b, 1.203f, 0.25f, 1.45f, 0.75f, -0.55f);
    Fixed(b, kDark);
    b.Box({-1.05f, 0.12f, 0.55f}, {0.28f, 0.06f, 0.55f});  // steps
    b.Box({1.05f, 0.12f, 0.55f}, {0.28f, 0.06f, 0.55f});
    b.Box({0, 0.6f, -1.0f}, {1.6f, 0.9f, 0.02f});  // back window frame
    Fixed(b, kGlass);
    b.Box({0, 1.75f, -0.995f}, {1.2f, 0.45f, 0.02f});
    RoofLamps(b, 2.31f, 0.45f, 0.7f, 5);
    return std::move(b).Build();
}

// Cab with a sleeper and a roof fairing, 2.5 × 2.9 × 3.0, front at z = +1.5; stands behind a hood.
MeshData CabinSleeper() {
    MeshBuilder b;
    Paint(b);
    b.Box({0, 0.6f, 0}, {2.5f, 1.2f, 3.0f});
    b.TaperedBox({0, 1.7f, 0.6f}, {2.46f, 1.0f, 1.8f}, 0.35f, 0);
    b.Box({0, 1.75f, -0.8f}, {2.5f, 1.1f, 1.4f});
    b.TaperedBox({0, 2.6f, -0.3f}, {2.4f, 0.6f, 2.4f}, 1.4f, 0);
    Windscreen(b, 2.2f, 1.5f, 1.22f, 1.15f, 2.18f, 0.06f);
    SideWindows(b, 1.235f, 1.72f, 0.7f, 0.75f, 1.0f);
    Fixed(b, kGlass);
    b.Box({-1.252f, 1.85f, -0.9f}, {0.03f, 0.3f, 0.6f});  // sleeper windows
    b.Box({1.252f, 1.85f, -0.9f}, {0.03f, 0.3f, 0.6f});
    DoorLines(b, 1.253f, 0.25f, 1.45f, 1.25f, 0.05f);
    Fixed(b, kDark);
    b.Box({-1.1f, 0.12f, 1.05f}, {0.3f, 0.06f, 0.6f});
    b.Box({1.1f, 0.12f, 1.05f}, {0.3f, 0.06f, 0.6f});
    Leaning(b, {0, 2.26f, 1.14f}, {2.3f, 0.06f, 0.34f}, -12);  // sun visor
    // Side fairings that close the gap behind the sleeper.
    Paint(b);
    b.Box({-1.2f, 1.3f, -1.4f}, {0.1f, 1.8f, 0.2f});
    b.Box({1.2f, 1.3f, -1.4f}, {0.1f, 1.8f, 0.2f});
    return std::move(b).Build();
}

// Cab-over, 2.5 × 2.8 × 2.3, front at z = +1.15: grille, lamps and bumper are its own.
MeshData CabinFlat() {
    MeshBuilder b;
    Paint(b);
    b.TaperedBox({0, 1.3f, 0}, {2.5f, 2.6f, 2.3f}, 0.18f, 0.04f);
    b.TaperedBox({0, 2.69f, -0.35f}, {2.2f, 0.18f, 1.4f}, 0.5f, 0);
    Windscreen(b, 2.2f, 1.14f, 1.45f, 0.99f, 2.45f, 0.05f);
    SideWindows(b, 1.24f, 1.9f, 0.8f, 0.45f, 0.9f);
    DoorLines(b, 1.252f, 0.35f, 2.3f, 1.0f, -0.1f);
    Fixed(b, kDark);
    b.Box({0, 0.95f, 1.15f}, {1.9f, 0.55f, 0.03f});  // grille
    Fixed(b, kChrome);
    for (float y : {0.8f, 0.95f, 1.1f}) b.Box({0, y, 1.162f}, {1.8f, 0.04f, 0.02f});
    Fixed(b, kLamp);
    b.Box({-0.95f, 0.55f, 1.15f}, {0.4f, 0.22f, 0.04f});
    b.Box({0.95f, 0.55f, 1.15f}, {0.4f, 0.22f, 0.04f});
    Fixed(b, kAmber);
    b.Box({-1.2f, 0.55f, 1.12f}, {0.08f, 0.16f, 0.06f});
    b.Box({1.2f, 0.55f, 1.12f}, {0.08f, 0.16f, 0.06f});
    Fixed(b, kDark);
    b.Box({0, 0.17f, 1.08f}, {2.5f, 0.34f, 0.14f});       // bumper
    b.Box({-1.05f, 0.45f, 0.95f}, {0.3f, 0.05f, 0.35f});  // steps
    b.Box({1.05f, 0.45f, 0.95f}, {0.3f, 0.05f, 0.35f});
    RoofLamps(b, 2.8f, 0.1f, 0.6f, 3);
    return std::move(b).Build();
}

void Wing(MeshBuilder& b, float x, float width, float yLow, float yHigh, float zFront, float zBack) {
    // A wing over a front wheel: a flat top and sloping ends.
    float length = zFront - zBack;
    b.TaperedBox({x, (yLow + yHigh) / 2, (zFront + zBack) / 2}, {width, yHigh - yLow, length}, length * 0.18f,
                 length * 0.22f);
}

// Bonnet, 2.5 × 1.45 × 2.2, front at z = +1.1: engine cover, wings, grille, lamps and bumper.
MeshData Hood() {
    MeshBuilder b;
    Paint(b);
    b.TaperedBox({0, 0.85f, -0.02f}, {1.62f, 1.1f, 2.16f}, 0.22f, 0);
    Wing(b, -1.0f, 0.5f, 0.5f, 0.95f, 1.05f, -0.45f);
    Wing(b, 1.0f, 0.5f, 0.5f, 0.95f, 1.05f, -0.45f);
    Fixed(b, kChrome);
    b.Box({0, 0.85f, 1.07f}, {1.3f, 0.92f, 0.06f});
    Fixed(b, kDark);
    for (float y : {0.55f, 0.72f, 0.89f, 1.06f}) b.Box({0, y, 1.1f}, {1.16f, 0.07f, 0.02f});
    Fixed(b, kLamp);
    b.Box({-0.98f, 0.8f, 1.06f}, {0.32f, 0.18f, 0.06f});
    b.Box({0.98f, 0.8f, 1.06f}, {0.32f, 0.18f, 0.06f});
    Fixed(b, kAmber);
    b.Box({-1.18f, 0.8f, 1.04f}, {0.06f, 0.14f, 0.06f});
    b.Box({1.18f, 0.8f, 1.04f}, {0.06f, 0.14f, 0.06f});
    Fixed(b, kChrome);
    b.Box({0, 0.18f, 1.0f}, {2.5f, 0.3f, 0.2f});      // bumper
    b.Box({0, 1.42f, 0.95f}, {0.12f, 0.06f, 0.12f});  // badge
    return std::move(b).Build();
}

// A heavy hauler's square nose, 2.54 × 1.75 × 2.5, front at z = +1.25.
MeshData HoodSquare() {
    MeshBuilder b;
    Paint(b);
    b.Box({0, 1.0f, -0.03f}, {1.9f, 1.45f, 2.44f});
    b.Box({-1.05f, 0.85f, 0.3f}, {0.44f, 0.6f, 1.7f});  // boxy wings
    b.Box({1.05f, 0.85f, 0.3f}, {0.44f, 0.6f, 1.7f});
    Fixed(b, kChrome);
    b.Box({0, 1.02f, 1.2f}, {1.6f, 1.3f, 0.07f});
    Fixed(b, kDark);
    for (int i = 0; i < 9; ++i) b.Box({-0.68f + 0.17f * float(i), 1.02f, 1.24f}, {0.05f, 1.16f, 0.02f});
    Leaning(b, {0, 1.7f, 1.05f}, {1.85f, 0.1f, 0.36f}, -8);  // bug deflector
    Fixed(b, kLamp);
    for (float x : {-1.18f, -0.92f, 0.92f, 1.18f}) b.Cylinder({x, 0.92f, 1.16f}, 0.11f, 0.05f, 2, 10);
    Fixed(b, kAmber);
    b.Box({-1.05f, 1.18f, 1.16f}, {0.3f, 0.07f, 0.05f});
    b.Box({1.05f, 1.18f, 1.16f}, {0.3f, 0.07f, 0.05f});
    Fixed(b, kChrome);
    b.Box({0, 0.2f, 1.12f}, {2.54f, 0.4f, 0.26f});  // bumper
    Fixed(b, kDark);
    b.Box({0, 0.2f, 1.255f}, {1.4f, 0.12f, 0.01f});
    return std::move(b).Build();
}

// Frame rails with cross members and a rear light bar, 1.0 × 0.32 × 7.0; painted.
MeshData Chassis() {
    MeshBuilder b;
    Paint(b);
    b.Box({-0.42f, 0, 0}, {0.16f, 0.32f, 7.0f});
    b.Box({0.42f, 0, 0}, {0.16f, 0.32f, 7.0f});
    for (float z : {-2.9f, -1.6f, -0.3f, 1.0f, 2.3f, 3.35f}) b.Box({0, 0.02f, z}, {0.68f, 0.16f, 0.14f});
    Fixed(b, kDark);
    b.Box({0, -0.06f, -3.44f}, {1.0f, 0.14f, 0.12f});
    Fixed(b, kTail);
    b.Box({-0.38f, -0.06f, -3.5f}, {0.2f, 0.09f, 0.01f});
    b.Box({0.38f, -0.06f, -3.5f}, {0.2f, 0.09f, 0.01f});
    return std::move(b).Build();
}

// A round tank along z with two straps, 0.6 × 0.6 × 1.2.
MeshData FuelTank() {
    MeshBuilder b;
    Fixed(b, kChrome);
    b.Cylinder({0, 0, 0}, 0.29f, 1.2f, 2, 12);
    Fixed(b, kDark);
    b.Cylinder({0, 0, -0.35f}, 0.3f, 0.07f, 2, 12);
    b.Cylinder({0, 0, 0.35f}, 0.3f, 0.07f, 2, 12);
    b.Box({0, 0.29f, 0.1f}, {0.12f, 0.02f, 0.12f});  // filler cap
    return std::move(b).Build();
}

// The coupling plate with its slot, 1.0 × 0.25 × 1.0.
MeshData FifthWheel() {
    MeshBuilder b;
    Fixed(b, kDark);
    b.Box({0, 0.06f, 0}, {0.9f, 0.12f, 0.5f});  // mount
    Fixed(b, kSteel);
    b.Cylinder({0, 0.19f, 0.05f}, 0.5f, 0.1f, 1, 14);
    Fixed(b, kRubber);
    b.Box({0, 0.245f, -0.28f}, {0.14f, 0.01f, 0.44f});  // slot
    return std::move(b).Build();
}

// A vertical chrome stack with a heat shield and a rain cap, 0.2 × 2.3 × 0.2.
MeshData Exhaust() {
    MeshBuilder b;
    Fixed(b, kChrome);
    b.Cylinder({0, 1.1f, 0}, 0.085f, 2.2f, 1, 8);
    b.Cylinder({0, 1.0f, 0}, 0.1f, 0.9f, 1, 8);
    Fixed(b, kDark);
    Leaning(b, {0, 2.25f, 0}, {0.17f, 0.02f, 0.17f}, 20);
    return std::move(b).Build();
}

// Mirror on its arm, reaching out along +x, 0.4 × 0.5 × 0.25.
MeshData Mirror() {
    MeshBuilder b;
    Fixed(b, kDark);
    b.Box({0.15f, 0.1f, 0}, {0.3f, 0.04f, 0.04f});
    b.Box({0.15f, -0.1f, 0}, {0.3f, 0.04f, 0.04f});
    b.Box({0.34f, 0, 0}, {0.07f, 0.5f, 0.2f});
    Fixed(b, kGlass);
    b.Box({0.34f, 0, -0.105f}, {0.06f, 0.44f, 0.01f});
    return std::move(b).Build();
}

// Two trumpets pointing forward, 0.35 × 0.12 × 0.6.
MeshData AirHorn() {
    MeshBuilder b;
    Fixed(b, kChrome);
    for (float x : {-0.1f, 0.1f}) {
        b.SetPose({x, 0, -0.3f}, Quat::Euler(90, 0, 0));
        b.Cone({0, 0, 0}, 0.06f, 0.6f, 8);
        b.SetPose({0, 0, 0});
    }
    return std::move(b).Build();
}

// A roof bar with four lamps, 1.8 × 0.16 × 0.2.
MeshData LightBar() {
    MeshBuilder b;
    Fixed(b, kDark);
    b.Box({0, 0, 0}, {1.8f, 0.12f, 0.14f});
    Fixed(b, kLamp);
    for (float x : {-0.6f, -0.2f, 0.2f, 0.6f}) b.Cylinder({x, 0.01f, 0.07f}, 0.075f, 0.06f, 2, 8);
    return std::move(b).Build();
}

// The trailer's deck: beams under it, boards on it, painted side rails, lamps at the back; 2.5 × 0.3 × 9.
MeshData TrailerDeck() {
    MeshBuilder b;
    Fixed(b, kDark);
    b.Box({-0.45f, 0.075f, 0}, {0.22f, 0.15f, 9.0f});
    b.Box({0.45f, 0.075f, 0}, {0.22f, 0.15f, 9.0f});
    Paint(b);
    b.Box({-1.19f, 0.2f, 0}, {0.12f, 0.2f, 9.0f});
    b.Box({1.19f, 0.2f, 0}, {0.12f, 0.2f, 9.0f});
    b.Box({0, 0.2f, 4.44f}, {2.26f, 0.2f, 0.12f});
    b.Box({0, 0.2f, -4.44f}, {2.26f, 0.2f, 0.12f});
    Fixed(b, kDeckWood);
    b.Box({0, 0.22f, 0}, {2.26f, 0.16f, 8.76f});
    Fixed(b, kTail);
    b.Box({-0.95f, 0.15f, -4.505f}, {0.3f, 0.1f, 0.01f});
    b.Box({0.95f, 0.15f, -4.505f}, {0.3f, 0.1f, 0.01f});
    Fixed(b, kAmber);
    b.Box({-1.24f, 0.2f, 3.5f}, {0.02f, 0.06f, 0.1f});
    b.Box({1.24f, 0.2f, 3.5f}, {0.02f, 0.06f, 0.1f});
    b.Box({-1.24f, 0.2f, -1.0f}, {0.02f, 0.06f, 0.1f});
    b.Box({1.24f, 0.2f, -1.0f}, {0.02f, 0.06f, 0.1f});
    return std::move(b).Build();
}

// The guard behind the tractor: a painted frame round a steel grid, 2.5 × 1.6 × 0.15.
MeshData Headboard() {
    MeshBuilder b;
    Paint(b);
    b.Box({-1.17f, 0, 0}, {0.16f, 1.6f, 0.15f});
    b.Box({1.17f, 0, 0}, {0.16f, 1.6f, 0.15f});
    b.Box({0, 0.72f, 0}, {2.2f, 0.16f, 0.15f});
    b.Box({0, -0.72f, 0}, {2.2f, 0.16f, 0.15f});
    Fixed(b, kSteel);
    for (int i = 0; i < 7; ++i) b.Box({-0.9f + 0.3f * float(i), 0, 0}, {0.06f, 1.3f, 0.06f});
    b.Box({0, 0, 0}, {2.2f, 0.06f, 0.06f});
    return std::move(b).Build();
}

// A stake: a painted post with a dark cap and socket, 0.12 × 1.3 × 0.12.
MeshData Stake() {
    MeshBuilder b;
    Paint(b);
    b.Box({0, 0, 0}, {0.09f, 1.2f, 0.09f});
    Fixed(b, kDark);
    b.Box({0, 0.61f, 0}, {0.12f, 0.08f, 0.12f});
    b.Box({0, -0.58f, 0}, {0.12f, 0.14f, 0.12f});
    return std::move(b).Build();
}

// A bunk the logs rest on: a painted beam with dark ends, 2.5 × 0.15 × 0.25.
MeshData Bunk() {
    MeshBuilder b;
    Paint(b);
    b.Box({0, 0, 0}, {2.2f, 0.15f, 0.25f});
    Fixed(b, kDark);
    b.Box({-1.175f, 0, 0}, {0.15f, 0.15f, 0.25f});
    b.Box({1.175f, 0, 0}, {0.15f, 0.15f, 0.25f});
    return std::move(b).Build();
}

// The trailer's legs, wound up under its front, 2.0 × 0.9 × 0.3.
MeshData LandingGear() {
    MeshBuilder b;
    Fixed(b, kDark);
    for (float x : {-0.8f, 0.8f}) {
        b.Box({x, 0.05f, 0}, {0.14f, 0.8f, 0.14f});
        b.Box({x, -0.4f, 0}, {0.3f, 0.06f, 0.3f});
    }
    b.Box({0, 0.1f, 0}, {1.6f, 0.08f, 0.08f});
    b.Box({0, 0.42f, 0}, {2.0f, 0.06f, 0.2f});
    Fixed(b, kSteel);
    b.Box({0.97f, 0.2f, 0.08f}, {0.04f, 0.25f, 0.04f});  // crank
    return std::move(b).Build();
}

// A wheel guard over a group of trailer wheels, 0.5 × 0.5 × 1.8: a flat top and sloping ends.
MeshData Mudguard() {
    MeshBuilder b;
    Paint(b);
    b.Box({0, 0.22f, 0}, {0.5f, 0.06f, 1.1f});
    Leaning(b, {0, 0.05f, 0.73f}, {0.5f, 0.4f, 0.05f}, -50);
    Leaning(b, {0, 0.05f, -0.73f}, {0.5f, 0.4f, 0.05f}, 50);
    Fixed(b, kRubber);
    b.Box({0, -0.05f, -0.88f}, {0.48f, 0.35f, 0.03f});  // flap
    return std::move(b).Build();
}

// One tyre on x in [x0, x1]: tread blocks round the outside, flat walls down to the rim.
void Tyre(MeshBuilder& b, float x0, float x1, float outer, float rim) {
    constexpr int kBlocks = 22;
    const float groove = outer * 0.955f;
    for (int i = 0; i < kBlocks; ++i) {
        float a0 = 2 * kPi * float(i) / kBlocks, a1 = 2 * kPi * float(i + 1) / kBlocks;
        float r = (i % 2 == 0) ? outer : groove;
        float rn = (i % 2 == 0) ? groove : outer;
        auto at = [](float x, float a, float rad) { return Vec3{x, std::sin(a) * rad, std::cos(a) * rad}; };
        float am = (a0 + a1) / 2;
        Vec3 radial{0, std::sin(am), std::cos(am)};
        Fixed(b, kRubber);
        b.Quad(at(x0, a0, r), at(x1, a0, r), at(x1, a1, r), at(x0, a1, r), radial);
        // The step to the next block faces along the turn.
        Vec3 tangent{0, std::cos(a1), -std::sin(a1)};
        b.Quad(at(x0, a1, r), at(x1, a1, r), at(x1, a1, rn), at(x0, a1, rn), r > rn ? tangent : -tangent);
        Fixed(b, kTyreWall);
        b.Quad(at(x0, a0, rim), at(x0, a0, r), at(x0, a1, r), at(x0, a1, rim), Vec3::Left());
        b.Quad(at(x1, a0, rim), at(x1, a0, r), at(x1, a1, r), at(x1, a1, rim), Vec3::Right());
    }
}

// The rim (painted), hub and nuts on both faces of a wheel reaching from x0 to x1.
void Rim(MeshBuilder& b, float x0, float x1, float rim) {
    float mid = (x0 + x1) / 2, width = x1 - x0;
    // Set back from the tyre's walls; the hub comes out to them.
    Paint(b);
    b.Cylinder({mid, 0, 0}, rim, width - 0.06f, 0, 14);
    Fixed(b, kDark);
    b.Cylinder({mid, 0, 0}, rim * 0.78f, width - 0.05f, 0, 14);
    Paint(b);
    b.Cylinder({mid, 0, 0}, rim * 0.62f, width - 0.03f, 0, 10);
    Fixed(b, kDark);
    b.Cylinder({mid, 0, 0}, rim * 0.22f, width, 0, 8);
    Fixed(b, kChrome);
    for (int i = 0; i < 8; ++i) {
        float a = 2 * kPi * float(i) / 8;
        b.Box({mid, std::sin(a) * rim * 0.4f, std::cos(a) * rim * 0.4f}, {width - 0.01f, 0.035f, 0.035f});
    }
}

// A truck wheel, axle along x: 0.4 wide, 1.0 across.
MeshData Wheel() {
    MeshBuilder b;
    Tyre(b, -0.2f, 0.2f, 0.5f, 0.31f);
    Rim(b, -0.2f, 0.2f, 0.31f);
    return std::move(b).Build();
}

// Twin tyres on one hub, 0.7 wide, 1.0 across.
MeshData WheelDual() {
    MeshBuilder b;
    Tyre(b, -0.35f, -0.02f, 0.5f, 0.31f);
    Tyre(b, 0.02f, 0.35f, 0.5f, 0.31f);
    Rim(b, -0.35f, 0.35f, 0.31f);
    return std::move(b).Build();
}

// A barked log along z, 1 across and 1 long: the bark takes the renderer's colour in two shades, the
// cut ends show sapwood, heartwood and the pith.
MeshData Log() {
    MeshBuilder b;
    constexpr int kSides = 12;
    for (int i = 0; i < kSides; ++i) {
        float a0 = 2 * kPi * float(i) / kSides, a1 = 2 * kPi * float(i + 1) / kSides;
        auto at = [](float a, float r, float z) { return Vec3{std::cos(a) * r, std::sin(a) * r, z}; };
        float am = (a0 + a1) / 2;
        // Rough bark: every other strip a shade darker and standing a little proud.
        float r = (i % 2 == 0) ? 0.5f : 0.485f;
        float rn = (i % 2 == 0 && i + 1 < kSides) ? 0.485f : 0.5f;
        b.SetColor((i % 3 == 0) ? Color{0.78f, 0.76f, 0.74f} : Color::White(), true);
        b.Quad(at(a0, r, -0.49f), at(a1, r, -0.49f), at(a1, r, 0.49f), at(a0, r, 0.49f),
               Vec3{std::cos(am), std::sin(am), 0});
        if (r != rn) {
            Vec3 tangent{-std::sin(a1), std::cos(a1), 0};
            b.Quad(at(a1, r, -0.49f), at(a1, rn, -0.49f), at(a1, rn, 0.49f), at(a1, r, 0.49f),
                   r > rn ? tangent : -tangent);
        }
    }
    for (float end : {-1.0f, 1.0f}) {
        Fixed(b, kSapwood);
        b.Cylinder({0, 0, end * 0.49f}, 0.485f, 0.02f, 2, kSides);
        Fixed(b, kHeartwood);
        b.Cylinder({0, 0, end * 0.495f}, 0.3f, 0.012f, 2, kSides);
        Fixed(b, kPith);
        b.Cylinder({0, 0, end * 0.499f}, 0.07f, 0.006f, 2, 6);
    }
    return std::move(b).Build();
}

}  // namespace

const std::vector<std::pair<std::string_view, VehicleMeshes::Generator>>& VehicleMeshes::All() {
    static const std::vector<std::pair<std::string_view, Generator>> table = {
        {"cabin", Cabin},
        {"cabin_sleeper", CabinSleeper},
        {"cabin_flat", CabinFlat},
        {"hood", Hood},
        {"hood_square", HoodSquare},
        {"chassis", Chassis},
        {"fuel_tank", FuelTank},
        {"fifth_wheel", FifthWheel},
        {"exhaust", Exhaust},
        {"mirror", Mirror},
        {"air_horn", AirHorn},
        {"light_bar", LightBar},
        {"trailer_deck", TrailerDeck},
        {"headboard", Headboard},
        {"stake", Stake},
        {"bunk", Bunk},
        {"landing_gear", LandingGear},
        {"mudguard", Mudguard},
        {"wheel", Wheel},
        {"wheel_dual", WheelDual},
        {"log", Log},
    };
    return table;
}

}  // namespace th
