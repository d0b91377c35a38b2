#pragma once
// Blasts the terrain's trees down around its own entity. Terrain trees are drawn as instances without
// physics; when "Fire1" goes down, every tree whose foot lies within BlastRange of the entity (a sphere,
// height included) leaves the terrain's list and a physical copy of DeadReplace takes its place, thrown by
// an explosion force; an Explosion effect appears at the blast centre. Other trees stay as they were.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class TreeExplosion : public Component {
public:
    // Metres: trees whose foot lies closer than this to the blast centre are felled.
    float BlastRange = 30;
    // Strength of the explosion force on each felled tree (the physics layer's explosion model).
    float BlastForce = 30000;
    // The physical tree put in place of a felled one; it must carry a Rigidbody.
    TemplateRef DeadReplace;
    // The visual effect created at the blast centre.
    TemplateRef Explosion;

    void Update() override;
    // One blast from the entity's position. Without an active terrain only the effect is created (and a
    // warning logged).
    void Explode();

    static void Register(TypeRegistry& types);
};

}  // namespace th
