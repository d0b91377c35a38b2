/*
 * Decides once, in Start, whether a mission button is usable by comparing saved progress with this
 * button's threshold. Progress saved later has no effect until Start runs again.
 */
#include "game/menu/MissionKilit.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/Button.h"
#include "game/state/Keys.h"

namespace th {

void MissionKilit::Start() {
    MissionIndexNum = PrefStore::Of(engine()).GetInt(keys::kMissionIndexNum);
    LogInfo("MissionIndexNum" + std::to_string(MissionIndexNum));
    Button* button = MissionButton ? MissionButton->GetComponent<Button>() : nullptr;
    // With KilitNum 3, a saved 2 keeps the button disabled and a saved 3 enables it and destroys
    // the badge.
    if (MissionIndexNum < KilitNum) {
        if (button) button->SetEnabled(false);
    } else {
        if (Entity* badge = kilit.Get()) scene().Destroy(*badge);
        if (button) button->SetEnabled(true);
    }
}

void MissionKilit::Register(TypeRegistry& types) {
    types.Register<MissionKilit>("MissionKilit")
        .Field("kilit", &MissionKilit::kilit)
        .Field("MissionButton", &MissionKilit::MissionButton)
        .Field("KilitNum", &MissionKilit::KilitNum)
        .State("MissionIndexNum", &MissionKilit::MissionIndexNum);
}

}  // namespace th
