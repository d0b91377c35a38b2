#pragma once
// Gives the scene's active terrain the drawing distances and mesh accuracy of the engine's quality level
// (chosen in the settings panel) when the scene starts: low levels draw fewer and plainer trees, less
// grass and a coarser ground. Levels 0 to 5 have a row each; any other level changes nothing.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class TerrainQualitySettings : public Component {
public:
    void Start() override;
    // Applies the row of the current level; may be called again to reapply.
    void UpdateQuality();

    static void Register(TypeRegistry& types);
};

}  // namespace th
