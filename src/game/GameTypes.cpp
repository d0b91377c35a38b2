#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/menu/CarSelect.h"
#include "game/menu/GameManager.h"
#include "game/menu/GetSocialFree.h"
#include "game/menu/Loading.h"
#include "game/menu/MissionKilit.h"
#include "game/menu/MissionPanelKontrol.h"
#include "game/menu/Networking.h"
#include "game/menu/OnbinBeles.h"
#include "game/menu/SettingMenu.h"
#include "game/online/CmpnyDrvr.h"
#include "game/online/EnterCompInput.h"
#include "game/run/CarLight.h"
#include "game/run/MapManager.h"
#include "game/run/MiniMap.h"
#include "game/run/RainFallow.h"

namespace th {

void RegisterGameTypes(TypeRegistry& types) {
    CarLight::Register(types);
    MapManager::Register(types);
    MiniMap::Register(types);
    RainFallow::Register(types);
    Loading::Register(types);
    CarSelect::Register(types);
    GameManager::Register(types);
    OnbinBeles::Register(types);
    MissionPanelKontrol::Register(types);
    MissionKilit::Register(types);
    SettingMenu::Register(types);
    GetSocialFree::Register(types);
    Networking::Register(types);
    CmpnyDrvr::Register(types);
    EnterCompInput::Register(types);
}

}  // namespace th
