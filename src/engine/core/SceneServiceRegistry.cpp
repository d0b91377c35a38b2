/*
 * Turns the recorded factories into one scene's own service instances, each paired with its type.
 */
#include "engine/core/SceneServiceRegistry.h"

namespace th {

SceneServiceRegistry::Instances SceneServiceRegistry::CreateFor(Scene& scene) const {
    Instances out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.emplace_back(e.type, e.make(scene));
    return out;
}

}  // namespace th
