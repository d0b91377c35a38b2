#pragma once
// The mission list. A mission button passes its scene index to OpenMission, which counts the mission
// start, restarts the loading screen and loads the mission 2.2 s of game time later.

#include <cstdint>

#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class MissionPanelKontrol : public Component {
public:
    // The loading screen.
    Ref<Entity> LoadingPanel;
    // The scene to load, set by the last OpenMission.
    int32_t index = 0;

    void OpenMission(int32_t levelindex);
    // The delayed step of OpenMission: loads scene `index`.
    void LoadScene();

    static void Register(TypeRegistry& types);
};

}  // namespace th
