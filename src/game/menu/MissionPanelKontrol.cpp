#include "game/menu/MissionPanelKontrol.h"

#include <climits>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneLibrary.h"
#include "engine/store/PrefStore.h"
#include "game/menu/Loading.h"
#include "game/state/Keys.h"

namespace th {

namespace {

constexpr float kLoadDelaySeconds = 2.2f;

}  // namespace

void MissionPanelKontrol::OpenMission(int32_t levelindex) {
    // A button wired to a scene the build table does not have would count a start, cover the menu with
    // the loading screen and then fail to load, leaving the mission list under the main panel: it
    // changes nothing instead, and the designer finds the reason in the log.
    int scenes = engine().library().SceneCount();
    if (levelindex < 0 || levelindex >= scenes) {
        LogError("OpenMission: scene " + std::to_string(levelindex) +
                 " is not in the build table (scenes 0 to " + std::to_string(scenes - 1) +
                 "); the mission list stays as it is");
        return;
    }
    PrefStore& prefs = PrefStore::Of(engine());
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
