#include "engine/core/Engine.h"

namespace th {

// Each engine module registers its component types here, one line per module.
void RegisterEngineTypes(TypeRegistry& types) { (void)types; }

}  // namespace th
