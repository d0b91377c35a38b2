/*
 * Turns a call named in data into one concrete overload. ParseCallAddress splits the text, and
 * ResolveCall walks the acceptable argument kinds in order of preference until the type has an
 * overload for one. A call that fits none throws a DataError naming both the kinds on offer and
 * what was passed.
 */
#include "engine/core/OperationCall.h"

#include <vector>

namespace th {

namespace {

// The kinds an explicit argument may feed, in order of preference.
std::vector<ArgKind> KindsForArg(const Json& arg) {
    if (arg.is_number_integer()) return {ArgKind::Int, ArgKind::Float};
    if (arg.is_number_float()) return {ArgKind::Float};
    if (arg.is_boolean()) return {ArgKind::Bool};
    if (arg.is_string()) return {ArgKind::String};
    throw DataError("\"arg\" must be an integer, a number, true or false, or a string, got " +
                    JsonKindName(arg));
}

std::string KindsOffered(const TypeInfo& type, std::string_view name) {
    std::string out;
    for (const auto& o : type.operations) {
        if (o.name != name) continue;
        if (!out.empty()) out += " or ";
        out += ArgKindName(o.arg);
    }
    return out;
}

}  // namespace

// "UI/Panel/Counter.Add" gives "UI/Panel", "Counter" and "Add". The path is cut off before the dot
// is sought, so a dot in an entity's name does not end the type early.
CallAddress ParseCallAddress(std::string_view text) {
    CallAddress out;
    size_t slash = text.rfind('/');
    if (slash != std::string_view::npos) {
        out.entityPath = std::string(text.substr(0, slash));
        text.remove_prefix(slash + 1);
    }
    size_t dot = text.find('.');
    out.typeName = std::string(text.substr(0, dot));
    if (dot != std::string_view::npos) out.member = std::string(text.substr(dot + 1));
    return out;
}

ResolvedCall ResolveCall(const TypeInfo& type, std::string_view name, const Json* arg, ArgKind eventKind) {
    if (!type.FindOperation(name))
        throw DataError(type.name + " has no operation '" + std::string(name) + "'");
    // An event carrying an Int tries Int, then None. An explicit argument has no None fallback, so
    // a mismatch is reported rather than the argument dropped.
    std::vector<ArgKind> wanted;
    if (arg)
        wanted = KindsForArg(*arg);
    else if (eventKind != ArgKind::None)
        wanted = {eventKind, ArgKind::None};
    else
        wanted = {ArgKind::None};
    for (ArgKind k : wanted) {
        const OperationInfo* op = type.FindOperation(name, k);
        if (!op) continue;
        ResolvedCall out;
        out.op = op;
        if (arg) out.arg = ConvertArg(*op, *arg);
        // Stays false when an event's value was on offer but only the overload without argument
        // matched.
        out.takesEventValue = !arg && k != ArgKind::None;
        return out;
    }
    std::string given = arg ? std::string(JsonKindName(*arg))
                            : (eventKind != ArgKind::None ? std::string(ArgKindName(eventKind)) +
                                                                " (the event's value) or no argument"
                                                          : std::string("no argument"));
    throw DataError("operation '" + type.name + "." + std::string(name) + "' takes " +
                    KindsOffered(type, name) + "; this call passes " + given);
}

}  // namespace th
