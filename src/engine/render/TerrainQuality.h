#pragma once
// The terrain drawing settings of each engine quality level: far fewer trees, less grass and a coarser
// ground at the low levels. The renderer applies the row of the current level to every terrain of a scene
// when the scene starts and again whenever the level changes; a scene component that sets its own values
// afterwards (for example a fixed grass distance) still wins.

#include "engine/render/TerrainDrawSource.h"

namespace th {

class Terrain;

class TerrainQuality {
public:
    // Levels 0 to 5 (the menu offers 0 to 4); others return false and leave `out` alone.
    static bool ForLevel(int level, TerrainDrawSettings& out);
    // Writes the row of `level` into the terrain's drawing settings; other levels change nothing.
    static bool Apply(Terrain& terrain, int level);
};

}  // namespace th
