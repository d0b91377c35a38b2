/*
 * Makes meshes on the CPU by name. Generate looks in the table of local generators first and then
 * among the vehicle meshes, and builds the mesh anew on each call, so keeping the result is up to
 * the caller. Each generator fills a MeshBuilder, choosing a colour before the parts that wear it,
 * and ends with Build. The flag given to SetColor decides whether a part is tinted by the renderer
 * or keeps its own colour.
 */
#include "engine/render/MeshLibrary.h"

#include <cmath>
#include <functional>
#include <map>

#include "engine/render/MeshBuilder.h"
#include "engine/render/VehicleMeshes.h"

namespace th {

namespace {

const Color kBark{0.36f, 0.24f, 0.14f};
const Color kGlass{0.12f, 0.16f, 0.2f};
const Color kPine{0.16f, 0.36f, 0.18f};
const Color kLeaf{0.28f, 0.5f, 0.2f};

// The parts overlap so that no gap shows: the trunk ends at 2.4 while the first cone starts at
// 1.6, and the cones span 1.6 to 5.0, 3.6 to 6.6 and 5.6 to 9.0. The bark keeps its colour; the
// needles take the renderer's tint.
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
    // The trunk ends at 3.6, inside the main crown, whose lowest point is at 5.0 - 2.6 = 2.4.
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
    // The eaves stand 0.3 outside the walls, which end at x = ±4 and z = ±3.
    Vec3 l0{-4.3f, 4.0f, -3.3f}, l1{-4.3f, 4.0f, 3.3f}, r0{4.3f, 4.0f, -3.3f}, r1{4.3f, 4.0f, 3.3f};
    Vec3 ridge0{-4.3f, 6.5f, 0}, ridge1{4.3f, 6.5f, 0};
    // These directions are not the exact slope normals. They only pick the side; the normal itself
    // comes from the corners.
    b.Quad(l0, r0, ridge1, ridge0, {0, 1, -1});
    b.Quad(l1, r1, ridge1, ridge0, {0, 1, 1});
    // Closes the roof from below, so the overhang is not see-through when looked at from the
    // ground.
    b.Quad(l0, r0, r1, l1, Vec3::Down());
    b.SetColor(Color::White(), true);
    // The gables stand in the plane of the walls and peak at 6.3, below the ridge at 6.5, so they
    // do not poke through the slopes.
    b.Triangle({-4.0f, 4.0f, -3.0f}, {-4.0f, 4.0f, 3.0f}, {-4.0f, 6.3f, 0}, Vec3::Left());
    b.Triangle({4.0f, 4.0f, -3.0f}, {4.0f, 4.0f, 3.0f}, {4.0f, 6.3f, 0}, Vec3::Right());
    b.SetColor({0.3f, 0.2f, 0.12f}, false);
    // The box spans z from -3.05 to -2.99: it stands 5 cm proud of the wall at -3, and its back is
    // sunk 1 cm so that no two faces share a plane. The windows do the same.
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
        // The inverse squash is (1, 1/0.6, 1); multiplied by 0.6 it is (0.6, 1, 0.6), which has
        // the same direction once normalized.
        v.normal = Vec3{v.normal.x * 0.6f, v.normal.y, v.normal.z * 0.6f}.Normalized();
    }
    // Build measured the bounds before the squash, so they must be scaled too: the height goes
    // from ±0.5 to ±0.3. Otherwise the radius and any fitting to a size would use the old shape.
    m.boundsMin.y *= 0.6f;
    m.boundsMax.y *= 0.6f;
    return m;
}

MeshData Grass() {
    MeshBuilder b;
    b.SetColor({0.35f, 0.55f, 0.2f}, true);
    // Three thin blades fanned around the vertical, each a triangle seen from both sides.
    for (int i = 0; i < 3; ++i) {
        // Blades at 0, 60 and 120 degrees are enough, as each one reaches to both sides of the
        // centre.
        float a = kPi * i / 3;
        Vec3 side{std::cos(a) * 0.18f, 0, std::sin(a) * 0.18f};
        Vec3 normal{-std::sin(a), 0, std::cos(a)};
        Vec3 tip = Vec3{std::cos(a + 0.6f) * 0.1f, 0.6f, std::sin(a + 0.6f) * 0.1f};
        // The same three points are added twice with opposite directions; Triangle winds each copy
        // for its own side.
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
        // The posts stand at 0.94, the middle of the band between 0.88 and 1.0, and run from the
        // ground up to 0.6.
        b.Box({std::cos(a) * 0.94f, 0.3f, std::sin(a) * 0.94f}, {0.06f, 0.6f, 0.06f});
    }
    return std::move(b).Build();
}

