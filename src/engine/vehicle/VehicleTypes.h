#pragma once

namespace th {
class TypeRegistry;
// Registers the vehicle package's component types.
void RegisterVehicleTypes(TypeRegistry& types);
}  // namespace th
