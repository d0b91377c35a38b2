// An ad server's answer as the ads client reads it: the input is the body of the HTTP answer to an ad
// request or to a wrapper's address. Reading gives a document or an error; nothing may escape.

#include "FuzzSupport.h"
#include "engine/ads/VastDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    th::VastReadResult result = th::ReadVast(th::fuzz::AsText(data, size));
    if (!result.ok) th::fuzz::Refused(result.error);
    if (result.ok && result.document.durationSeconds &&
        *result.document.durationSeconds > th::kMaxVastSeconds)
        __builtin_trap();  // a duration past the bound must have been refused
    return 0;
}
