#include "game/menu/MissionPanelKontrol.h"

#include <climits>

#include "engine/core/Engine.h"
#include "engine/store/PrefStore.h"
#include "game/menu/Loading.h"
#include "game/state/Keys.h"

namespace th {

namespace {

constexpr float kLoadDelaySeconds = 2.2f;

}  // namespace

void MissionPanelKontrol::OpenMission(int32_t levelindex) {
    PrefStore& prefs = engine().prefs();
    int32_t loads = prefs.GetInt(keys::kGecisSayi);
    prefs.SetInt(keys::kGecisSayi, loads == INT32_MAX ? loads : loads + 1);
    index = levelindex;
    Loading::fillCount = 0;
    Loading::isloading = true;
    if (Entity* panel = LoadingPanel.Get()) panel->SetActive(true);
    Invoke("LoadScene", kLoadDelaySeconds);
}

void MissionPanelKontrol::LoadScene() {
    engine().LoadScene(index);
}

void MissionPanelKontrol::Register(TypeRegistry& types) {
    types.Register<MissionPanelKontrol>("MissionPanelKontrol")
        .Field("LoadingPanel", &MissionPanelKontrol::LoadingPanel)
        .State("index", &MissionPanelKontrol::index)
        .Op("OpenMission", &MissionPanelKontrol::OpenMission)
        .Op("LoadScene", &MissionPanelKontrol::LoadScene);
}

}  // namespace th
