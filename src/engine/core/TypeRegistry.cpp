/*
 * Converts JSON values to component fields and back, and looks up registered types, fields and
 * operations. A write through a field's `set` runs CheckFieldBounds first and then the FromJson of
 * the field's type; whatever breaks a rule leaves as a DataError, to which list readers add the
 * entry number. Vectors, rotations and colours read their numbers through ReadFloats and
 * JsonToFloat, so they share one range check. Names of entities and templates are resolved by the
 * caller's RefResolver. Dumps go the other way, through FloatToJson, EnumValueToJson and the
 * Describe functions.
 */
#include "engine/core/TypeRegistry.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/Entity.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"

namespace th {

Json FloatToJson(float f) {
    // JSON has no NaN or infinity, so these are dumped as null, which JsonToFloat refuses to read
    // back.
    if (!std::isfinite(f)) return nullptr;
    char buf[64];
    // The digits must come from the float, not from a double: 0.1f gives "0.1" and is stored as
    // the double 0.1, where a plain widening would dump 0.10000000149011612. to_chars writes no
    // terminator, and strtod needs one.
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    *res.ptr = '\0';
    return Json(std::strtod(buf, nullptr));
}

float JsonToFloat(const Json& j, std::string_view what) {
    if (!j.is_number()) throw DataError("expected " + std::string(what) + ", got " + JsonKindName(j));
    double d = j.get<double>();
    // Checked before the cast, because converting a double beyond float's range is undefined
    // behaviour: 1e39 is refused here.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw DataError("number out of range for a float");
    return static_cast<float>(d);
}

namespace {

// A bound or a value as a designer writes it: whole numbers in full ("1000000"), others in their
// shortest form ("0.1", "1e+20").
std::string ShortNumber(double v) {
    // The 1e15 limit keeps the cast well inside int64_t. Infinity fails it too, so the open side
    // of a one-sided bound is printed as "inf".
    if (std::fabs(v) < 1e15 && v == std::trunc(v)) return std::to_string(static_cast<int64_t>(v));
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// `at` grows with each level of nesting, so a bad number in a list of vectors reads "entry 3:
// entry 1: ...". Values that are neither numbers nor arrays pass without complaint; refusing a
// wrong kind is left to FromJson.
void CheckNumbersWithin(const Json& j, double min, double max, const std::string& at) {
    if (j.is_number()) {
        double v = j.get<double>();
        if (!(v >= min && v <= max))
            throw DataError(at + (j.is_number_float() ? ShortNumber(v) : j.dump()) + " is outside " +
                            ShortNumber(min) + " to " + ShortNumber(max));
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i)
            CheckNumbersWithin(j[i], min, max, at + "entry " + std::to_string(i) + ": ");
    }
}

}  // namespace

void CheckFieldBounds(const Json& j, const FieldBounds& bounds) {
    // Counts the outer list alone, and comes before FromJson allocates a vector of that size.
    if (bounds.maxEntries && j.is_array() && j.size() > bounds.maxEntries)
        throw DataError("has " + std::to_string(j.size()) + " entries, at most " +
                        std::to_string(bounds.maxEntries));
    // With one bound given, the other becomes an infinity, so a single comparison serves both
    // cases.
    if (bounds.min || bounds.max)
        CheckNumbersWithin(j, bounds.min.value_or(-std::numeric_limits<double>::infinity()),
                           bounds.max.value_or(std::numeric_limits<double>::infinity()), "");
}

void FieldTraits<int32_t>::FromJson(int32_t& v, const Json& j, RefResolver&) {
    if (!j.is_number_integer()) throw DataError("expected an integer, got " + JsonKindName(j));
    auto x = JsonIntegerIn(j, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    if (!x) throw DataError("integer out of the 32-bit range: " + j.dump());
    v = static_cast<int32_t>(*x);
}

void FieldTraits<uint32_t>::FromJson(uint32_t& v, const Json& j, RefResolver&) {
    // A bare integer is the whole bit pattern, while a list holds layer numbers: 5 sets bits 0 and
    // 2, but [5] sets bit 5 and gives 32.
    if (j.is_number_integer()) {
        auto x = JsonIntegerIn(j, 0, 0xFFFFFFFFll);
        if (!x) throw DataError("mask out of the 32-bit range: " + j.dump());
        v = static_cast<uint32_t>(*x);
        return;
    }
    if (!j.is_array())
        throw DataError("expected a mask (an integer or a list of layers), got " + JsonKindName(j));
    // Collected apart from `v`, so an unknown layer leaves the old mask in place. An empty list
    // gives 0, and a repeated layer changes nothing.
    uint32_t m = 0;
    for (const Json& e : j) {
        std::optional<int> layer;
        if (e.is_string()) layer = LayerFromName(e.get<std::string>());
        // The 0 to 31 limit keeps the shift below within the 32 bits of the mask.
        if (auto n = JsonIntegerIn(e, 0, 31)) layer = static_cast<int>(*n);
        if (!layer)
            throw DataError("unknown layer in mask: " +
                            (e.is_string() || e.is_number() ? OutsideText(e.dump(), 80) : JsonKindName(e)));
        m |= 1u << *layer;
    }
    v = m;
}

int32_t ReadEnumValue(const Json& j, std::span<const EnumEntry> entries) {
    for (const auto& e : entries) {
        if (j.is_string() && j.get<std::string>() == e.name) return e.value;
        // A range of one value serves as an equality test, with no narrowing of a large number
        // that might then match by accident.
        if (JsonIntegerIn(j, e.value, e.value)) return e.value;
    }
    std::string all;
    for (const auto& e : entries)
        all += std::string(all.empty() ? "" : ", ") + e.name + " (" + std::to_string(e.value) + ")";
    throw DataError("expected one of " + all + ", got " +
                    (j.is_string() || j.is_number_integer() ? OutsideText(j.dump(), 120) : JsonKindName(j)));
}

// A value without an entry is written as its number even when names are asked for. If two entries
// share a value, the first one's name is written.
Json EnumValueToJson(int32_t value, std::span<const EnumEntry> entries, bool byName) {
    if (byName)
        for (const auto& e : entries)
            if (e.value == value) return e.name;
    return value;
}

namespace {
// The caller must have checked that `j` is an array of at least `n` entries.
void ReadFloats(const Json& j, float* out, size_t n, const char* what) {
    for (size_t i = 0; i < n; ++i) out[i] = JsonToFloat(j[i], what);
}
}  // namespace

void FieldTraits<Vec2>::FromJson(Vec2& v, const Json& j, RefResolver&) {
    if (!j.is_array() || j.size() != 2) throw DataError("expected [x, y], got " + JsonKindName(j));
    // Read into a local array first, so that a bad second number does not leave `v` half changed.
    float f[2];
    ReadFloats(j, f, 2, "a number in [x, y]");
    v = {f[0], f[1]};
}

void FieldTraits<Vec3>::FromJson(Vec3& v, const Json& j, RefResolver&) {
    if (!j.is_array() || j.size() != 3) throw DataError("expected [x, y, z], got " + JsonKindName(j));
    float f[3];
    ReadFloats(j, f, 3, "a number in [x, y, z]");
    v = {f[0], f[1], f[2]};
}

void FieldTraits<Quat>::FromJson(Quat& q, const Json& j, RefResolver&) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        throw DataError("expected Euler degrees [x, y, z] or a quaternion [x, y, z, w], got " +
                        JsonKindName(j));
    // The 1 in the last place is overwritten when four numbers are given. With three, the list is
    // taken as Euler angles and f[3] goes unused.
    float f[4] = {0, 0, 0, 1};
    ReadFloats(j, f, j.size(), "a number in a rotation");
    q = j.size() == 3 ? Quat::Euler(f[0], f[1], f[2]) : Quat(f[0], f[1], f[2], f[3]).Normalized();
}

void FieldTraits<Color>::FromJson(Color& c, const Json& j, RefResolver&) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        throw DataError("expected a colour [r, g, b] or [r, g, b, a], got " + JsonKindName(j));
    // Alpha stays 1 when the list has three numbers.
    float f[4] = {0, 0, 0, 1};
    ReadFloats(j, f, j.size(), "a number in a colour");
    c = {f[0], f[1], f[2], f[3]};
}

