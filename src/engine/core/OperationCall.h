#pragma once
// The one way data names a registered operation and its argument: widget bindings ("call":
// "Type.Op" with "arg"), scenario `call` steps ("Path/To/Entity/Type.Op" with "arg") and everything else
// that reads a call from a file resolve it here, so that the same words pick the same overload and fail
// with the same message everywhere.

#include <string>
#include <string_view>

#include "engine/core/TypeRegistry.h"

namespace th {

// "Path/To/Entity/Type.member" taken apart. The path is everything before the last "/" (empty when there
// is none); the type runs to the first "." after it; the member is the rest (empty when there is no ".").
struct CallAddress {
    std::string entityPath;
    std::string typeName;
    std::string member;
};
// Never fails; callers check for the parts they need.
CallAddress ParseCallAddress(std::string_view text);

struct ResolvedCall {
    const OperationInfo* op = nullptr;
    // The explicit argument converted to the operation's kind; null without one.
    Json arg;
    // The operation takes the value the event carries at call time (a toggle's state, a dropdown's index).
    bool takesEventValue = false;
};

// Picks the overload of `type`'s operation `name` that a call runs:
// - with an explicit argument (`arg` not null), the one taking its kind; an integer also fits an
//   operation taking a number, though one taking an integer comes first;
// - without one, for an event carrying a value of kind `eventKind`, the one taking that kind, else the
//   one without argument;
// - otherwise the one without argument.
// Throws DataError: "Counter has no operation 'Fly'", "operation 'Counter.Add' takes an integer; this call
// passes a string".
ResolvedCall ResolveCall(const TypeInfo& type, std::string_view name, const Json* arg,
                         ArgKind eventKind = ArgKind::None);

}  // namespace th
