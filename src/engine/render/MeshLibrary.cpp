#include "engine/render/MeshLibrary.h"

#include <cmath>
#include <functional>
#include <map>

#include "engine/render/MeshBuilder.h"

namespace th {

namespace {

const Color kGlass{0.12f, 0.16f, 0.2f};
const Color kRubber{0.08f, 0.08f, 0.09f};
const Color kSteel{0.55f, 0.56f, 0.58f};
const Color kDarkSteel{0.25f, 0.26f, 0.28f};
const Color kLamp{1.0f, 0.95f, 0.75f};
const Color kTailLamp{0.8f, 0.1f, 0.08f};
const Color kBark{0.36f, 0.24f, 0.14f};
const Color kWoodEnd{0.78f, 0.62f, 0.4f};
const Color kPine{0.16f, 0.36f, 0.18f};
const Color kLeaf{0.28f, 0.5f, 0.2f};

void Headlamps(MeshBuilder& b, float z, float y, float halfWidth) {
    b.SetColor(kLamp, false);
    b.Box({-halfWidth, y, z}, {0.35f, 0.22f, 0.06f});
    b.Box({halfWidth, y, z}, {0.35f, 0.22f, 0.06f});
}

MeshData Cab() {
    MeshBuilder b;
    // Hood in front, cabin behind; the body is painted.
    b.SetColor(Color::White(), true);
    b.TaperedBox({0, 1.0f, 1.3f}, {2.1f, 1.2f, 1.8f}, 0.35f, 0);
    b.TaperedBox({0, 1.55f, -0.9f}, {2.4f, 2.3f, 2.6f}, 0.5f, 0.1f);
    b.Box({-1.15f, 0.6f, 1.2f}, {0.25f, 0.3f, 1.6f});  // mudguards
    b.Box({1.15f, 0.6f, 1.2f}, {0.25f, 0.3f, 1.6f});
    // Windscreen and side windows.
    b.SetColor(kGlass, false);
    b.TaperedBox({0, 2.2f, 0.37f}, {2.2f, 0.8f, 0.08f}, 0.0f, 0.0f);
    b.Box({-1.21f, 2.1f, -0.8f}, {0.04f, 0.75f, 1.4f});
    b.Box({1.21f, 2.1f, -0.8f}, {0.04f, 0.75f, 1.4f});
    // Grille, bumper and exhaust stacks.
    b.SetColor(kSteel, false);
    b.Box({0, 1.05f, 2.22f}, {1.5f, 0.9f, 0.06f});
    b.Box({0, 0.45f, 2.25f}, {2.4f, 0.3f, 0.3f});
    b.Cylinder({-1.05f, 2.4f, -1.9f}, 0.09f, 2.2f, 1, 6);
    b.Cylinder({1.05f, 2.4f, -1.9f}, 0.09f, 2.2f, 1, 6);
    Headlamps(b, 2.23f, 0.85f, 0.8f);
    return std::move(b).Build();
}

MeshData CabFlat() {
    MeshBuilder b;
    b.SetColor(Color::White(), true);
    b.TaperedBox({0, 1.65f, 0}, {2.5f, 2.7f, 2.4f}, 0.15f, 0);
    // Roof spoiler.
    b.TaperedBox({0, 3.15f, -0.3f}, {2.3f, 0.5f, 1.6f}, 1.0f, 0);
    b.SetColor(kGlass, false);
    b.Box({0, 2.15f, 1.17f}, {2.3f, 1.1f, 0.06f});
    b.Box({-1.26f, 2.1f, 0.5f}, {0.04f, 0.8f, 0.9f});
    b.Box({1.26f, 2.1f, 0.5f}, {0.04f, 0.8f, 0.9f});
    b.SetColor(kDarkSteel, false);
    b.Box({0, 0.9f, 1.22f}, {2.0f, 0.6f, 0.05f});
    b.Box({0, 0.35f, 1.2f}, {2.5f, 0.35f, 0.25f});
    Headlamps(b, 1.26f, 0.6f, 0.95f);
    return std::move(b).Build();
}

MeshData CabLong() {
    MeshBuilder b;
    b.SetColor(Color::White(), true);
    b.TaperedBox({0, 1.05f, 1.9f}, {2.2f, 1.3f, 2.4f}, 0.5f, 0);
    b.TaperedBox({0, 1.7f, -0.6f}, {2.5f, 2.6f, 2.6f}, 0.6f, 0);
    // Sleeper box and the roof fairing over it.
    b.Box({0, 1.8f, -2.45f}, {2.5f, 2.8f, 1.3f});
    b.TaperedBox({0, 3.35f, -1.5f}, {2.4f, 0.5f, 2.6f}, 1.4f, 0);
    b.SetColor(kGlass, false);
    b.Box({0, 2.4f, 0.45f}, {2.3f, 0.8f, 0.06f});
    b.Box({-1.26f, 2.3f, -0.7f}, {0.04f, 0.8f, 1.4f});
    b.Box({1.26f, 2.3f, -0.7f}, {0.04f, 0.8f, 1.4f});
    b.SetColor(kSteel, false);
    b.Box({0, 1.1f, 3.11f}, {1.7f, 1.0f, 0.06f});
    b.Box({0, 0.45f, 3.1f}, {2.5f, 0.35f, 0.35f});
    b.Cylinder({-1.2f, 2.7f, -1.2f}, 0.1f, 2.6f, 1, 6);
    b.Cylinder({1.2f, 2.7f, -1.2f}, 0.1f, 2.6f, 1, 6);
    // Round lamps set into the wings.
    b.SetColor(kLamp, false);
    b.Cylinder({-0.85f, 0.95f, 3.13f}, 0.16f, 0.06f, 2, 8);
    b.Cylinder({0.85f, 0.95f, 3.13f}, 0.16f, 0.06f, 2, 8);
    return std::move(b).Build();
}

MeshData Chassis() {
    MeshBuilder b;
    b.SetColor(kDarkSteel, false);
    b.Box({-0.5f, 0.35f, 0}, {0.2f, 0.3f, 7.0f});
    b.Box({0.5f, 0.35f, 0}, {0.2f, 0.3f, 7.0f});
    for (float z : {-3.0f, -1.0f, 1.0f, 3.0f}) b.Box({0, 0.35f, z}, {1.0f, 0.2f, 0.2f});
    b.SetColor(kSteel, false);
    b.Cylinder({-0.75f, 0.35f, 0.3f}, 0.3f, 1.2f, 2, 8);
    b.Cylinder({0.75f, 0.35f, 0.3f}, 0.3f, 1.2f, 2, 8);
    return std::move(b).Build();
}

MeshData Trailer() {
    MeshBuilder b;
    b.SetColor(Color::White(), true);
    b.Box({0, 0.15f, 0}, {2.5f, 0.3f, 9.0f});    // deck
    b.Box({0, 0.3f, 4.6f}, {2.5f, 0.6f, 0.2f});  // headboard base
    b.SetColor(kDarkSteel, false);
    b.Box({0, 1.3f, 4.6f}, {2.3f, 1.4f, 0.12f});  // headboard grid
    for (float z : {-3.5f, -1.2f, 1.2f, 3.5f}) {
        b.Box({-1.2f, 1.2f, z}, {0.12f, 1.8f, 0.12f});  // stakes
        b.Box({1.2f, 1.2f, z}, {0.12f, 1.8f, 0.12f});
        b.Box({0, 0.35f, z}, {2.5f, 0.12f, 0.25f});  // bunks
    }
    b.SetColor(kTailLamp, false);
    b.Box({-1.1f, 0.15f, -4.52f}, {0.3f, 0.15f, 0.05f});
    b.Box({1.1f, 0.15f, -4.52f}, {0.3f, 0.15f, 0.05f});
    return std::move(b).Build();
}

MeshData Wheel() {
    MeshBuilder b;
    b.SetColor(kRubber, false);
    b.Cylinder({0, 0, 0}, 0.5f, 0.4f, 0, 14);
    b.SetColor(kSteel, false);
    b.Cylinder({0, 0, 0}, 0.28f, 0.42f, 0, 10);
    b.SetColor(kDarkSteel, false);
    b.Cylinder({0, 0, 0}, 0.09f, 0.46f, 0, 6);
    return std::move(b).Build();
}

MeshData Log() {
    MeshBuilder b;
    b.SetColor(kBark, false);
    b.Cylinder({0, 0, 0}, 0.5f, 0.98f, 2, 9, false);
    b.SetColor(kWoodEnd, false);
    b.Cylinder({0, 0, 0.495f}, 0.47f, 0.01f, 2, 9);
    b.Cylinder({0, 0, -0.495f}, 0.47f, 0.01f, 2, 9);
    return std::move(b).Build();
}

MeshData Pine() {
    MeshBuilder b;
    b.SetColor(kBark, false);
    b.Cylinder({0, 1.2f, 0}, 0.22f, 2.4f, 1, 6);
    b.SetColor(kPine, true);
    b.Cone({0, 1.6f, 0}, 2.2f, 3.4f, 8);
    b.Cone({0, 3.6f, 0}, 1.7f, 3.0f, 8);
    b.Cone({0, 5.6f, 0}, 1.1f, 3.4f, 8);
    return std::move(b).Build();
}

MeshData Broadleaf() {
    MeshBuilder b;
    b.SetColor(kBark, false);
    b.Cylinder({0, 1.8f, 0}, 0.28f, 3.6f, 1, 6);
    b.SetColor(kLeaf, true);
    b.Sphere({0, 5.0f, 0}, 2.6f, 4, 7);
    b.Sphere({1.2f, 4.2f, 0.6f}, 1.6f, 3, 6);
    b.Sphere({-1.0f, 4.4f, -0.8f}, 1.7f, 3, 6);
    return std::move(b).Build();
}

MeshData Building() {
    MeshBuilder b;
    b.SetColor(Color::White(), true);
    b.Box({0, 2.0f, 0}, {8.0f, 4.0f, 6.0f});
    // A pitched roof: two slopes and two gables, overhanging a little.
    b.SetColor({0.55f, 0.2f, 0.15f}, false);
    Vec3 l0{-4.3f, 4.0f, -3.3f}, l1{-4.3f, 4.0f, 3.3f}, r0{4.3f, 4.0f, -3.3f}, r1{4.3f, 4.0f, 3.3f};
    Vec3 ridge0{-4.3f, 6.5f, 0}, ridge1{4.3f, 6.5f, 0};
    b.Quad(l0, r0, ridge1, ridge0, {0, 1, -1});
    b.Quad(l1, r1, ridge1, ridge0, {0, 1, 1});
    b.Quad(l0, r0, r1, l1, Vec3::Down());
    b.SetColor(Color::White(), true);
    b.Triangle({-4.0f, 4.0f, -3.0f}, {-4.0f, 4.0f, 3.0f}, {-4.0f, 6.3f, 0}, Vec3::Left());
    b.Triangle({4.0f, 4.0f, -3.0f}, {4.0f, 4.0f, 3.0f}, {4.0f, 6.3f, 0}, Vec3::Right());
    b.SetColor({0.3f, 0.2f, 0.12f}, false);
    b.Box({0, 1.1f, -3.02f}, {1.1f, 2.2f, 0.06f});  // door
    b.SetColor(kGlass, false);
    for (float x : {-2.6f, 2.6f}) b.Box({x, 2.3f, -3.02f}, {1.3f, 1.1f, 0.06f});
    for (float x : {-2.0f, 2.0f}) b.Box({x, 2.3f, 3.02f}, {1.3f, 1.1f, 0.06f});
    return std::move(b).Build();
}

MeshData Rock() {
    MeshBuilder b;
    b.SetColor({0.5f, 0.5f, 0.48f}, true);
    b.Sphere({0, 0, 0}, 0.5f, 4, 6);
    MeshData m = std::move(b).Build();
    // Squash it so that it lies flat; normals follow the inverse of the squash.
    for (auto& v : m.vertices) {
        v.position.y *= 0.6f;
        v.normal = Vec3{v.normal.x * 0.6f, v.normal.y, v.normal.z * 0.6f}.Normalized();
    }
    m.boundsMin.y *= 0.6f;
    m.boundsMax.y *= 0.6f;
    return m;
}

MeshData Grass() {
    MeshBuilder b;
    b.SetColor({0.35f, 0.55f, 0.2f}, true);
    // Three thin blades fanned around the vertical, each a triangle seen from both sides.
    for (int i = 0; i < 3; ++i) {
        float a = kPi * i / 3;
        Vec3 side{std::cos(a) * 0.18f, 0, std::sin(a) * 0.18f};
        Vec3 normal{-std::sin(a), 0, std::cos(a)};
        Vec3 tip = Vec3{std::cos(a + 0.6f) * 0.1f, 0.6f, std::sin(a + 0.6f) * 0.1f};
        b.Triangle(-side, side, tip, normal);
        b.Triangle(-side, side, tip, -normal);
    }
    return std::move(b).Build();
}

MeshData ZoneRing() {
    MeshBuilder b;
    b.SetColor(Color::White(), true);
    b.Ring({0, 0.05f, 0}, 1.0f, 0.88f, 0.1f, 32);
    for (int i = 0; i < 8; ++i) {
        float a = 2 * kPi * i / 8;
        b.Box({std::cos(a) * 0.94f, 0.3f, std::sin(a) * 0.94f}, {0.06f, 0.6f, 0.06f});
    }
    return std::move(b).Build();
}

MeshData Billboard() {
    MeshBuilder b;
    b.SetColor(Color::White(), true);
    b.Quad({-0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 1, 0}, {-0.5f, 1, 0}, Vec3::Back());
    return std::move(b).Build();
}

MeshData Simple(const std::function<void(MeshBuilder&)>& make) {
    MeshBuilder b;
    b.SetColor(Color::White(), true);
    make(b);
    return std::move(b).Build();
}

const std::map<std::string, std::function<MeshData()>, std::less<>>& Generators() {
    static const std::map<std::string, std::function<MeshData()>, std::less<>> table = {
        {"box", [] { return Simple([](MeshBuilder& b) {
                         b.Box({0, 0, 0}, {1, 1, 1});
                     }); }},
        {"cylinder", [] { return Simple([](MeshBuilder& b) {
                              b.Cylinder({0, 0, 0}, 0.5f, 1, 1, 16);
                          }); }},
        {"sphere", [] { return Simple([](MeshBuilder& b) {
                            b.Sphere({0, 0, 0}, 0.5f, 8, 12);
                        }); }},
        {"plane", [] { return Simple([](MeshBuilder& b) {
                           b.Plane({0, 0, 0}, 1, 1, 1);
                       }); }},
        {"water",
         [] {
             MeshBuilder b;
             b.SetColor({0.2f, 0.4f, 0.55f}, true);
             b.Plane({0, 0, 0}, 1, 1, 8);
             return std::move(b).Build();
         }},
        {"billboard", Billboard},
        {"zone_ring", ZoneRing},
        {"cab", Cab},
        {"cab_flat", CabFlat},
        {"cab_long", CabLong},
        {"chassis", Chassis},
        {"trailer", Trailer},
        {"wheel", Wheel},
        {"log", Log},
        {"tree", Pine},
        {"tree_broadleaf", Broadleaf},
        {"building", Building},
        {"rock", Rock},
        {"grass", Grass},
    };
    return table;
}

}  // namespace

std::optional<MeshData> MeshLibrary::Generate(std::string_view name) {
    const auto& table = Generators();
    auto it = table.find(name);
    if (it == table.end()) return std::nullopt;
    return it->second();
}

const std::vector<std::string>& MeshLibrary::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, make] : Generators()) out.push_back(name);
        return out;
    }();
    return names;
}

}  // namespace th
