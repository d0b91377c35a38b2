#include "game/run/Woods.h"

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "game/state/Keys.h"

namespace th {

void Woods::OnTriggerEnter(Collider& other) {
    // Further contacts schedule further calls; the first one to come due ends the log and the rest with it.
    if (other.entity().CompareTag(tags::kZemin)) Invoke("cagır", 5.0f);
}

void Woods::cagır() {
    scene().Destroy(entity());
}

void Woods::Register(TypeRegistry& types) {
    types.Register<Woods>("Woods").LooksUpTag(tags::kZemin).Op("cagır", &Woods::cagır);
}

}  // namespace th
