// A push message as the push client reads it from the broker: the input is the payload.

#include "FuzzSupport.h"
#include "engine/push/PushMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto message = th::PushMessage::Parse("/topics/all", th::fuzz::AsText(data, size), error);
    if (!message && error.empty()) __builtin_trap();  // a refusal always says why
    if (!message) th::fuzz::Refused(error);
    return 0;
}
