/*
 * Keeps a chosen index, its caption and the open state of an option list. Of the ways to change
 * the index, SetValue raises the event, while SetOptions and SetValueWithoutNotify stay silent.
 * Show and Hide also tell the scene's UiEventSystem which dropdown is open, and OptionAt tests the
 * rectangles that OptionScreenRect computes.
 */
#include "engine/ui/Dropdown.h"

#include "engine/core/Scene.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEventSystem.h"

namespace th {

void Dropdown::SetOptions(std::vector<std::string> options) {
    options_ = std::move(options);
    // An empty list leaves the value alone, as there is no range to limit it to; going from five
    // options to three turns 4 into 2.
    if (!options_.empty()) value_ = ClampInt(value_, 0, static_cast<int>(options_.size()) - 1);
    ShowCaption();
}

void Dropdown::SetValue(int32_t value) {
    if (value == value_ || options_.empty()) return;
    value_ = ClampInt(value, 0, static_cast<int>(options_.size()) - 1);
    ShowCaption();
    onValueChanged.Invoke(*this, value_);
}

void Dropdown::SetValueWithoutNotify(int32_t value) {
    // While a scene file is read the options may come after the value; SetOptions limits it then.
    value_ = options_.empty() ? value : ClampInt(value, 0, static_cast<int>(options_.size()) - 1);
    ShowCaption();
}

void Dropdown::ShowCaption() {
    if (Text* t = captionText.Get())
        if (value_ >= 0 && value_ < static_cast<int>(options_.size())) t->text = options_[value_];
}

void Dropdown::Awake() {
    ShowCaption();
}

void Dropdown::Show() {
    if (expanded_ || !isActiveAndEnabled()) return;
    expanded_ = true;
    scene().Service<UiEventSystem>().SetExpandedDropdown(this);
}

void Dropdown::Hide() {
    // A closed dropdown has nothing to withdraw, so OnDisable and Pick can call this in either
    // state.
    if (!expanded_) return;
    expanded_ = false;
    if (auto* events = scene().FindService<UiEventSystem>())
        if (events->expandedDropdown() == this) events->SetExpandedDropdown(nullptr);
}

void Dropdown::Pick(int32_t index) {
    // The onValueChanged bindings run here, while the list still counts as expanded.
    SetValue(index);
    Hide();
}

Rect Dropdown::OptionScreenRect(int index) const {
    auto* rt = entity().GetComponent<RectTransform>();
    if (!rt) return {};
    Rect own = rt->ScreenRect();
    float row = itemHeight > 0 ? itemHeight * rt->scale() : own.height();
    Rect r;
    // Rows stack downwards as y decreases: with the dropdown's lower edge at 200 and rows of 30,
    // option 1 spans 140 to 170.
    r.max = {own.max.x, own.min.y - row * static_cast<float>(index)};
    r.min = {own.min.x, r.max.y - row};
    return r;
}

int Dropdown::OptionAt(Vec2 screenPos) const {
    if (!expanded_) return -1;
    for (int i = 0; i < static_cast<int>(options_.size()); ++i)
        if (OptionScreenRect(i).Contains(screenPos)) return i;
    return -1;
}

void Dropdown::OnPointerClick(const PointerEventData& data) {
    if (data.button == 0 && interactable) Show();
}

void Dropdown::Register(TypeRegistry& types) {
    types.Register<Dropdown>("Dropdown")
        .Field("interactable", &Dropdown::interactable)
        .Field("captionText", &Dropdown::captionText)
        .Field("itemHeight", &Dropdown::itemHeight)
        .Field("onValueChanged", &Dropdown::onValueChanged)
        .Property("options", &Dropdown::options, &Dropdown::SetOptions)
        .Property("value", &Dropdown::value, &Dropdown::SetValueWithoutNotify)
        .Op("SetValue", &Dropdown::SetValue)
        .Op("Show", &Dropdown::Show)
        .Op("Hide", &Dropdown::Hide)
        .Describe([](const Dropdown& d, Json& j) {
            j["value"] = d.value();
            j["expanded"] = d.isExpanded();
        });
}

}  // namespace th
