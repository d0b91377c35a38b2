#pragma once
// A region of the screen (its entity's RectTransform) that takes the pointer and draws nothing: a touch
// drag pad, an invisible hot spot. Components on the same entity receive the press, drag and release
// events (Component::OnPointerDown/Drag/EndDrag/Up/Click).

#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class PointerArea : public Component {
public:
    bool TakesPointer() const override { return true; }

    static void Register(TypeRegistry& types);
};

}  // namespace th
