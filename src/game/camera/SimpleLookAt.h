#pragma once
// Keeps its entity turned toward a target entity, every late update, with world up as the up hint.

#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class SimpleLookAt : public Component {
public:
    // The component's own entity, cached when it is enabled and when the scene starts.
    Ref<Entity> _transf;
    // What to face; none leaves the entity as it is.
    Ref<Entity> lookAtTarget;

    void OnEnable() override;
    void Start() override;
    void LateUpdate() override;

    static void Register(TypeRegistry& types);
};

}  // namespace th
