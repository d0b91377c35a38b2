/*
 * Registers the component with its one field, the bindings to run.
 */
#include "engine/ui/StartEvent.h"

#include "engine/core/TypeRegistry.h"

namespace th {

void StartEvent::Register(TypeRegistry& types) {
    types.Register<StartEvent>("StartEvent").Field("onStart", &StartEvent::onStart);
}

}  // namespace th
