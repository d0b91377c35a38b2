#include "engine/ui/KeyShortcut.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiScript.h"

namespace th {

void KeyShortcut::Update() {
    if (key.empty() || !engine().input().GetKeyDown(key)) return;
    for (const auto& ref : buttons) {
        Entity* e = ref.Get();
        if (!e || !e->activeInHierarchy()) continue;
        const Button* b = e->GetComponent<Button>();
        if (!b || !b->IsClickable()) continue;
        PressButton(*e);
        // One press a key stroke: the button pressed may well show the next one in the list.
        return;
    }
}

void KeyShortcut::Register(TypeRegistry& types) {
    types.Register<KeyShortcut>("KeyShortcut")
        .Field("key", &KeyShortcut::key)
        .Field("buttons", &KeyShortcut::buttons);
}

}  // namespace th
