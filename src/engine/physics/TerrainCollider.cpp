#include "engine/physics/TerrainCollider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "engine/physics/PhysicsInternals.h"
#include "engine/physics/Terrain.h"

namespace th {

namespace {

struct HeightData {
    std::vector<float> metres;
};

// The heightfield keeps a pointer to its samples; this shape owns them, so it never outlives them.
class OwnedHeightfield : private HeightData, public btHeightfieldTerrainShape {
public:
    OwnedHeightfield(std::vector<float> h, int res, float maxHeight)
        : HeightData{std::move(h)},
          btHeightfieldTerrainShape(res, res, metres.data(), 0.0f, maxHeight, 1, false) {}
};

}  // namespace

std::unique_ptr<btCollisionShape> TerrainCollider::CreateShape(const Vec3&) const {
    const Terrain* t = entity().GetComponent<Terrain>();
    if (!t) {
        if (!warned_)
            LogError("TerrainCollider on '" + entity().Path() + "' needs a Terrain on the same entity");
        warned_ = true;
        return nullptr;
    }
    int res = t->resolution();
    const std::vector<float>& h = t->heights();
    float top = std::max(t->size.y, 1e-3f);
    std::vector<float> metres(h.size());
    for (size_t i = 0; i < h.size(); ++i) metres[i] = h[i] * top;
    auto shape = std::make_unique<OwnedHeightfield>(std::move(metres), res, top);
    shape->setLocalScaling(btVector3(t->size.x / float(res - 1), 1.0f, t->size.z / float(res - 1)));
    shape->buildAccelerator();
    return shape;
}

Vec3 TerrainCollider::ShapeOffset(const Vec3&) const {
    const Terrain* t = entity().GetComponent<Terrain>();
    if (!t) return {};
    return t->size * 0.5f;
}

void TerrainCollider::Register(TypeRegistry& types) {
    auto b = types.Register<TerrainCollider>("TerrainCollider");
    RegisterCommon(b);
}

}  // namespace th
