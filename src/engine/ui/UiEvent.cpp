#include "engine/ui/UiEvent.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace th {

namespace {

const std::string kSetActive = "SetActive";

// The kinds an explicit argument may feed, in order of preference: an integer also fits a float operation.
std::vector<ArgKind> KindsForArg(const Json& arg) {
    if (arg.is_number_integer()) return {ArgKind::Int, ArgKind::Float};
    if (arg.is_number_float()) return {ArgKind::Float};
    if (arg.is_boolean()) return {ArgKind::Bool};
    if (arg.is_string()) return {ArgKind::String};
    throw DataError("\"arg\" must be an integer, a number, true or false, or a string, got " +
                    JsonKindName(arg));
}

std::string KindsOffered(const TypeInfo& type, const std::string& op) {
    std::string out;
    for (const auto& o : type.operations) {
        if (o.name != op) continue;
        if (!out.empty()) out += " or ";
        out += ArgKindName(o.arg);
    }
    return out;
}

UiBinding ReadOne(const Json& b, RefResolver& resolver, ArgKind dynamicKind) {
    if (!b.is_object()) throw DataError("expected {\"target\", \"call\", \"arg\"?}, got " + JsonKindName(b));
    for (auto it = b.begin(); it != b.end(); ++it)
        if (it.key() != "target" && it.key() != "call" && it.key() != "arg" && it.key() != "comment")
            throw DataError("unknown key \"" + it.key() + "\"");
    if (!b.contains("call") || !b["call"].is_string() || b["call"].get<std::string>().empty())
        throw DataError("needs a \"call\": \"Type.Operation\" or \"SetActive\"");
    if (!b.contains("target") || !b["target"].is_string()) throw DataError("needs a \"target\" entity path");

    UiBinding out;
    out.call = b["call"].get<std::string>();
    Entity& target = resolver.ResolveEntity(b["target"].get<std::string>());
    out.target = RefTo(&target);
    const bool hasArg = b.contains("arg");

    if (out.call == kSetActive) {
        out.operation = kSetActive;
        out.setActive = true;
        out.kind = ArgKind::Bool;
        if (hasArg) {
            if (!b["arg"].is_boolean())
                throw DataError("SetActive takes true or false, got " + JsonKindName(b["arg"]));
            out.arg = b["arg"];
        } else if (dynamicKind == ArgKind::Bool) {
            out.dynamic = true;
        } else {
            throw DataError("SetActive needs \"arg\": true or false");
        }
        return out;
    }

    size_t dot = out.call.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == out.call.size())
        throw DataError("\"call\" must be \"Type.Operation\" or \"SetActive\", got '" + out.call + "'");
    std::string typeName = out.call.substr(0, dot);
    out.operation = out.call.substr(dot + 1);
    const TypeInfo* type = SceneTypes(target.scene()).Find(typeName);
    if (!type) throw DataError("unknown component type '" + typeName + "'");
    Component* comp = target.GetComponent(*type);
    if (!comp) throw DataError("entity '" + target.Path() + "' has no " + typeName + " component");
    if (!type->FindOperation(out.operation))
        throw DataError("type '" + typeName + "' has no operation '" + out.operation + "'");
    out.component = RefOf(*comp);

    std::vector<ArgKind> wanted;
    if (hasArg)
        wanted = KindsForArg(b["arg"]);
    else if (dynamicKind != ArgKind::None)
        wanted = {dynamicKind, ArgKind::None};
    else
        wanted = {ArgKind::None};
    for (ArgKind k : wanted) {
        const OperationInfo* op = type->FindOperation(out.operation, k);
        if (!op) continue;
        out.kind = k;
        if (hasArg) out.arg = ConvertArg(*op, b["arg"]);
        out.dynamic = !hasArg && k != ArgKind::None;
        return out;
    }
    std::string given = hasArg ? std::string(ArgKindName(wanted.front()))
                               : (dynamicKind != ArgKind::None ? std::string(ArgKindName(dynamicKind)) +
                                                                     " (the event's value) or no argument"
                                                               : std::string("no argument"));
    throw DataError("operation '" + out.call + "' takes " + KindsOffered(*type, out.operation) +
                    "; this binding passes " + given);
}

}  // namespace

void UiEventBase::Read(UiEventBase& out, const Json& j, RefResolver& resolver, ArgKind dynamicKind) {
    if (!j.is_array()) throw DataError("expected a list of bindings, got " + JsonKindName(j));
    std::vector<UiBinding> read;
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& b = j[i];
        std::string name = "binding " + std::to_string(i);
        if (b.is_object() && b.contains("call") && b["call"].is_string())
            name += " (" + b["call"].get<std::string>() +
                    (b.contains("target") && b["target"].is_string()
                         ? " on '" + b["target"].get<std::string>() + "'"
                         : std::string()) +
                    ")";
        try {
            read.push_back(ReadOne(b, resolver, dynamicKind));
        } catch (const DataError& e) {
            throw DataError(name + ": " + e.what());
        }
    }
    out.bindings_ = std::move(read);
}

Json UiEventBase::ToJson() const {
    Json a = Json::array();
    for (const auto& b : bindings_) {
        Entity* t = b.target.Get();
        Json j{{"target", t ? Json(t->Path()) : Json(nullptr)}, {"call", b.call}};
        if (!b.dynamic && b.kind != ArgKind::None) j["arg"] = b.arg;
        a.push_back(std::move(j));
    }
    return a;
}

void UiEventBase::Invoke(const Component& source, const Json& value) const {
    // A called operation may change this widget's bindings (or load a scene, which is deferred); run
    // the list as it was when the event fired.
    std::vector<UiBinding> run = bindings_;
    for (const auto& b : run) {
        const Json& arg = b.dynamic ? value : b.arg;
        if (b.setActive) {
            Entity* t = b.target.Get();
            if (!t) {
                source.LogWarning("UI binding '" + b.call + "' of '" + source.entity().Path() +
                                  "': target is gone");
                continue;
            }
            t->SetActive(arg.is_boolean() && arg.get<bool>());
            continue;
        }
        Component* c = b.component.Get();
        if (!c) {
            source.LogWarning("UI binding '" + b.call + "' of '" + source.entity().Path() +
                              "': target is gone");
            continue;
        }
        const OperationInfo* op = c->type().FindOperation(b.operation, b.kind);
        if (!op) continue;
        op->call(*c, b.kind == ArgKind::None ? Json(nullptr) : arg);
    }
}

}  // namespace th
