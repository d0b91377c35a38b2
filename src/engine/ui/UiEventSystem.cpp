/*
 * Turns the frame's pointer events into calls on components. BeginFrame dispatches them in turn: a
 * press finds its targets and stores them in press_, moves may turn it into a drag, and the
 * release uses the stored targets. One press is tracked at a time. An open dropdown captures a new
 * press before widgets are tried, and widgets come before the world picker. DragOn and Release
 * feed the engine input instead of calling handlers themselves.
 */
#include "engine/ui/UiEventSystem.h"

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"

namespace th {

namespace {

bool Handles(const Component& c, unsigned bit) {
    // The callbacks mask belongs to the component's type, so a type without the bit is passed over
    // without a virtual call.
    return c.IsAlive() && c.isActiveAndEnabled() && (c.type().callbacks & bit);
}

// The entity, from `from` upward, whose components handle `bit`.
Entity* HandlerOf(Entity* from, unsigned bit) {
    // Climbing lets a press on a label inside a button reach the button.
    for (Entity* e = from; e; e = e->parent())
        for (const auto& c : e->components())
            if (Handles(*c, bit)) return e;
    return nullptr;
}

void Deliver(Entity* e, unsigned bit, const PointerEventData& data) {
    // Null is normal here: a press may have no handler for a callback, or its target may be gone
    // by the release.
    if (!e || !e->IsAlive()) return;
    // A handler may add or remove components; walk the list as it was.
    std::vector<std::shared_ptr<Component>> comps = e->components();
    for (const auto& c : comps) {
        // Checked again for each component, since a handler that ran just before may have disabled
        // or destroyed it.
        if (!Handles(*c, bit)) continue;
        switch (bit) {
            case kHandlesPointerDown:
                c->OnPointerDown(data);
                break;
            case kHandlesPointerUp:
                c->OnPointerUp(data);
                break;
            case kHandlesPointerClick:
                c->OnPointerClick(data);
                break;
            case kHandlesPointerDrag:
                c->OnPointerDrag(data);
                break;
            case kHandlesPointerEndDrag:
                c->OnPointerEndDrag(data);
                break;
            default:
                break;
        }
    }
}

bool TakesPointerAt(Entity& e, Vec2 pos) {
    bool takes = false;
    for (const auto& c : e.components())
        if (c->IsAlive() && c->isActiveAndEnabled() && c->TakesPointer()) {
            takes = true;
            break;
        }
    if (!takes) return false;
    // A canvas entity covers its canvas's screen rectangle, whatever a RectTransform on it says.
    if (auto* canvas = e.GetComponent<Canvas>()) return canvas->screenRect().Contains(pos);
    auto* rt = e.GetComponent<RectTransform>();
    return rt && rt->Contains(pos);
}

}  // namespace

void UiEventSystem::BeginFrame() {
    for (const PointerEvent& e : scene_.engine().input().TakePointerEvents()) Dispatch(e);
}

void UiEventSystem::Dispatch(const PointerEvent& event) {
    switch (event.kind) {
        case PointerEvent::Kind::Down:
            OnDown(event.position, event.button);
            break;
        case PointerEvent::Kind::Move:
            OnMove(event.position);
            break;
        case PointerEvent::Kind::Up:
            OnUp(event.position, event.button);
            break;
    }
}

Entity* UiEventSystem::Raycast(Vec2 pos) const {
    Entity* top = nullptr;
    for (Canvas* canvas : Canvas::InDrawOrder(scene_))
        canvas->ForEachInDrawOrder([&](Entity& e) {
            // Later hits overwrite earlier ones, so the widget drawn last, on top, wins.
            if (TakesPointerAt(e, pos)) top = &e;
        });
    return top;
}

Entity* UiEventSystem::Hit(Vec2 pos, bool* onWorld) const {
    *onWorld = false;
    // A widget that takes the pointer shields the world behind it, even if it handles no pointer
    // callback.
    if (Entity* w = Raycast(pos)) return w;
    if (!picker_) return nullptr;
    Entity* picked = picker_(pos);
    if (picked && picked->IsAlive() && picked->activeInHierarchy()) {
        *onWorld = true;
        return picked;
    }
    return nullptr;
}

PointerEventData UiEventSystem::MakeData(const Press& p, Vec2 pos, Vec2 delta) const {
    PointerEventData d;
    d.position = pos;
    d.delta = delta;
    d.pressPosition = p.pressPosition;
    d.button = p.button;
    d.pressed = p.pressed;
    d.dragging = p.dragging;
    d.onWorld = p.onWorld;
    return d;
}

void UiEventSystem::OnDown(Vec2 pos, int button) {
    // A second button pressed during a press is ignored; its release is ignored too, by the button
    // check in OnUp.
    if (press_.active) return;
    Press p;
    p.active = true;
    p.button = button;
    p.pressPosition = p.lastPosition = pos;

    if (Dropdown* open = expanded_.Get()) {
        p.onDropdown = true;
        p.dropdown = RefOf(*open);
        // Remembered so that the release can tell whether it ends on the same option.
        p.option = open->OptionAt(pos);
        press_ = p;
        return;
    }

    Entity* hit = Hit(pos, &p.onWorld);
    // Each callback finds its own handler, so a press on a button inside a drag area can click the
    // one and drag the other.
    Entity* down = HandlerOf(hit, kHandlesPointerDown);
    Entity* click = HandlerOf(hit, kHandlesPointerClick);
    Entity* drag = HandlerOf(hit, kHandlesPointerDrag);
    p.downTarget = RefTo(down);
    p.clickTarget = RefTo(click);
    p.dragTarget = RefTo(drag);
    p.pressed = RefTo(down ? down : (click ? click : hit));
    // Stored before any handler runs, so the press is already in place when ending an edit or
    // OnPointerDown calls other code.
    press_ = p;

    // Pressing the focused field again keeps its edit going; a press whose click target is
    // anything else, or nothing, ends it.
    if (InputField* f = focused_.Get())
        if (click != &f->entity()) f->DeactivateInputField();
    if (down) Deliver(down, kHandlesPointerDown, MakeData(press_, pos, {0, 0}));
}

void UiEventSystem::OnMove(Vec2 pos) {
    if (!press_.active || press_.onDropdown) return;
    Entity* drag = press_.dragTarget.Get();
    // Without a drag target the press never becomes a drag, so it can still click however far the
    // pointer wanders.
    if (!drag) return;
    if (!press_.dragging) {
        if ((pos - press_.pressPosition).Magnitude() < dragThreshold_) return;
        press_.dragging = true;
        press_.clickable = false;
    }
    // lastPosition still holds the press point at the first drag event, so the distance covered
    // below the threshold is not lost. With a threshold of 10, a press at x = 100 moving to 106,
    // 112 and 115 delivers 12, then 3.
    Vec2 delta = pos - press_.lastPosition;
    press_.lastPosition = pos;
    Deliver(drag, kHandlesPointerDrag, MakeData(press_, pos, delta));
}

void UiEventSystem::OnUp(Vec2 pos, int button) {
    if (!press_.active || button != press_.button) return;
    // Cleared before the handlers run, so that a handler sees the pointer as released.
    Press p = press_;
    press_ = Press{};
    // Whoever lifted the primary button, a scripted drag cannot go on with this press.
    if (button == 0) scripted_.held = false;

    if (p.onDropdown) {
        Dropdown* d = p.dropdown.Get();
        if (!d) return;
        // The same option at press and release picks it, and both off the options closes the list.
        // A mixed pair, such as pressing option 2 and releasing on option 3, leaves it open.
        int option = d->OptionAt(pos);
        if (option >= 0 && option == p.option)
            d->Pick(option);
        else if (option < 0 && p.option < 0)
            d->Hide();
        return;
    }

    // Built from the copy, as press_ is already reset. Up comes first, then a click or the end of
    // a drag, not both.
    PointerEventData data = MakeData(p, pos, pos - p.lastPosition);
    Deliver(p.downTarget.Get(), kHandlesPointerUp, data);
    if (p.clickable) {
        if (Entity* click = p.clickTarget.Get()) {
            bool onWorld = false;
            Entity* hit = Hit(pos, &onWorld);
            // The hit test is repeated at the release point, so sliding off a button before
            // letting go cancels the click. Comparing handlers, not hit entities, allows a release
            // on another child of the same button.
            if (HandlerOf(hit, kHandlesPointerClick) == click) Deliver(click, kHandlesPointerClick, data);
        }
    }
    if (p.dragging) Deliver(p.dragTarget.Get(), kHandlesPointerEndDrag, data);
}

void UiEventSystem::DragOn(Entity& widget, Vec2 delta) {
    Rect area;
    if (auto* canvas = widget.GetComponent<Canvas>())
        area = canvas->screenRect();
    else if (auto* rt = widget.GetComponent<RectTransform>())
        area = rt->ScreenRect();
    else
        throw DataError("'" + widget.Path() + "' has no RectTransform to drag on");
    Input& input = scene_.engine().input();
    // Repeated calls on one widget continue a single press: from a centre of (400, 300), two
    // deltas of (0, 50) end at (400, 400).
    if (!scripted_.held || scripted_.on.Get() != &widget) {
        // Another widget's drag is released first, because OnDown ignores a press while one is
        // active.
        if (scripted_.held) input.PointerUp(scripted_.position, 0);
        scripted_.position = area.center();
        input.PointerDown(scripted_.position, 0);
        scripted_.held = true;
        scripted_.on = RefTo(&widget);
    }
    scripted_.position += delta;
    input.PointerMove(scripted_.position);
}

void UiEventSystem::Release(int button) {
    Input& input = scene_.engine().input();
    input.PointerUp(input.pointerPosition(), button);
    // The next DragOn then starts a new press at its widget's centre.
    if (button == 0) scripted_.held = false;
}

InputField* UiEventSystem::focusedInput() const {
    return focused_.Get();
}

void UiEventSystem::SetFocusedInput(InputField* input) {
    InputField* old = focused_.Get();
    // Recorded before the old field ends its edit, so its onEndEdit bindings already find the new
    // focus. Focusing the same field again does not end its edit.
    focused_ = input ? RefOf(*input) : Ref<InputField>();
    if (old && old != input) old->DeactivateInputField();
}

Dropdown* UiEventSystem::expandedDropdown() const {
    return expanded_.Get();
}

void UiEventSystem::SetExpandedDropdown(Dropdown* dropdown) {
    Dropdown* old = expanded_.Get();
    // The same order as for focus: the new dropdown is in place before the old one hides, and null
    // just closes the open one.
    expanded_ = dropdown ? RefOf(*dropdown) : Ref<Dropdown>();
    if (old && old != dropdown) old->Hide();
}

}  // namespace th
