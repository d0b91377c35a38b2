#pragma once
// The game's generated low-poly meshes, by name. Sizes are in metres, built so that scale 1 is the size
// the thing has in the world (except the unit primitives).
//
// Unit primitives, centred on the origin: "box" (1 m cube), "cylinder" (diameter 1, height 1, along y),
// "sphere" (diameter 1), "plane" (1 × 1 in xz, facing up), "water" (1 × 1 in xz, facing up, subdivided),
// "zone_ring" (outer diameter 2, a flat band with posts; fully painted, so a material colour lights it),
// "billboard" (1 × 1 quad standing on its base, facing -z), "map_arrow" (a flat arrow along +z, 1 × 1.4).
// "parking_bay": a delivery bay 12 × 20 m open towards -z, painted lines and lamps, striped bollards.
//
// Truck and trailer parts (cabins, hoods, chassis, wheels, trailer deck, stakes, logs, ...): see
// VehicleMeshes.h; each stands in a box centred on the origin, to be stretched to its collider's size.
// World: "tree" (pine, 9 m), "tree_broadleaf" (8 m), "building" (house, 8 × 6.5 × 6 m), "rock" (1 m),
// "grass" (a 0.6 m tuft of blades, drawn from both sides).
//
// Painted parts take the mesh renderer's colour; glass, tyres, wood and lamps keep their own.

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
