#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"

namespace th {

void RegisterGameTypes(TypeRegistry& types) { (void)types; }

}  // namespace th
