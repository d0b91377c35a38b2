/*
 * Reads widget bindings from scene JSON, writes them back and runs them. Read passes the list
 * entries to ReadOne, which resolves the target entity, its component and the operation up front,
 * so that a bad binding fails the load. Invoke then works from the stored references, passing
 * either the fixed argument or the event's value.
 */
#include "engine/ui/UiEvent.h"

#include "engine/core/Engine.h"
#include "engine/core/OperationCall.h"
#include "engine/core/Scene.h"

namespace th {

namespace {

const std::string kSetActive = "SetActive";

UiBinding ReadOne(const Json& b, RefResolver& resolver, ArgKind dynamicKind) {
    if (!b.is_object()) throw DataError("expected {\"target\", \"call\", \"arg\"?}, got " + JsonKindName(b));
    // Unknown keys are refused so that a misspelt "arg" is not silently ignored; "comment" is
    // accepted and dropped.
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

    // SetActive acts on the entity itself, so it needs no component lookup and leaves the
    // component reference empty.
    if (out.call == kSetActive) {
        out.operation = kSetActive;
        out.setActive = true;
        out.kind = ArgKind::Bool;
        if (hasArg) {
            if (!b["arg"].is_boolean())
                throw DataError("SetActive takes true or false, got " + JsonKindName(b["arg"]));
            out.arg = b["arg"];
        } else if (dynamicKind == ArgKind::Bool) {
            // Only an event carrying a bool can stand in for a missing "arg": a toggle's event can
            // show a panel while on, but a click must say true or false.
            out.dynamic = true;
        } else {
            throw DataError("SetActive needs \"arg\": true or false");
        }
        return out;
    }

    CallAddress address = ParseCallAddress(out.call);
    // The entity comes from "target", so a call that also carries an entity path is refused.
    if (address.typeName.empty() || address.member.empty() || !address.entityPath.empty())
        throw DataError("\"call\" must be \"Type.Operation\" or \"SetActive\", got '" + out.call + "'");
    out.operation = address.member;
    const TypeInfo* type = SceneTypes(target.scene()).Find(address.typeName);
    if (!type) throw DataError("unknown component type '" + address.typeName + "'");
    Component* comp = target.GetComponent(*type);
    if (!comp) throw DataError("entity '" + target.Path() + "' has no " + address.typeName + " component");
    // The choice of operation depends on the argument given or, without one, on the kind of value
    // the event carries.
    ResolvedCall call = ResolveCall(*type, out.operation, hasArg ? &b["arg"] : nullptr, dynamicKind);
    out.component = RefOf(*comp);
    out.kind = call.op->arg;
    out.arg = std::move(call.arg);
    out.dynamic = call.takesEventValue;
    return out;
}

}  // namespace

void UiEventBase::Read(UiEventBase& out, const Json& j, RefResolver& resolver, ArgKind dynamicKind) {
    if (!j.is_array()) throw DataError("expected a list of bindings, got " + JsonKindName(j));
    // Collected in a local list and moved over at the end, so a binding that throws leaves the
    // event's earlier bindings as they were.
    std::vector<UiBinding> read;
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& b = j[i];
        // Gives errors a place, such as "binding 1 (SetActive on 'Menu/Panel')"; the extra part is
        // added only if those values are strings, as nothing has been checked yet.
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
        // The path is taken from the live entity, so it follows the entity's present place; a
        // target that is gone is written as null.
        Json j{{"target", t ? Json(t->Path()) : Json(nullptr)}, {"call", b.call}};
        // Leaving "arg" out marks a binding that takes the event's value, matching how ReadOne
        // understands a missing "arg".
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
            // A value that is not a bool hides the target.
            t->SetActive(arg.is_boolean() && arg.get<bool>());
            continue;
        }
        Component* c = b.component.Get();
        if (!c) {
            source.LogWarning("UI binding '" + b.call + "' of '" + source.entity().Path() +
                              "': target is gone");
            continue;
        }
        // The kind is part of the lookup because operations can share a name and differ in the
        // argument they take.
        const OperationInfo* op = c->type().FindOperation(b.operation, b.kind);
        if (!op) continue;
        op->call(*c, b.kind == ArgKind::None ? Json(nullptr) : arg);
    }
}

}  // namespace th
