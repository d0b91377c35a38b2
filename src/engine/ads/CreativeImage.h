#pragma once
// Decodes an ad creative (PNG or JPEG, told by its first bytes, not by what the server claims) into the
// pixels the overlay draws. Safe on any thread: it keeps no state between calls.
//
// The size is checked from the image header before anything is decoded, so an image that claims
// 100000 × 100000 pixels is refused without allocating for it.

#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/OverlayLayer.h"

namespace th {

// Longest image side accepted, in pixels.
inline constexpr int kMaxCreativeSide = 4096;

// The pixels, or nullptr with `error` saying why.
std::shared_ptr<const OverlayImage> DecodeCreative(std::string_view bytes, std::string& error,
                                                   int maxSide = kMaxCreativeSide);

}  // namespace th
