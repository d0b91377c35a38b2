#pragma once
// The pointer dispatcher of a scene (a scene service the app installs). Each frame, before Update,
// it takes the pointer events queued on the engine's Input and delivers them:
//
// - Press: to the topmost widget under the pointer that takes it (Component::TakesPointer: buttons,
//   toggles, dropdowns, inputs, pointer areas, images, labels marked as raycast targets; only enabled
//   components of active entities with a RectTransform). When no widget is there, the world picker (if
//   one is installed, e.g. a ray cast from the main lens) names the entity under the pointer instead.
// - Each event goes to the nearest entity, from the one hit upward through its parents, whose components
//   handle that kind of event, and there to each such component that is enabled on an active entity. So
//   a click on a button's icon reaches the button.
// - Release on the entity that took the press (the same click handler under the pointer) is a click,
//   unless the press turned into a drag. The release also goes to OnPointerUp of the pressed entity.
// - A press that moves `dragThreshold` pixels or more becomes a drag: every further move sends
//   OnPointerDrag with the movement since the previous drag event; the release, wherever it happens (off
//   the widget, off every widget), sends OnPointerEndDrag.
// - An open dropdown list lies above everything: a press goes to it (see Dropdown).
// - A press anywhere but on the focused text input ends its edit.
//
// One press at a time: presses of other buttons while one is held are ignored.

#include <functional>

#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/ui/PointerEventData.h"

namespace th {

class Dropdown;
class InputField;

class UiEventSystem : public SceneService {
public:
    // Given a screen point (pixels, origin bottom-left), the world entity under it or nullptr.
    using WorldPicker = std::function<Entity*(Vec2 screenPos)>;

    explicit UiEventSystem(Scene& scene) : scene_(scene) {}

    void BeginFrame() override;
    // Delivers one pointer event at once (BeginFrame does this for the queued ones).
    void Dispatch(const PointerEvent& event);

    void SetWorldPicker(WorldPicker picker) { picker_ = std::move(picker); }
    // The topmost widget under a screen point that takes the pointer, or nullptr.
    Entity* Raycast(Vec2 screenPos) const;

    // Pixels a press must move before it counts as a drag (5 by default).
    float dragThreshold() const { return dragThreshold_; }
    void SetDragThreshold(float pixels) { dragThreshold_ = pixels; }

    bool isPressed() const { return press_.active; }
    bool isDragging() const { return press_.active && press_.dragging; }
    Entity* pressedEntity() const { return press_.pressed.Get(); }

    // Scripted pointer (scenario runner, tests), queued on the engine's Input and delivered in the next
    // frame like a player's. DragOn presses at the centre of `widget` (unless the scripted pointer is
    // already held there) and moves by `delta` pixels without releasing; repeated calls go on with the
    // same press. Throws DataError when the entity has no RectTransform.
    void DragOn(Entity& widget, Vec2 delta);
    // Lifts `button` where the pointer is.
    void Release(int button = 0);

    InputField* focusedInput() const;
    // Focus moves from the previously focused input, which ends its edit.
    void SetFocusedInput(InputField* input);
    Dropdown* expandedDropdown() const;
    // Opening another dropdown closes the one that was open.
    void SetExpandedDropdown(Dropdown* dropdown);

private:
    struct Press {
        bool active = false;
        int button = 0;
        bool onWorld = false;
        bool dragging = false;
        bool clickable = true;
        Vec2 pressPosition;
        Vec2 lastPosition;
        Ref<Entity> pressed;
        Ref<Entity> downTarget;
        Ref<Entity> clickTarget;
        Ref<Entity> dragTarget;
        // A press while a dropdown list was open: the list and the option pressed (-1 outside it).
        bool onDropdown = false;
        Ref<Dropdown> dropdown;
        int option = -1;
    };

    void OnDown(Vec2 pos, int button);
    void OnMove(Vec2 pos);
    void OnUp(Vec2 pos, int button);
    // The widget under the pointer, or else the world entity.
    Entity* Hit(Vec2 pos, bool* onWorld) const;
    PointerEventData MakeData(const Press& p, Vec2 pos, Vec2 delta) const;

    Scene& scene_;
    WorldPicker picker_;
    float dragThreshold_ = 5;
    Press press_;
    Ref<InputField> focused_;
    Ref<Dropdown> expanded_;
    struct {
        bool held = false;
        Vec2 position;
        Ref<Entity> on;
    } scripted_;
};

}  // namespace th
