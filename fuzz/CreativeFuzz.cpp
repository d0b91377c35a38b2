// An ad creative as the ads client decodes it: the input is the body of the HTTP answer for the
// creative's address (PNG or JPEG, or anything a server sends instead).

#include "FuzzSupport.h"
#include "engine/ads/CreativeImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto image = th::DecodeCreative(th::fuzz::AsText(data, size), error);
    if (!image) th::fuzz::Refused(error);
    if (image && (image->width > th::kMaxCreativeSide || image->height > th::kMaxCreativeSide))
        __builtin_trap();  // the size bound holds for whatever is decoded
    return 0;
}
