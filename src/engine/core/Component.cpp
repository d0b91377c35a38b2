/*
 * Gives behaviours short ways to reach what surrounds them: calls go through the owning entity to
 * its scene, and from there to the scheduler or the engine's log. entity_ starts null, so a
 * constructor cannot use them.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/core/Scene.h"

namespace th {

Transform& Component::transform() const {
    return entity_->transform();
}
Scene& Component::scene() const {
    return entity_->scene();
}
Engine& Component::engine() const {
    return entity_->scene().engine();
}
const std::string& Component::TypeName() const {
    return type_->name;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is stored first because RefreshActiveAndEnabled works out the combined state from
    // it.
    scene().UpdateActiveState(*this);
}

void Component::RefreshActiveAndEnabled() {
    activeAndEnabled_ = alive_ && enabled_ && entity_->activeInHierarchy();
}

void Component::Invoke(std::string_view operation, float seconds) {
    // The name is copied into a string, so the caller's view need not outlive the delay.
    scene().scheduler().Invoke(*this, std::string(operation), seconds);
}

void Component::CancelInvoke() {
    scene().scheduler().CancelInvokes(*this);
}

void Component::StartRoutine(Routine routine) {
    scene().scheduler().Start(*this, std::move(routine));
}

void Component::StopAllRoutines() {
    scene().scheduler().StopRoutines(*this);
}

void Component::LogInfo(std::string_view text) const {
    engine().log().Info(text);
}
void Component::LogWarning(std::string_view text) const {
    engine().log().Warning(text);
}
void Component::LogError(std::string_view text) const {
    engine().log().Error(text);
}

}  // namespace th
