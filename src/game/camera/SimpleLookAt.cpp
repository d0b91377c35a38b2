/*
 * Caches the owning entity on enable and again on start, then re-aims it at lookAtTarget in each
 * late update. A frame in which either reference yields null leaves the rotation untouched.
 */
#include "game/camera/SimpleLookAt.h"

#include "engine/core/TypeRegistry.h"

namespace th {

void SimpleLookAt::OnEnable() {
    _transf = RefTo(&entity());
}

void SimpleLookAt::Start() {
    _transf = RefTo(&entity());
}

void SimpleLookAt::LateUpdate() {
    Entity* target = lookAtTarget.Get();
    Entity* self = _transf.Get();
    if (!target || !self) return;
    self->transform().LookAt(target->transform().position(), Vec3::Up());
}

void SimpleLookAt::Register(TypeRegistry& types) {
    types.Register<SimpleLookAt>("SimpleLookAt")
        .State("_transf", &SimpleLookAt::_transf)
        .Field("lookAtTarget", &SimpleLookAt::lookAtTarget);
}

}  // namespace th
