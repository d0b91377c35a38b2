#include "game/world/TreeExplosion.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Terrain.h"

namespace th {

namespace {

// The felled tree's spin is capped, so that it topples rather than whirls (rad/s).
constexpr float kFelledMaxAngularVelocity = 1;
// A negative modifier moves the force's apparent centre up: the trees are pressed down and out, so they
// fall over instead of flying.
constexpr float kUpwardsModifier = -20;

}  // namespace

void TreeExplosion::Update() {
    if (engine().input().GetButtonDown("Fire1")) Explode();
}

void TreeExplosion::Explode() {
    const Vec3 centre = transform().position();
    if (!Explosion.empty()) scene().Instantiate(Explosion, centre, Quat::Identity());

    Terrain* terrain = Terrain::Active(scene());
    if (!terrain) {
        LogWarning("TreeExplosion on '" + entity().Path() + "': no active terrain, so no tree is felled");
        return;
    }
    const Vec3 size = terrain->size;
    const Vec3 corner = terrain->transform().position();
    const std::vector<TreeInstance>& trees = terrain->treeInstances();
    std::vector<uint32_t> places;
    std::vector<Vec3> felled;
    for (uint32_t i = 0; i < trees.size(); ++i) {
        const TreeInstance& t = trees[i];
        Vec3 foot{t.position.x * size.x + corner.x, t.position.y * size.y + corner.y,
                  t.position.z * size.z + corner.z};
        if (Vec3::Distance(foot, centre) < BlastRange) {
            places.push_back(i);
            felled.push_back(foot);
        }
    }
    // The kept trees replace the list in one change, made in place (a forest's list is large), before any
    // replacement exists: nothing a replacement does when it wakes can disturb the list being written.
    terrain->RemoveTreeInstances(places);
    const float radius = BlastRange * 5 + 20;
    bool warned = false;
    for (const Vec3& foot : felled) {
        if (DeadReplace.empty()) break;
        Entity& tree = scene().Instantiate(DeadReplace, foot, Quat::Identity());
        Rigidbody* rb = tree.GetComponent<Rigidbody>();
        if (!rb) rb = tree.GetComponentInChildren<Rigidbody>();
        if (!rb) {
            if (!warned)
                LogError("TreeExplosion: the DeadReplace template '" + DeadReplace.name +
                         "' has no Rigidbody");
            warned = true;
            continue;
        }
        rb->maxAngularVelocity = kFelledMaxAngularVelocity;
        rb->AddExplosionForce(BlastForce, centre, radius, kUpwardsModifier, ForceMode::Force);
    }
    if (!felled.empty() && DeadReplace.empty())
        LogError("TreeExplosion on '" + entity().Path() + "': no DeadReplace template; " +
                 std::to_string(felled.size()) + " trees felled without a replacement");
}

void TreeExplosion::Register(TypeRegistry& types) {
    types.Register<TreeExplosion>("TreeExplosion")
        .Field("BlastRange", &TreeExplosion::BlastRange)
        .Field("BlastForce", &TreeExplosion::BlastForce)
        .Field("DeadReplace", &TreeExplosion::DeadReplace)
        .Field("Explosion", &TreeExplosion::Explosion)
        .Op("Explode", &TreeExplosion::Explode);
}

}  // namespace th
