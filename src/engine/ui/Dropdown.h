#pragma once
// A choice among a list of options. SetValue with the value it already has does nothing; any other value
// is limited to the options (0 to count − 1) and raises `onValueChanged` with the new index (bindings
// without "arg" receive it). A click opens the option list; while it is open it lies above every other
// widget: a click on an option picks it and closes the list, a click anywhere else only closes it. The
// list is laid out below the dropdown, one row of `itemHeight` reference pixels per option (0: the
// dropdown's own height), so the renderer and the pointer agree on where each option is.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiEvent.h"

namespace th {

class Text;
class TypeRegistry;

class Dropdown : public Component {
public:
    bool interactable = true;
    // Shows the chosen option's text.
    Ref<Text> captionText;
    float itemHeight = 0;
    IntEvent onValueChanged;

    const std::vector<std::string>& options() const { return options_; }
    // The value is brought within the new options without an event.
    void SetOptions(std::vector<std::string> options);
    int32_t value() const { return value_; }
    void SetValue(int32_t value);
    // For restoring a saved choice: limited to the options, no event.
    void SetValueWithoutNotify(int32_t value);

    bool isExpanded() const { return expanded_; }
    void Show();
    void Hide();
    // Chooses option `index` as a player would from the open list, then closes it.
    void Pick(int32_t index);
    Rect OptionScreenRect(int index) const;
    // The option under a screen point of the open list, or -1.
    int OptionAt(Vec2 screenPos) const;

    void Awake() override;
    void OnDisable() override { Hide(); }
    bool TakesPointer() const override { return true; }
    void OnPointerClick(const PointerEventData& data) override;

    static void Register(TypeRegistry& types);

private:
    void ShowCaption();

    std::vector<std::string> options_;
    int32_t value_ = 0;
    bool expanded_ = false;
};

}  // namespace th
