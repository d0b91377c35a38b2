#pragma once
// The engine modules' component types, registered by the app next to the game's own (GameTypes.h):
// only the app knows every module.

namespace th {

class TypeRegistry;

// Each engine module registers its component types in its own Register function; one line per module.
void RegisterEngineTypes(TypeRegistry& types);

}  // namespace th
