/*
 * Decodes PNG files into RGBA bytes, reads texels from them, and resolves texture names from scene
 * data on first use. FromJson checks the name and stores it without touching the disk; the first
 * TextureRef::Get loads the file through LoadPng and remembers either the texture or the failure.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <fstream>

#include <stb_image.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLibrary.h"

namespace th {

namespace {

// A density map is a few megabytes at most; a file far beyond that is not one.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

int Wrap(int v, int size, Texture2D::WrapMode mode) {
    if (mode == Texture2D::WrapMode::Repeat) {
        // The remainder takes the sign of v, so it is shifted back into range: with size 4, -1
        // gives -1 and then 3.
        int m = v % size;
        return m < 0 ? m + size : m;
    }
    return std::clamp(v, 0, size - 1);
}

}  // namespace

Texture2D::Texture2D(int width, int height, std::vector<uint8_t> rgba)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), rgba_(std::move(rgba)) {
    // Makes the buffer fit the sides, so GetPixel can index without a check: missing bytes become
    // zero and surplus ones are cut.
    rgba_.resize(size_t(width_) * size_t(height_) * 4, 0);
}

std::shared_ptr<Texture2D> Texture2D::LoadPng(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = "cannot be read (" + ec.message() + ")";
        return nullptr;
    }
    // Checked before the buffer is allocated; the cap also keeps the later casts of the size to
    // int in range.
    if (size > kMaxFileBytes) {
        error = "is " + std::to_string(size) + " bytes, more than a texture may have";
        return nullptr;
    }
    std::vector<unsigned char> bytes(size);
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    if (!in || in.gcount() != std::streamsize(size)) {
        error = "cannot be read";
        return nullptr;
    }
    // stb_image reads other formats too, so the signature is tested here. The size test comes
    // first because the bytes after it are indexed.
    if (size < 8 || bytes[0] != 0x89 || bytes[1] != 'P' || bytes[2] != 'N' || bytes[3] != 'G') {
        error = "is not a PNG image";
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    // Reads only the header, so an image with too long a side is refused before memory for its
    // pixels is taken.
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels)) {
        error = std::string("is not a readable PNG image (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
        error = "is " + std::to_string(w) + "x" + std::to_string(h) + " pixels; a texture may have 1 to " +
                std::to_string(kMaxSide) + " on a side";
        return nullptr;
    }
    // The last argument asks for four channels whatever the file holds; `channels` receives the
    // file's own count.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("cannot be decoded (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    std::vector<uint8_t> rgba(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return std::make_shared<Texture2D>(w, h, std::move(rgba));
}

Color Texture2D::GetPixel(int x, int y) const {
    // Rows are stored from the top while y runs upward: in a picture 4 high, y = 0 reads row 3.
    size_t row = size_t(height_ - 1 - Wrap(y, height_, wrapMode));
    size_t i = (row * size_t(width_) + size_t(Wrap(x, width_, wrapMode))) * 4;
    return {rgba_[i] / 255.0f, rgba_[i + 1] / 255.0f, rgba_[i + 2] / 255.0f, rgba_[i + 3] / 255.0f};
}

const Texture2D* TextureRef::Get(const Component& owner) const {
    if (texture_) return texture_.get();
    // A failed load is remembered, so later calls neither read the file nor log again.
    if (name_.empty() || failed_) return nullptr;
    std::string error;
    texture_ = Texture2D::LoadPng(owner.engine().library().assetDir() / name_, error);
    if (!texture_) {
        failed_ = true;
        owner.LogError(owner.TypeName() + " on '" + owner.entity().Path() + "': texture '" + name_ + "' " +
                       error + "; going on without it");
    }
    return texture_.get();
}

void TextureRef::Set(std::shared_ptr<Texture2D> texture) {
    texture_ = std::move(texture);
    // Lets a name be tried afresh: after Set with null, the next Get loads the named file again.
    failed_ = false;
}

void FieldTraits<TextureRef>::FromJson(TextureRef& t, const Json& j, RefResolver&) {
    if (j.is_null()) {
        t = TextureRef();
        return;
    }
    if (!j.is_string()) throw DataError("expected a texture path or null, got " + JsonKindName(j));
    std::string name = j.get<std::string>();
    std::filesystem::path rel = name;
    // Scene data names a file inside the asset folder, never a path out of it.
    if (name.empty() || rel.is_absolute() || rel.lexically_normal().string().rfind("..", 0) == 0)
        throw DataError("texture '" + name + "' must be a path inside the asset folder");
    // The comparison is case-sensitive, so "rocks.PNG" is refused.
    if (rel.extension() != ".png") throw DataError("texture '" + name + "' must be a .png file");
    t = TextureRef(std::move(name));
}

}  // namespace th
