/*
 * Registers the component by name alone, with no fields to load.
 */
#include "engine/ui/PointerArea.h"

#include "engine/core/TypeRegistry.h"

namespace th {

void PointerArea::Register(TypeRegistry& types) {
    types.Register<PointerArea>("PointerArea");
}

}  // namespace th
