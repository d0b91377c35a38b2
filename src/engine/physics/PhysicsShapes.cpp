#include "engine/physics/PhysicsShapes.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "engine/physics/PhysicsInternals.h"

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

std::unique_ptr<btCollisionShape> Capsule(const ColliderShape& s) {
    switch (s.axis) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(s.radius, s.length);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(s.radius, s.length);
        default:
            return std::make_unique<btCapsuleShape>(s.radius, s.length);
    }
}

std::unique_ptr<btCollisionShape> Cylinder(const ColliderShape& s) {
    float h = s.length * 0.5f;
    switch (s.axis) {
        case 0:
            return std::make_unique<btCylinderShapeX>(btVector3(h, s.radius, s.radius));
        case 2:
            return std::make_unique<btCylinderShapeZ>(btVector3(s.radius, s.radius, h));
        default:
            return std::make_unique<btCylinderShape>(btVector3(s.radius, h, s.radius));
    }
}

std::unique_ptr<btCollisionShape> Hull(const ColliderShape& s) {
    auto hull = std::make_unique<btConvexHullShape>();
    for (const Vec3& p : s.points) hull->addPoint(ToBt(p), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    return hull;
}

std::unique_ptr<btCollisionShape> Heightfield(ColliderShape& s) {
    auto shape = std::make_unique<OwnedHeightfield>(std::move(s.heights), s.resolution, s.maxHeight);
    shape->setLocalScaling(btVector3(s.cellSize.x, 1.0f, s.cellSize.z));
    // Resting bodies settle a few millimetres into what carries them (a heap of logs presses its lowest
    // logs in by up to 7 mm). The ground collides 5 mm above the heights it is drawn and sampled at, so
    // what lies on it never shows sunk into it; wheels and casts meet the heights themselves.
    shape->setMargin(0.005f);
    shape->buildAccelerator();
    return shape;
}

// A compound does not own its children; this one does.
class OwnedCompound : public btCompoundShape {
public:
    OwnedCompound() : btCompoundShape(true, 0) {}
    void Add(const btTransform& at, std::unique_ptr<btCollisionShape> s) {
        addChildShape(at, s.get());
        owned_.push_back(std::move(s));
    }

private:
    std::vector<std::unique_ptr<btCollisionShape>> owned_;
};

}  // namespace

std::unique_ptr<btCollisionShape> BuildShape(ColliderShape&& s) {
    std::unique_ptr<btCollisionShape> shape;
    switch (s.kind) {
        case ColliderShape::Kind::None:
            return nullptr;
        case ColliderShape::Kind::Box:
            shape = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
            break;
        case ColliderShape::Kind::Sphere:
            shape = std::make_unique<btSphereShape>(s.radius);
            break;
        case ColliderShape::Kind::Capsule:
            shape = Capsule(s);
            break;
        case ColliderShape::Kind::Cylinder:
            shape = Cylinder(s);
            break;
        case ColliderShape::Kind::ConvexHull:
            shape = Hull(s);
            break;
        case ColliderShape::Kind::Heightfield:
            if (s.resolution < 2 || s.heights.size() != size_t(s.resolution) * size_t(s.resolution))
                return nullptr;
            shape = Heightfield(s);
            break;
        case ColliderShape::Kind::Compound: {
            auto compound = std::make_unique<OwnedCompound>();
            for (size_t i = 0; i < s.parts.size() && i < s.partOffsets.size(); ++i)
                if (auto part = BuildShape(std::move(s.parts[i])))
                    compound->Add(btTransform(btQuaternion::getIdentity(), ToBt(s.partOffsets[i])),
                                  std::move(part));
            if (compound->getNumChildShapes() == 0) return nullptr;
            compound->recalculateLocalAabb();
            shape = std::move(compound);
            break;
        }
    }
    if (shape && s.margin >= 0) shape->setMargin(s.margin);
    return shape;
}

}  // namespace th
