#pragma once
// An image that game code reads texels from (density maps, masks), decoded from a PNG file in the asset
// folder into 8-bit RGBA and kept in memory. Texel (0, 0) is the lower-left corner of the picture as an
// image viewer shows it: x runs to the right, y upward, so a map laid over a terrain seen from above
// (x to the right, z up the page) reads as it is drawn. Reads outside the image follow the wrap mode:
// clamp (the default) takes the nearest edge texel, repeat wraps around, so a coordinate that rounds up
// to the width or height still reads a real texel.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class Component;

class Texture2D {
public:
    enum class WrapMode { Clamp, Repeat };

    // Largest side accepted from a file, pixels; bigger images are refused rather than decoded.
    static constexpr int kMaxSide = 8192;

    // `rgba`: width × height × 4 bytes, row by row from the top row of the picture down, as a PNG stores
    // them. Sides of at least 1.
    Texture2D(int width, int height, std::vector<uint8_t> rgba);

    // Decodes a PNG file (8 or 16 bit, grey, grey-alpha, RGB or RGBA). Null with `error` set when the
    // file cannot be read, is not a PNG, or is larger than kMaxSide on a side.
    static std::shared_ptr<Texture2D> LoadPng(const std::filesystem::path& file, std::string& error);

    int width() const { return width_; }
    int height() const { return height_; }
    WrapMode wrapMode = WrapMode::Clamp;

    // Channels from 0 to 1.
    Color GetPixel(int x, int y) const;

private:
    int width_, height_;
    std::vector<uint8_t> rgba_;
};

// A texture named in scene data by its path in the asset folder ("maps/rocks.png"), or none (null).
// Loaded on first use and kept by the reference; a file that cannot be loaded is reported once, naming
// the component and the file, and then reads as no texture.
class TextureRef {
public:
    TextureRef() = default;
    explicit TextureRef(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    bool empty() const { return name_.empty() && !texture_; }
    // The texture, loading it from the asset folder of `owner`'s engine the first time.
    const Texture2D* Get(const Component& owner) const;
    // A texture made in code (tests, generated maps); the name stays as it is.
    void Set(std::shared_ptr<Texture2D> texture);

    bool operator==(const TextureRef& o) const { return name_ == o.name_ && texture_ == o.texture_; }

private:
    std::string name_;
    mutable std::shared_ptr<Texture2D> texture_;
    mutable bool failed_ = false;
};

template <>
struct FieldTraits<TextureRef> {
    static std::string Name() { return "texture"; }
    static Json ToJson(const TextureRef& t) { return t.name().empty() ? Json(nullptr) : Json(t.name()); }
    // null, or a relative path inside the asset folder ending in ".png".
    static void FromJson(TextureRef& t, const Json& j, RefResolver& r);
};

}  // namespace th
