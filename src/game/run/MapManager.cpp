#include "game/run/MapManager.h"

#include <algorithm>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/store/PrefStore.h"
#include "game/run/Woods.h"
#include "game/state/Keys.h"

namespace th {

int32_t MapManager::WoodNum = 0;

void MapManager::OnEnable() {
    // The truck is placed while the scene wakes, not when it starts: what the other components of the
    // scene look up when they start (the trailer, the truck) is then in place whatever the order of the
    // entities in the file. A level setup disabled in the scene waits until it is first enabled.
    if (setUp_) return;
    setUp_ = true;
    ActiveCarNum = PrefStore::Of(engine()).GetInt(keys::kSelectedCarNum);
    // A saved index this mission has no truck for (a damaged save, a truck list shorter than the
    // garage's) would leave the run without a truck; the first truck keeps the mission playable.
    if (ActiveCarNum < 0 || ActiveCarNum >= static_cast<int32_t>(Cars.size())) {
        LogError("SelectedCarNum " + std::to_string(ActiveCarNum) +
                 " names no truck of this mission (it has " + std::to_string(Cars.size()) +
                 "); placing truck 0");
        ActiveCarNum = 0;
    }
    if (!Cars.empty()) {
        Entity& truck = scene().Instantiate(Cars[ActiveCarNum]);
        // The copy keeps its template's rotation; only the position comes from the spawn point.
        if (SpawnPoint) truck.transform().SetPosition(SpawnPoint->transform().position());
        // The cargo arrives with the truck: its logs join those the scene lists.
        for (th::Woods* log : truck.GetComponentsInChildren<th::Woods>(true)) {
            Ref<Entity> entry = RefTo(&log->entity());
            if (std::find(Woods.begin(), Woods.end(), entry) == Woods.end()) Woods.push_back(entry);
        }
    }
}

void MapManager::Start() {
    enviorment =
        entity().GetComponent<AudioSource>() ? RefOf(*entity().GetComponent<AudioSource>()) : nullptr;
    WoodNum = 15;
    LogInfo("Woods.Length" + std::to_string(Woods.size()));
    int32_t sound = PrefStore::Of(engine()).GetInt(keys::kSound);
    if (enviorment && sound == 0) enviorment->SetEnabled(true);
    if (enviorment && sound == 1) enviorment->SetEnabled(false);
}

void MapManager::Register(TypeRegistry& types) {
    types
        .Register<MapManager>("MapManager")
        // Two level setups would place two trucks.
        .SingleInScene()
        .Field("Cars", &MapManager::Cars)
        .Field("SpawnPoint", &MapManager::SpawnPoint)
        .State("ActiveCarNum", &MapManager::ActiveCarNum)
        .Field("Woods", &MapManager::Woods)
        .Static("WoodNum", &MapManager::WoodNum)
        .State("enviorment", &MapManager::enviorment);
}

}  // namespace th
