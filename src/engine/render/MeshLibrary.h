#pragma once
// The game's generated low-poly meshes, by name. Sizes are in metres, built so that scale 1 is the size
// the thing has in the world (except the unit primitives).
//
// Unit primitives, centred on the origin: "box" (1 m cube), "cylinder" (diameter 1, height 1, along y),
// "sphere" (diameter 1), "plane" (1 × 1 in xz, facing up), "water" (1 × 1 in xz, facing up, subdivided),
// "zone_ring" (outer diameter 2, a flat band with posts; fully painted, so a material colour lights it),
// "billboard" (1 × 1 quad standing on its base, facing -z).
//
// Vehicle parts, centred in x and z, standing on y = 0 unless said otherwise; forward is +z:
//   "cab" a bonneted cab (long hood, exhaust stacks), 2.4 × 3.0 × 4.4 m;
//   "cab_flat" a flat-fronted cab-over cab with a roof spoiler, 2.5 × 3.4 × 2.5 m;
//   "cab_long" a sleeper cab with a long hood and roof fairing, 2.5 × 3.6 × 6.2 m;
//   "chassis" frame rails with fuel tanks, 1.6 × 0.7 × 7 m;
//   "trailer" a log bunk flatbed with stakes, 2.5 × 2.4 × 9 m (deck underside at y = 0);
//   "wheel" a tyre with a hub, centred, axle along x, diameter 1, width 0.4;
//   "log" a barked log, centred, along z, diameter 1, length 1.
// World: "tree" (pine, 9 m), "tree_broadleaf" (8 m), "building" (house, 8 × 6.5 × 6 m), "rock" (1 m),
// "grass" (a 0.6 m tuft of blades, drawn from both sides).
//
// Painted parts take the mesh renderer's colour; glass, tyres, bark and lamps keep their own.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/MeshData.h"

namespace th {

class MeshLibrary {
public:
    // The mesh of that name, or nullopt for an unknown name.
    static std::optional<MeshData> Generate(std::string_view name);
    static const std::vector<std::string>& Names();
};

}  // namespace th
