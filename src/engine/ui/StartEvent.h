#pragma once
// Calls its bindings once, when the scene starts (before the first frame's Update of the components it
// calls): scene content that wants an operation run at start without a component of its own, such as
// placing props with a placement component.

#include "engine/core/Component.h"
#include "engine/ui/UiEvent.h"

namespace th {

class TypeRegistry;

class StartEvent : public Component {
public:
    ClickEvent onStart;

    void Start() override { onStart.Invoke(*this); }

    static void Register(TypeRegistry& types);
};

}  // namespace th
