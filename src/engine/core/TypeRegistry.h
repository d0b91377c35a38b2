#pragma once
// The type registry: every component type registers its name, its fields (scene settings and internal
// state, with the constructor's defaults), its process-wide values and the operations that controls,
// delayed calls and scripts may call. Scene files, templates, UI bindings and the scenario runner all go
// through it, so that a designer's typo is reported with its place instead of crashing the game.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace th {

class Entity;

// Names a template file (assets/templates/<name>.json). Copies are made with Scene::Instantiate.
struct TemplateRef {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const TemplateRef&) const = default;
};

// Resolves references while fields are set from data.
class RefResolver {
public:
    virtual ~RefResolver() = default;
    // The entity at `path` (from the file's root), or a DataError naming the path.
    virtual Entity& ResolveEntity(const std::string& path) = 0;
    // Throws DataError when no template of that name exists.
    virtual void CheckTemplate(const std::string& name) = 0;
};

// Floats go to JSON through their shortest decimal form, so dumps read 124.98333 rather than the
// double expansion of the float.
Json FloatToJson(float f);
float JsonToFloat(const Json& j, std::string_view what);

// JSON describing a reference: {"path", "active"} plus whatever the target's type describes.
Json DescribeEntity(const Entity* e);
Json DescribeComponent(const Component* c);

// The bounds a field states at its registration (TypeBuilder::Within, MaxEntries). A value outside them
// is refused by `set` like a value of the wrong kind, so a designer's typo (two billion hills) is
// reported at load with the file, entity, component and field instead of taking the machine's memory.
struct FieldBounds {
    // Every number of the value (the value itself, each component of a vector, each entry of a list)
    // lies in [min, max].
    std::optional<double> min, max;
    // A list has at most this many entries; 0: no bound beyond the file's size.
    size_t maxEntries = 0;
};

// Throws DataError when `j` breaks `bounds` ("entry 3: -1 is outside 0 to 500", "has 5000 entries, at
// most 256").
void CheckFieldBounds(const Json& j, const FieldBounds& bounds);

struct FieldInfo {
    std::string name;
    std::string typeName;
    bool sceneSettable = true;
    // Shared with `set`, which checks them before it reads a value.
    std::shared_ptr<FieldBounds> bounds = std::make_shared<FieldBounds>();
    std::function<Json(const Component&)> get;
    std::function<void(Component&, const Json&, RefResolver&)> set;
};

struct StaticValueInfo {
    std::string name;
    std::string typeName;
    std::function<Json()> get;
    std::function<void(const Json&)> set;
};

enum class ArgKind { None, Int, Float, Bool, String };
const char* ArgKindName(ArgKind k);

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    // `arg` is ignored for ArgKind::None; otherwise it must already be of the right kind (see ConvertArg).
    std::function<void(Component&, const Json& arg)> call;
};
// Checks and converts an argument for `op`; throws DataError naming the expected kind.
Json ConvertArg(const OperationInfo& op, const Json& arg);

struct TypeInfo {
    std::string name;
    std::type_index cppType = typeid(void);
    std::function<std::shared_ptr<Component>()> create;
    unsigned callbacks = 0;
    std::vector<FieldInfo> fields;
    std::vector<StaticValueInfo> statics;
    std::vector<OperationInfo> operations;
    // Extra keys for dumps of a reference to a component of this type (a label's text and colour...).
    std::function<void(const Component&, Json&)> describe;
    // Resets the process-wide values to their initial values (tests, fresh runs).
    std::function<void()> resetStatics;
    // Scene rules that `check` reports (a scene breaking them still loads): a type that works only as the
    // scene's one instance (looked up as such, or doubling an effect when there are two), and the tags a
    // component of this type looks entities up by.
    bool singleInScene = false;
    std::vector<std::string> lookedUpTags;
    // A bound over several fields of one component (the work a terrain's heights take), checked once a
    // scene file or template has set them all: what is wrong, or "" (TypeBuilder::ContentRule).
    std::function<std::string(const Component&)> contentRule;

