#pragma once
// Registers the widget component types (the app calls it from RegisterEngineTypes).

namespace th {

class TypeRegistry;

void RegisterUiTypes(TypeRegistry& types);

}  // namespace th
