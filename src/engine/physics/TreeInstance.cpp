/*
 * Converts tree prototypes and tree instances to and from JSON. Reading is strict about unknown
 * keys and lenient about absent ones, which keep the struct's defaults. Each reader fills a local
 * value, checks it and assigns it last, so an error thrown on the way leaves the caller's value as
 * it was.
 */
#include "engine/physics/TreeInstance.h"

#include <set>

namespace th {

namespace {

// Refusing unknown keys turns a misspelt key into an error instead of a silent default. A key
// added to a ToJson must also join the set its FromJson passes here, or written data cannot be
// read back.
void RequireObject(const Json& j, const std::set<std::string>& keys, const char* what) {
    if (!j.is_object())
        throw DataError(std::string("expected a ") + what + " object, got " + JsonKindName(j));
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!keys.count(it.key())) throw DataError(std::string(what) + ": unknown key \"" + it.key() + "\"");
}

template <class T>
void ReadKey(const Json& j, const char* key, T& out, RefResolver& r) {
    // An absent key leaves `out` at the default its struct gave it.
    if (!j.contains(key)) return;
    try {
        FieldTraits<T>::FromJson(out, j[key], r);
    } catch (const DataError& e) {
        // Puts the key in front of the inner message, so that the error tells which field was bad.
        throw DataError(std::string("\"") + key + "\": " + e.what());
    }
}

}  // namespace

Json FieldTraits<TreePrototype>::ToJson(const TreePrototype& p) {
    return Json{{"mesh", p.mesh},
                {"prefab", FieldTraits<TemplateRef>::ToJson(p.prefab)},
                {"colliderRadius", FloatToJson(p.colliderRadius)},
                {"colliderHeight", FloatToJson(p.colliderHeight)}};
}

void FieldTraits<TreePrototype>::FromJson(TreePrototype& p, const Json& j, RefResolver& r) {
    RequireObject(j, {"mesh", "prefab", "colliderRadius", "colliderHeight"}, "tree prototype");
    TreePrototype out;
    ReadKey(j, "mesh", out.mesh, r);
    ReadKey(j, "prefab", out.prefab, r);
    ReadKey(j, "colliderRadius", out.colliderRadius, r);
    ReadKey(j, "colliderHeight", out.colliderHeight, r);
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well. 0
    // is allowed and means no collider.
    if (!(out.colliderRadius >= 0 && out.colliderRadius <= 50))
        throw DataError("\"colliderRadius\" must lie between 0 and 50 metres");
    if (!(out.colliderHeight > 0 && out.colliderHeight <= 200))
        throw DataError("\"colliderHeight\" must lie above 0 and at most 200 metres");
    p = std::move(out);
}

Json FieldTraits<TreeInstance>::ToJson(const TreeInstance& t) {
    return Json{{"position", FieldTraits<Vec3>::ToJson(t.position)},
                {"widthScale", FloatToJson(t.widthScale)},
                {"heightScale", FloatToJson(t.heightScale)},
                {"rotation", FloatToJson(t.rotation)},
                {"color", FieldTraits<Color>::ToJson(t.color)},
                {"lightmapColor", FieldTraits<Color>::ToJson(t.lightmapColor)},
                {"prototypeIndex", t.prototypeIndex}};
}

void FieldTraits<TreeInstance>::FromJson(TreeInstance& t, const Json& j, RefResolver& r) {
    RequireObject(
        j, {"position", "widthScale", "heightScale", "rotation", "color", "lightmapColor", "prototypeIndex"},
        "tree instance");
    TreeInstance out;
    ReadKey(j, "position", out.position, r);
    ReadKey(j, "widthScale", out.widthScale, r);
    ReadKey(j, "heightScale", out.heightScale, r);
    ReadKey(j, "rotation", out.rotation, r);
    ReadKey(j, "color", out.color, r);
    ReadKey(j, "lightmapColor", out.lightmapColor, r);
    ReadKey(j, "prototypeIndex", out.prototypeIndex, r);
    // Only the lower bound can be checked here, since an instance does not know its terrain's
    // prototype list. TerrainTreeCollider skips indices beyond that list.
    if (out.prototypeIndex < 0) throw DataError("\"prototypeIndex\" must not be negative");
    t = out;
}

}  // namespace th
