#pragma once
// The scene's 2D physics world (Box2D): a scene service, reached with scene.Service<PhysicsWorld2D>() and
// stepped in the engine's fixed steps. Gravity (0, -9.81). Triggers are sensors: they push nothing; the
// 2D world reports no events.

#include <memory>
#include <vector>

#include "engine/core/Scene.h"

class b2World;
class b2Body;

namespace th {

class Rigidbody2D;
class Collider2D;

class PhysicsWorld2D : public SceneService {
public:
    explicit PhysicsWorld2D(Scene& scene);
    ~PhysicsWorld2D() override;

    void FixedStep(float dt) override;
    void OnComponentDestroyed(Component& c) override;

    // Builds pending bodies and pushes moved transforms.
    void Sync();
    void AddBody(Rigidbody2D& rb);
    void RemoveBody(Rigidbody2D& rb);
    void AddCollider(Collider2D& c);
    void RemoveCollider(Collider2D& c);
    b2Body* BodyOf(Rigidbody2D& rb);

private:
    void Rebuild();
    void BuildBody(Rigidbody2D& rb);
    void BuildStatic(Collider2D& c);
    void DestroyBody(b2Body*& b);
    Rigidbody2D* FindOwner(const Collider2D& c) const;

    std::unique_ptr<b2World> world_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    bool dirty_ = true;
};

}  // namespace th