void FieldTraits<TemplateRef>::FromJson(TemplateRef& t, const Json& j, RefResolver& r) {
    if (j.is_null()) {
        t = {};
        return;
    }
    if (!j.is_string()) throw DataError("expected a template name, got " + JsonKindName(j));
    // Checked before the assignment, so a refused name leaves the reference as it was.
    r.CheckTemplate(j.get<std::string>());
    t.name = j.get<std::string>();
}

// Dumps and input differ in shape: this writes an object with the path and active flag, while
// FromJson accepts a path string or null.
Json FieldTraits<Ref<Entity>>::ToJson(const Ref<Entity>& e) {
    return DescribeEntity(e.Get());
}

void FieldTraits<Ref<Entity>>::FromJson(Ref<Entity>& e, const Json& j, RefResolver& r) {
    if (j.is_null()) {
        e.Reset();
        return;
    }
    if (!j.is_string()) throw DataError("expected an entity path, got " + JsonKindName(j));
    e = RefTo(&r.ResolveEntity(j.get<std::string>()));
}

Json DescribeEntity(const Entity* e) {
    if (!e) return nullptr;
    return Json{{"path", e->Path()}, {"active", e->activeInHierarchy()}};
}

Json DescribeComponent(const Component* c) {
    if (!c) return nullptr;
    Json j = DescribeEntity(&c->entity());
    // The type's hook adds its keys to the same object that already holds "path" and "active".
    if (c->type().describe) c->type().describe(*c, j);
    return j;
}

