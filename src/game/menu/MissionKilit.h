#pragma once
// The lock badge of one mission button: when the scene starts, the button works and the badge goes
// when the highest finished mission ("MissionIndexNum") is at least KilitNum; otherwise the button is
// disabled under its badge.

#include <cstdint>

#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class MissionKilit : public Component {
public:
    // The badge drawn over the button.
    Ref<Entity> kilit;
    // The mission's button (its Button component is enabled or disabled).
    Ref<Entity> MissionButton;
    // The highest finished mission needed to open this one.
    int32_t KilitNum = 0;
    // Copy of the saved "MissionIndexNum", taken when the scene starts.
    int32_t MissionIndexNum = 0;

    void Start() override;

    static void Register(TypeRegistry& types);
};

}  // namespace th