    const FieldInfo* FindField(std::string_view n) const;
    const StaticValueInfo* FindStatic(std::string_view n) const;
    // With several overloads of one name, the first registered wins unless `arg` picks another.
    const OperationInfo* FindOperation(std::string_view n) const;
    const OperationInfo* FindOperation(std::string_view n, ArgKind arg) const;
};

template <class T>
struct FieldTraits;

template <class T>
class TypeBuilder;

class TypeRegistry {
public:
    template <class T>
    TypeBuilder<T> Register(std::string name);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index t) const;
    template <class T>
    const TypeInfo& Get() const {
        const TypeInfo* t = Find(std::type_index(typeid(T)));
        if (!t) throw std::logic_error(std::string("component type not registered: ") + typeid(T).name());
        return *t;
    }
    const std::vector<std::unique_ptr<TypeInfo>>& All() const { return types_; }
    void ResetAllStatics() const;

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byCpp_;
};

// ---- field traits: how each field type reads from and writes to JSON ----

template <>
struct FieldTraits<bool> {
    static std::string Name() { return "bool"; }
    static Json ToJson(const bool& v) { return v; }
    static void FromJson(bool& v, const Json& j, RefResolver&) {
        if (!j.is_boolean()) throw DataError("expected true or false, got " + JsonKindName(j));
        v = j.get<bool>();
    }
};
template <>
struct FieldTraits<int32_t> {
    static std::string Name() { return "int"; }
    static Json ToJson(const int32_t& v) { return v; }
    static void FromJson(int32_t& v, const Json& j, RefResolver&);
};
// 32-bit masks (layer masks): an unsigned integer, or a list of layer names or numbers.
template <>
struct FieldTraits<uint32_t> {
    static std::string Name() { return "mask"; }
    static Json ToJson(const uint32_t& v) { return v; }
    static void FromJson(uint32_t& v, const Json& j, RefResolver&);
};
template <>
struct FieldTraits<float> {
    static std::string Name() { return "float"; }
    static Json ToJson(const float& v) { return FloatToJson(v); }
    static void FromJson(float& v, const Json& j, RefResolver&) { v = JsonToFloat(j, "a number"); }
};
template <>
struct FieldTraits<std::string> {
    static std::string Name() { return "string"; }
    static Json ToJson(const std::string& v) { return v; }
    static void FromJson(std::string& v, const Json& j, RefResolver&) {
        if (!j.is_string()) throw DataError("expected a string, got " + JsonKindName(j));
        v = j.get<std::string>();
    }
};
template <>
struct FieldTraits<Vec2> {
    static std::string Name() { return "vector2"; }
    static Json ToJson(const Vec2& v) { return Json::array({FloatToJson(v.x), FloatToJson(v.y)}); }
    static void FromJson(Vec2& v, const Json& j, RefResolver&);
};
template <>
struct FieldTraits<Vec3> {
    static std::string Name() { return "vector"; }
    static Json ToJson(const Vec3& v) {
        return Json::array({FloatToJson(v.x), FloatToJson(v.y), FloatToJson(v.z)});
    }
    static void FromJson(Vec3& v, const Json& j, RefResolver&);
};
template <>
struct FieldTraits<Quat> {
    static std::string Name() { return "rotation"; }
    static Json ToJson(const Quat& q) {
        return Json::array({FloatToJson(q.x), FloatToJson(q.y), FloatToJson(q.z), FloatToJson(q.w)});
    }
    // [x, y, z] Euler degrees or [x, y, z, w].
    static void FromJson(Quat& q, const Json& j, RefResolver&);
};
template <>
struct FieldTraits<Color> {
    static std::string Name() { return "colour"; }
    static Json ToJson(const Color& c) {
        return Json::array({FloatToJson(c.r), FloatToJson(c.g), FloatToJson(c.b), FloatToJson(c.a)});
    }
    static void FromJson(Color& c, const Json& j, RefResolver&);
};
template <>
struct FieldTraits<TemplateRef> {
    static std::string Name() { return "template"; }
    static Json ToJson(const TemplateRef& t) { return t.name.empty() ? Json(nullptr) : Json(t.name); }
    static void FromJson(TemplateRef& t, const Json& j, RefResolver& r);
};
template <>
struct FieldTraits<Ref<Entity>> {
    static std::string Name() { return "entity"; }
    static Json ToJson(const Ref<Entity>& e);
    static void FromJson(Ref<Entity>& e, const Json& j, RefResolver& r);
};

