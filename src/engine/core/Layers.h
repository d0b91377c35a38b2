#pragma once
// The project's one table of the 32 physics layers. An entity's layer decides what its colliders touch
// and which ray-cast masks see them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace th {

namespace layers {
constexpr int kDefault = 0;
constexpr int kTransparentFX = 1;
constexpr int kIgnoreRaycast = 2;
constexpr int kVehicle = 3;
constexpr int kWater = 4;
constexpr int kUI = 5;
constexpr int kTerrain = 6;
constexpr int kCargo = 7;
constexpr int kTrigger = 8;
constexpr int kMinimap = 9;
// Triggers that move with cargo and only need to feel the world around (a log's ground sensor): they meet
// neither vehicles nor cargo, so a heap of lying logs does not test every log's sensor against its
// neighbours.
constexpr int kCargoSensor = 10;
constexpr int kCount = 32;
}  // namespace layers

using LayerMask = uint32_t;
constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
// What a ray cast sees when the caller names no mask: everything but the ignore-ray-cast layer.
constexpr LayerMask kDefaultRaycastMask = kAllLayers & ~(1u << layers::kIgnoreRaycast);

// The collision matrix: the layers whose colliders touch colliders of `layer` (symmetric). Every layer
// touches every other except the screen-only layers (UI, Minimap), which touch nothing, and the cargo
// sensors, which do not touch vehicles, cargo or each other.
LayerMask LayerCollisionMask(int layer);
inline bool LayersCollide(int a, int b) {
    return (LayerCollisionMask(a) >> b) & 1u;
}

// Name of a layer ("Default", "Ignore Raycast", ... "Layer 17" for unnamed ones).
std::string LayerName(int layer);
// Layer by name or by its decimal number; nullopt when unknown.
std::optional<int> LayerFromName(std::string_view name);

}  // namespace th
