#pragma once
// Trees drawn by a terrain: kinds (prototypes) and placed instances. Instances have no physics; a felled
// tree is replaced by a physical entity of its own.

#include <string>

#include "engine/core/TypeRegistry.h"

namespace th {

struct TreePrototype {
    // Name of the generated mesh the renderer draws ("tree", "pine", ...).
    std::string mesh = "tree";
    // Optional template of a physical version of this kind.
    TemplateRef prefab;
    // Trunk of a standing tree of this kind for a TerrainTreeCollider: an upright cylinder from the
    // tree's foot, metres at scale 1 (scaled by the instance's width and height scale). A radius of 0
    // leaves trees of this kind without a collider.
    float colliderRadius = 0;
    float colliderHeight = 6;
};

struct TreeInstance {
    // Position normalised to the terrain: each axis 0 to 1 of the terrain's size, from its corner (y is the
    // height of the tree's base as a share of the terrain's full height).
    Vec3 position;
    float widthScale = 1;
    float heightScale = 1;
    // Turn about the vertical axis, degrees.
    float rotation = 0;
    Color color = Color::White();
    Color lightmapColor = Color::White();
    // Index into the terrain's tree prototypes.
    int32_t prototypeIndex = 0;

    bool operator==(const TreeInstance&) const = default;
};

// In scene files: {"mesh": "tree", "prefab": "DeadTree", "colliderRadius": 0.4, "colliderHeight": 6} and
// {"position": [x, y, z], "widthScale", "heightScale", "rotation", "color", "lightmapColor",
// "prototypeIndex"}.
template <>
struct FieldTraits<TreePrototype> {
    static std::string Name() { return "tree prototype"; }
    static Json ToJson(const TreePrototype& p);
    static void FromJson(TreePrototype& p, const Json& j, RefResolver& r);
};
template <>
struct FieldTraits<TreeInstance> {
    static std::string Name() { return "tree instance"; }
    static Json ToJson(const TreeInstance& t);
    static void FromJson(TreeInstance& t, const Json& j, RefResolver& r);
};

}  // namespace th
