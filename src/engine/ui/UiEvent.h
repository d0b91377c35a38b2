#pragma once
// Widget events bound to operations in the scene file. A binding names a target entity and what to call
// on it:
//   "onClick": [{"target": "Menu/Canvas/GameManager", "call": "GameManager.JobsButton"},
//               {"target": "Menu/Panel", "call": "SetActive", "arg": false},
//               {"target": "Menu/Canvas/Missions", "call": "MissionPanelKontrol.OpenMission", "arg": 3}]
// "Type.Op" calls a registered operation of the target's first component of that type; "SetActive" shows
// or hides the target entity. With "arg" (an integer, number, true/false or string) the operation taking
// that kind of argument is called with it; without "arg", an event that carries a value (a toggle's state,
// a dropdown's index, a text input's text) passes that value to the operation taking it, or calls the
// operation without argument. Operations are called whether or not their target is active (a button
// often shows the very panel whose component it calls). Bindings are checked when the scene loads, so a typo
// fails the load (and `timberhaul check`) with its place instead of doing nothing at click time.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace th {

struct UiBinding {
    // As written in the file, for messages and dumps.
    std::string call;
    Ref<Entity> target;
    // The target's component that receives the call; none for SetActive.
    Ref<Component> component;
    // Operation name.
    std::string operation;
    // The built-in SetActive on the target entity rather than an operation of a component.
    bool setActive = false;
    // Argument kind of the operation called.
    ArgKind kind = ArgKind::None;
    // True: the event's own value is passed; false: `arg` (already converted to `kind`).
    bool dynamic = false;
    Json arg;
};

class UiEventBase {
public:
    const std::vector<UiBinding>& bindings() const { return bindings_; }
    bool empty() const { return bindings_.empty(); }
    void Clear() { bindings_.clear(); }

    // Runs every binding in order. `value` is the event's value (ignored by bindings with a fixed argument
    // and by events without one). A target destroyed since the load is skipped with a warning.
    void Invoke(const Component& source, const Json& value = nullptr) const;

    // Reads bindings from a scene file; `dynamicKind` is the kind of value the event carries (None for a
    // click). Throws DataError naming the binding.
    static void Read(UiEventBase& out, const Json& j, RefResolver& resolver, ArgKind dynamicKind);
    Json ToJson() const;

private:
    std::vector<UiBinding> bindings_;
};

// `Value` is the kind of value the event carries to its bindings.
template <ArgKind Value>
class UiEvent : public UiEventBase {};

using ClickEvent = UiEvent<ArgKind::None>;
using BoolEvent = UiEvent<ArgKind::Bool>;
using IntEvent = UiEvent<ArgKind::Int>;
using StringEvent = UiEvent<ArgKind::String>;

template <ArgKind Value>
struct FieldTraits<UiEvent<Value>> {
    static std::string Name() { return "bindings"; }
    static Json ToJson(const UiEvent<Value>& e) { return e.ToJson(); }
    static void FromJson(UiEvent<Value>& e, const Json& j, RefResolver& r) {
        UiEventBase::Read(e, j, r, Value);
    }
};

}  // namespace th
