#pragma once
// What a player does to widgets, for scripts and tests that act without a pointer position.

#include <string>

namespace th {

class Entity;

// Clicks the Button (or flips the Toggle, or taps the InputButton) on `widget`, as a player would: nothing
// happens unless it is interactable and enabled on an active entity, and not while the game's input is
// blocked. Returns whether it was clicked. Throws DataError when the entity has none of them.
bool PressButton(Entity& widget);

// Types `text` into the InputField on `target`, or into the input whose placeholder or text label is
// `target`, as a player would: focus, the whole text replaced (cut at the limit), the edit ended; text,
// label and placeholder follow and onValueChanged / onEndEdit fire. Nothing happens unless the input is
// interactable and enabled on an active entity, and not while the game's input is blocked. Returns
// whether it was typed into. Throws DataError when no input belongs to the entity.
bool TypeInto(Entity& target, const std::string& text);

}  // namespace th
