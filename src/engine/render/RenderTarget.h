#pragma once
// An offscreen framebuffer: a colour texture with a depth buffer (lens target textures, impostors), or a
// depth texture alone (the sun's shadow map, sampled with comparison).

#include <epoxy/gl.h>

namespace th {

class RenderTarget {
public:
    enum class Kind { Color, ShadowDepth };

    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // (Re)creates the buffers when the size or kind changed. Returns false when the driver refuses.
    bool Ensure(Kind kind, int width, int height);
    void Bind() const;
    GLuint texture() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void Release();

    Kind kind_ = Kind::Color;
    GLuint fbo_ = 0, texture_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace th
