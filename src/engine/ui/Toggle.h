#pragma once
// An on/off switch. A click flips it; SetIsOn raises `onValueChanged` with the new state only when the
// state actually changes. `graphic` (a checkmark, usually a child) is active exactly while the toggle is
// on. Bindings without "arg" receive the new state.

#include "engine/core/Component.h"
#include "engine/ui/UiEvent.h"

namespace th {

class TypeRegistry;

class Toggle : public Component {
public:
    bool interactable = true;
    Ref<Entity> graphic;
    BoolEvent onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    // For restoring a saved state: no event.
    void SetIsOnWithoutNotify(bool on);

    void Awake() override { ShowGraphic(); }
    bool TakesPointer() const override { return true; }
    void OnPointerClick(const PointerEventData& data) override;

    static void Register(TypeRegistry& types);

private:
    void ShowGraphic();

    bool isOn_ = true;
};

}  // namespace th
