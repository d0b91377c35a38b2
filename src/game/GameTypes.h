#pragma once

namespace th {
class TypeRegistry;
// Registers every game component type. Each subsystem folder adds its types here.
void RegisterGameTypes(TypeRegistry& types);
}  // namespace th
