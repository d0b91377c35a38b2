#pragma once
// The truck and trailer parts of the mesh library. Each part is modelled at a typical size, standing in
// its own box centred on the origin (forward +z); truck templates stretch a part to the box of its
// collider with MeshRenderer::size, so one model serves trucks of different proportions.
//
// Tractor: "cabin" (day cab behind a hood), "cabin_sleeper" (with a sleeper and a roof fairing),
// "cabin_flat" (cab-over with its own front), "hood" (bonnet with grille, lamps, bumper and wings),
// "hood_square" (a heavy hauler's tall square nose), "chassis" (frame rails, cross members, rear light
// bar), "fuel_tank", "fifth_wheel", "exhaust" (a vertical stack), "mirror", "air_horn", "light_bar".
// Trailer: "trailer_deck" (beams, boards, side rails, tail lamps), "headboard", "stake", "bunk",
// "landing_gear", "mudguard".
// Wheels: "wheel" (a tyre with tread, a rim that takes the renderer's colour, hub and nuts; axle along x)
// and "wheel_dual" (twin tyres). Cargo: "log" (barked, with end grain; along z).
//
// Painted faces take the renderer's colour; glass, rubber, chrome, lamps, bark and wood keep their own.

#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/MeshData.h"

namespace th {

struct VehicleMeshes {
    using Generator = MeshData (*)();
    static const std::vector<std::pair<std::string_view, Generator>>& All();
};

}  // namespace th