// Reference to a component: the data names the entity; the first component of that type on it is taken.
template <class C>
requires std::is_base_of_v<Component, C>
struct FieldTraits<Ref<C>> {
    static std::string Name() { return std::string("component reference"); }
    static Json ToJson(const Ref<C>& c) { return DescribeComponent(c.Get()); }
    static void FromJson(Ref<C>& c, const Json& j, RefResolver& r);
};

// Enumerations register their names and values: every enum used as a field specializes EnumNames next to
// its declaration,
//
//     template <>
//     struct EnumNames<LightType> {
//         static constexpr EnumEntry kEntries[] = {EnumEntry::Of("Directional", LightType::Directional),
//         ...}; static constexpr bool kDumpedByName = false;  // dumps write the number
//     };
//
// and a field of a type without one does not compile. Scene files and scripts write the name or the
// number; anything else (a number that names no value, `"cameraMode": 42`) is refused with the list of
// names, so `check` catches it instead of leaving a component in a state no code handles.
struct EnumEntry {
    const char* name;
    int32_t value;
    template <class E>
    static constexpr EnumEntry Of(const char* name, E value) {
        return {name, static_cast<int32_t>(value)};
    }
};
template <class E>
struct EnumNames;

// The value `j` names among `entries` (by name or by number); throws DataError listing them.
int32_t ReadEnumValue(const Json& j, std::span<const EnumEntry> entries);
Json EnumValueToJson(int32_t value, std::span<const EnumEntry> entries, bool byName);
// The registered name of `value`; "" when it has none.
template <class E>
const char* EnumName(E value) {
    for (const auto& e : EnumNames<E>::kEntries)
        if (e.value == static_cast<int32_t>(value)) return e.name;
    return "";
}

template <class E>
requires std::is_enum_v<E>
struct FieldTraits<E> {
    static std::string Name() { return "enum"; }
    static Json ToJson(const E& v) {
        return EnumValueToJson(static_cast<int32_t>(v), EnumNames<E>::kEntries, EnumNames<E>::kDumpedByName);
    }
    static void FromJson(E& v, const Json& j, RefResolver&) {
        v = static_cast<E>(ReadEnumValue(j, EnumNames<E>::kEntries));
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static std::string Name() { return "list of " + FieldTraits<T>::Name(); }
    static Json ToJson(const std::vector<T>& v) {
        Json a = Json::array();
        for (const auto& x : v) a.push_back(FieldTraits<T>::ToJson(x));
        return a;
    }
    static void FromJson(std::vector<T>& v, const Json& j, RefResolver& r) {
        if (!j.is_array()) throw DataError("expected a list, got " + JsonKindName(j));
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                FieldTraits<T>::FromJson(out[i], j[i], r);
            } catch (const DataError& e) {
                throw DataError("entry " + std::to_string(i) + ": " + e.what());
            }
        }
        v = std::move(out);
    }
};

// ---- the builder used by each type's static Register function ----