// A delivery bay, 12 × 4.2 × 20 standing on y = 0, open towards -z: painted lines (the renderer's colour,
// so a material can light them), striped bollards at the corners and two lamp posts at the back whose
// lamps are painted too.
MeshData ParkingBay() {
    MeshBuilder b;
    b.SetColor(Color::White(), true);
    // w and l are half the width and half the length. At y = 0.03 the 0.04 thick lines span 0.01
    // to 0.05, clear of ground at 0.
    const float w = 6.0f, l = 10.0f, line = 0.3f, y = 0.03f;
    b.Box({-w + line / 2, y, 0}, {line, 0.04f, 2 * l});
    b.Box({w - line / 2, y, 0}, {line, 0.04f, 2 * l});
    b.Box({0, y, l - line / 2}, {2 * w, 0.04f, line});
    // Hatching across the back of the bay and a stop line near it.
    for (int i = 0; i < 6; ++i) {
        float x = -w + 1.2f + 1.9f * float(i);
        // The pose turns the bar about its own middle, which is why the box itself sits at the
        // origin. The six bars run from x = -4.8 to 4.7.
        b.SetPose({x, y, l - 1.4f}, Quat::Euler(0, 45, 0));
        b.Box({0, 0, 0}, {0.22f, 0.04f, 2.6f});
        // Back to no pose, or the parts that follow would be turned and shifted as well.
        b.SetPose({0, 0, 0});
    }
    b.Box({0, y, l - 3.0f}, {2 * w - 2 * line, 0.04f, 0.22f});
    for (float x : {-w + 0.3f, w - 0.3f})
        for (float z : {-l + 0.3f, l - 0.3f})
            for (int k = 0; k < 4; ++k) {
                // Four 0.3 blocks make a bollard 1.2 high, yellow at the bottom and then
                // alternating with black.
                b.SetColor(k % 2 ? Color{0.1f, 0.1f, 0.1f} : Color{0.95f, 0.75f, 0.1f}, false);
                b.Box({x, 0.15f + 0.3f * float(k), z}, {0.25f, 0.3f, 0.25f});
            }
    for (float x : {-w + 0.3f, w - 0.3f}) {
        b.SetColor({0.25f, 0.26f, 0.28f}, false);
        b.Box({x, 2.1f, l + 0.2f}, {0.14f, 4.2f, 0.14f});
        // Scaling x by less than 1 moves the arm and the lamp towards the middle on both sides.
        // The lamp's top at 4.05 touches the underside of the arm.
        b.Box({x * 0.92f, 4.1f, l + 0.2f}, {1.0f, 0.1f, 0.1f});
        b.SetColor(Color::White(), true);
        b.Box({x * 0.85f, 3.95f, l + 0.2f}, {0.5f, 0.2f, 0.3f});
    }
    return std::move(b).Build();
}

// A flat arrow pointing along +z for the minimap, 1 × 0.1 × 1.4.
MeshData MapArrow() {
    MeshBuilder b;
    b.SetColor(Color::White(), true);
    // The head is a single triangle facing up, level with the top of the shaft, so it is seen from
    // above only.
    b.Triangle({-0.5f, 0.1f, 0.0f}, {0.5f, 0.1f, 0.0f}, {0, 0.1f, 0.7f}, Vec3::Up());
    b.Box({0, 0.05f, -0.3f}, {0.4f, 0.1f, 0.6f});
    return std::move(b).Build();
}

MeshData Billboard() {
    MeshBuilder b;
    b.SetColor(Color::White(), true);
    // One-sided, with its base at y = 0, so scaling the height keeps its foot in place.
    b.Quad({-0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 1, 0}, {-0.5f, 1, 0}, Vec3::Back());
    return std::move(b).Build();
}

MeshData Simple(const std::function<void(MeshBuilder&)>& make) {
    MeshBuilder b;
    b.SetColor(Color::White(), true);
    make(b);
    return std::move(b).Build();
}

// Built on the first call and kept from then on. The transparent comparator lets Generate search
// with a string_view without making a string.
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
        {"parking_bay", ParkingBay},
        {"map_arrow", MapArrow},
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
    if (it != table.end()) return it->second();
    // Reached only when the table has no such name, so a local mesh wins over a vehicle mesh of
    // the same name.
    for (const auto& [vehicleName, make] : VehicleMeshes::All())
        if (vehicleName == name) return make();
    return std::nullopt;
}

// Gathered once: the table's names in sorted order, then the vehicle meshes in their own order.
const std::vector<std::string>& MeshLibrary::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, make] : Generators()) out.push_back(name);
        for (const auto& [name, make] : VehicleMeshes::All()) out.emplace_back(name);
        return out;
    }();
    return names;
}

}  // namespace th
