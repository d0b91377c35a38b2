/*
 * Looks a quality level up in a constant table and returns the row by value, so a caller may
 * change its copy.
 */
#include "engine/render/RenderQuality.h"

#include <iterator>

namespace th {

namespace {

// renderScale, shadows, shadowMapSize, maxLocalLights, grassDensity, fullTerrainDetail
constexpr RenderQuality kRows[] = {
    {0.5f, false, 1024, 2, 0.5f, false}, {0.67f, true, 1024, 4, 0.7f, false},
    {0.8f, true, 2048, 8, 0.85f, true},  {1.0f, true, 2048, 8, 1.0f, true},
    {1.0f, true, 2048, 8, 1.0f, true},   {1.0f, true, 4096, 8, 1.0f, true},
};

}  // namespace

RenderQuality RenderQuality::ForLevel(int level) {
    if (level < 0) return kRows[0];
    // The bound follows the table's length, now six rows: level 9 gives row 5.
    if (level >= int(std::size(kRows))) return kRows[std::size(kRows) - 1];
    return kRows[level];
}

}  // namespace th