const char* ArgKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Int:
            return "an integer";
        case ArgKind::Float:
            return "a number";
        case ArgKind::Bool:
            return "true or false";
        case ArgKind::String:
            return "a string";
    }
    return "?";
}

// Each kind returns on success and breaks on a mismatch, so all mismatches share the error at the
// end. For ArgKind::None the argument is dropped, whatever it is.
Json ConvertArg(const OperationInfo& op, const Json& arg) {
    switch (op.arg) {
        case ArgKind::None:
            return nullptr;
        case ArgKind::Int:
            if (auto x = JsonIntegerIn(arg, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()))
                return Json(*x);
            break;
        case ArgKind::Float:
            if (!arg.is_number()) break;
            // A whole number is accepted for a float operation. One too large for a float throws
            // JsonToFloat's own message, which does not name the operation.
            return Json(JsonToFloat(arg, "a number"));
        case ArgKind::Bool:
            if (!arg.is_boolean()) break;
            return arg;
        case ArgKind::String:
            if (!arg.is_string()) break;
            return arg;
    }
    // A number is shown as given: "takes an integer, got 4294967296" says what a kind alone would not.
    throw DataError("operation '" + op.name + "' takes " + ArgKindName(op.arg) + ", got " +
                    (arg.is_number() ? OutsideText(arg.dump(), 40) : JsonKindName(arg)));
}

// The result points into the `fields` vector, so registering another field on this type may
// invalidate it.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const StaticValueInfo* TypeInfo::FindStatic(std::string_view n) const {
    for (const auto& s : statics)
        if (s.name == n) return &s;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view n) const {
    for (const auto& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

// Both name and kind must match; an overload of another kind is not used as a substitute.
const OperationInfo* TypeInfo::FindOperation(std::string_view n, ArgKind arg) const {
    for (const auto& o : operations)
        if (o.name == n && o.arg == arg) return &o;
    return nullptr;
}

// The returned TypeInfo is held by unique_ptr, so its address survives later registrations.
const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index t) const {
    auto it = byCpp_.find(t);
    return it == byCpp_.end() ? nullptr : it->second;
}

void TypeRegistry::ResetAllStatics() const {
    for (const auto& t : types_)
        if (t->resetStatics) t->resetStatics();
}

}  // namespace th