template <class T>
constexpr unsigned CallbackMaskOf() {
    unsigned m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kCallsUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kCallsLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kCallsFixedUpdate;
    using PointerFn = void (Component::*)(const PointerEventData&);
    if constexpr (!std::is_same_v<decltype(&T::OnPointerDown), PointerFn>) m |= kHandlesPointerDown;
    if constexpr (!std::is_same_v<decltype(&T::OnPointerUp), PointerFn>) m |= kHandlesPointerUp;
    if constexpr (!std::is_same_v<decltype(&T::OnPointerClick), PointerFn>) m |= kHandlesPointerClick;
    if constexpr (!std::is_same_v<decltype(&T::OnPointerDrag), PointerFn>) m |= kHandlesPointerDrag;
    if constexpr (!std::is_same_v<decltype(&T::OnPointerEndDrag), PointerFn>) m |= kHandlesPointerEndDrag;
    return m;
}

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // A public setting: scene files may set it.
    template <class F>
    TypeBuilder& Field(std::string name, F T::*member) {
        AddField(std::move(name), member, true);
        return *this;
    }
    // Internal state: dumped and settable by scripts, not by scene files.
    template <class F>
    TypeBuilder& State(std::string name, F T::*member) {
        AddField(std::move(name), member, false);
        return *this;
    }
    // The same for a member of a data base of T (a field table shared by two components).
    template <class F, class B>
    requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>) TypeBuilder& Field(std::string name,
                                                                                  F B::*member) {
        AddField(std::move(name), static_cast<F T::*>(member), true);
        return *this;
    }
    template <class F, class B>
    requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>) TypeBuilder& State(std::string name,
                                                                                  F B::*member) {
        AddField(std::move(name), static_cast<F T::*>(member), false);
        return *this;
    }
    // A public setting kept behind a getter and a setter, so that every write (scene file, script) goes
    // through the setter's rule (a fill amount clamped to 0..1, a placeholder kept in step...).
    template <class G, class S>
    TypeBuilder& Property(std::string name, G getter, S setter) {
        using F = std::decay_t<std::invoke_result_t<G, const T&>>;
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldTraits<F>::Name();
        f.sceneSettable = true;
        f.get = [getter](const Component& c) {
            return FieldTraits<F>::ToJson(std::invoke(getter, static_cast<const T&>(c)));
        };
        f.set = [setter, bounds = f.bounds](Component& c, const Json& j, RefResolver& r) {
            CheckFieldBounds(j, *bounds);
            F value{};
            FieldTraits<F>::FromJson(value, j, r);
            std::invoke(setter, static_cast<T&>(c), std::move(value));
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // A process-wide value (a static member) with its initial value for resets.
    template <class F>
    TypeBuilder& Static(std::string name, F* value) {
        F initial = InitialValue(value);
        StaticValueInfo s;
        s.name = std::move(name);
        s.typeName = FieldTraits<F>::Name();
        s.get = [value] { return FieldTraits<F>::ToJson(*value); };
        s.set = [value](const Json& j) {
            struct NoRefs : RefResolver {
                Entity& ResolveEntity(const std::string& p) override {
                    throw DataError("process-wide values cannot refer to entities (" + p + ")");
                }
                void CheckTemplate(const std::string&) override {}
            } none;
            FieldTraits<F>::FromJson(*value, j, none);
        };
        auto previous = info_.resetStatics;
        info_.resetStatics = [previous, value, initial] {
            if (previous) previous();
            *value = initial;
        };
        info_.statics.push_back(std::move(s));
        return *this;
    }

    TypeBuilder& Op(std::string name, void (T::*fn)()) {
        info_.operations.push_back({std::move(name), ArgKind::None,
                                    [fn](Component& c, const Json&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    TypeBuilder& Op(std::string name, void (T::*fn)(int32_t)) {
        info_.operations.push_back({std::move(name), ArgKind::Int, [fn](Component& c, const Json& a) {
                                        (static_cast<T&>(c).*fn)(a.get<int32_t>());
                                    }});
        return *this;
    }
    TypeBuilder& Op(std::string name, void (T::*fn)(float)) {
        info_.operations.push_back({std::move(name), ArgKind::Float, [fn](Component& c, const Json& a) {
                                        (static_cast<T&>(c).*fn)(a.get<float>());
                                    }});
        return *this;
    }
    TypeBuilder& Op(std::string name, void (T::*fn)(bool)) {
        info_.operations.push_back({std::move(name), ArgKind::Bool, [fn](Component& c, const Json& a) {
                                        (static_cast<T&>(c).*fn)(a.get<bool>());
                                    }});
        return *this;
    }
    TypeBuilder& Op(std::string name, void (T::*fn)(const std::string&)) {
        info_.operations.push_back({std::move(name), ArgKind::String, [fn](Component& c, const Json& a) {
                                        (static_cast<T&>(c).*fn)(a.get<std::string>());
                                    }});
        return *this;
    }
    // Bounds of the field registered last (see FieldBounds): every number of its value in [min, max].
    TypeBuilder& Within(double min, double max) {
        info_.fields.back().bounds->min = min;
        info_.fields.back().bounds->max = max;
        return *this;
    }
    // The field registered last, a list, holds at most `n` entries.
    TypeBuilder& MaxEntries(size_t n) {
        info_.fields.back().bounds->maxEntries = n;
        return *this;
    }
    // A bound over several fields, checked once a file has set them all: `rule` says what is wrong, or
    // gives "".
    TypeBuilder& ContentRule(std::function<std::string(const T&)> rule) {
        info_.contentRule = [rule](const Component& c) { return rule(static_cast<const T&>(c)); };
        return *this;
    }
    // `check` reports a scene with more than one component of this type.
    TypeBuilder& SingleInScene() {
        info_.singleInScene = true;
        return *this;
    }
    // A component of this type finds an entity by `tag`: `check` reports a scene where no entity carries
    // it, counting the templates the scene's components place (every template of one template field).
    TypeBuilder& LooksUpTag(std::string tag) {
        info_.lookedUpTags.push_back(std::move(tag));
        return *this;
    }
    TypeBuilder& Describe(std::function<void(const T&, Json&)> fn) {
        info_.describe = [fn](const Component& c, Json& j) { fn(static_cast<const T&>(c), j); };
        return *this;
    }

private:
    // The value a process-wide variable held when it was first registered in this process. Every engine
    // registers the same variables again (tests make many); the value read then may already have been
    // changed by an earlier engine's game code, and resets must still go back to the start value.
    template <class F>
    static F InitialValue(F* value) {
        static std::mutex mutex;
        static std::unordered_map<const F*, F> initial;
        std::lock_guard lock(mutex);
        return initial.try_emplace(value, *value).first->second;
    }

    template <class F>
    void AddField(std::string name, F T::*member, bool sceneSettable) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldTraits<F>::Name();
        f.sceneSettable = sceneSettable;
        f.get = [member](const Component& c) {
            return FieldTraits<F>::ToJson(static_cast<const T&>(c).*member);
        };
        f.set = [member, bounds = f.bounds](Component& c, const Json& j, RefResolver& r) {
            CheckFieldBounds(j, *bounds);
            FieldTraits<F>::FromJson(static_cast<T&>(c).*member, j, r);
        };
        info_.fields.push_back(std::move(f));
    }

    TypeInfo& info_;
};

template <class T>
TypeBuilder<T> TypeRegistry::Register(std::string name) {
    if (byName_.count(name)) throw std::logic_error("component type registered twice: " + name);
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->cppType = std::type_index(typeid(T));
    info->create = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
    info->callbacks = CallbackMaskOf<T>();
    TypeInfo* raw = info.get();
    types_.push_back(std::move(info));
    byName_[name] = raw;
    byCpp_[raw->cppType] = raw;
    return TypeBuilder<T>(*raw);
}

template <class C>
requires std::is_base_of_v<Component, C>
void FieldTraits<Ref<C>>::FromJson(Ref<C>& c, const Json& j, RefResolver& r) {
    if (j.is_null()) {
        c.Reset();
        return;
    }
    if (!j.is_string()) throw DataError("expected an entity path, got " + JsonKindName(j));
    Entity& e = r.ResolveEntity(j.get<std::string>());
    C* found = e.template GetComponent<C>();
    if (!found)
        throw DataError("entity '" + j.get<std::string>() + "' has no component of the referenced type");
    c = RefOf(*found);
}

}  // namespace th
