#include "engine/ads/CreativeImage.h"

#include <stb_image.h>

#include <climits>
#include <cstring>

namespace th {

namespace {

bool StartsWith(std::string_view bytes, const unsigned char* magic, size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

}  // namespace

std::shared_ptr<const OverlayImage> DecodeCreative(std::string_view bytes, std::string& error, int maxSide) {
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const unsigned char kJpeg[] = {0xFF, 0xD8, 0xFF};
    if (!StartsWith(bytes, kPng, sizeof kPng) && !StartsWith(bytes, kJpeg, sizeof kJpeg)) {
        error = "the creative is neither a PNG nor a JPEG image";
        return nullptr;
    }
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "the creative is too large";
        return nullptr;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &channels)) {
        error = std::string("the creative's image header cannot be read (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    if (w < 1 || h < 1 || w > maxSide || h > maxSide) {
        error = "the creative is " + std::to_string(w) + "x" + std::to_string(h) + " pixels; at most " +
                std::to_string(maxSide) + " a side are shown";
        return nullptr;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("the creative cannot be decoded (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    auto image = std::make_shared<OverlayImage>();
    image->width = w;
    image->height = h;
    image->rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    return image;
}

}  // namespace th
