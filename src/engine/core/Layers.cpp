/*
 * Answers which physics layers touch each other and translates between layer numbers and names.
 * Both rest on small constant tables, and numbers outside 0 to 31 get an empty mask or an empty
 * name.
 */
#include "engine/core/Layers.h"

#include <charconv>

namespace th {

namespace {
// Entries not listed are null, which LayerName turns into "Layer N".
const char* const kNames[layers::kCount] = {
    "Default", "TransparentFX", "Ignore Raycast", "Vehicle", "Water",       "UI",
    "Terrain", "Cargo",         "Trigger",        "Minimap", "CargoSensor",
};

// Layers that exist only for drawing: their entities have no physical presence.
constexpr LayerMask kScreenOnly = (1u << layers::kUI) | (1u << layers::kMinimap);
constexpr LayerMask kMovingCargo =
    (1u << layers::kVehicle) | (1u << layers::kCargo) | (1u << layers::kCargoSensor);
}  // namespace

LayerMask LayerCollisionMask(int layer) {
    if (layer < 0 || layer >= layers::kCount) return 0;
    if ((kScreenOnly >> layer) & 1u) return 0;
    LayerMask all = kAllLayers & ~kScreenOnly;
    // Barred here from the sensor's side and on the next line from the others' side; both are
    // needed to keep the matrix symmetric.
    if (layer == layers::kCargoSensor) return all & ~kMovingCargo;
    if ((kMovingCargo >> layer) & 1u) return all & ~(1u << layers::kCargoSensor);
    return all;
}

std::string LayerName(int layer) {
    if (layer < 0 || layer >= layers::kCount) return "";
    if (kNames[layer]) return kNames[layer];
    return "Layer " + std::to_string(layer);
}

std::optional<int> LayerFromName(std::string_view name) {
    for (int i = 0; i < layers::kCount; ++i)
        if (LayerName(i) == name) return i;
    int v = -1;
    auto res = std::from_chars(name.data(), name.data() + name.size(), v);
    // The whole text must be the number: "17" gives 17, "17x" nothing.
    if (res.ec == std::errc() && res.ptr == name.data() + name.size() && v >= 0 && v < layers::kCount)
        return v;
    return std::nullopt;
}

}  // namespace th
