/*
 * Keeps the switch's state and its graphic in step. Both setters store the state and then update
 * the graphic; a primary click goes through the one that also raises the event.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/PointerEventData.h"

namespace th {

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    ShowGraphic();
    // Raised last, so bindings already find the new state and graphic.
    onValueChanged.Invoke(*this, isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (Entity* g = graphic.Get()) g->SetActive(isOn_);
}

void Toggle::OnPointerClick(const PointerEventData& data) {
    if (data.button == 0 && interactable) SetIsOn(!isOn_);
}

void Toggle::Register(TypeRegistry& types) {
    // Loading isOn uses the silent setter, while the SetIsOn operation notifies.
    types.Register<Toggle>("Toggle")
        .Field("interactable", &Toggle::interactable)
        .Field("graphic", &Toggle::graphic)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Property("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify)
        .Op("SetIsOn", &Toggle::SetIsOn)
        .Describe([](const Toggle& t, Json& j) {
            j["isOn"] = t.isOn();
            j["interactable"] = t.interactable;
        });
}

}  // namespace th
