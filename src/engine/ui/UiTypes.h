#pragma once
// Registers the widget component types (called from RegisterEngineTypes).

namespace th {

class TypeRegistry;

void RegisterUiTypes(TypeRegistry& types);

}  // namespace th
