#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/menu/Loading.h"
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
}

}  // namespace th
