/*
 * Hands one TypeRegistry to the Register function of each widget component in turn, so that a
 * single call makes them all known to it. A new widget type needs its own line here as well as its
 * own static Register function.
 */
#include "engine/ui/UiTypes.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputButton.h"
#include "engine/ui/InputField.h"
#include "engine/ui/KeyShortcut.h"
#include "engine/ui/PointerArea.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/StartEvent.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace th {

void RegisterUiTypes(TypeRegistry& types) {
    Canvas::Register(types);
    RectTransform::Register(types);
    Text::Register(types);
    Image::Register(types);
    Button::Register(types);
    KeyShortcut::Register(types);
    Toggle::Register(types);
    Dropdown::Register(types);
    InputField::Register(types);
    PointerArea::Register(types);
    InputButton::Register(types);
    StartEvent::Register(types);
}

}  // namespace th
