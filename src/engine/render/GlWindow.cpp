#include "engine/render/GlWindow.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace th {

namespace {

// Sanitizer builds only. Mesa's EGL and its software rasteriser keep one-time allocations from their
// start-up that they never free, and once the driver is unloaded its later allocations look leaked too.
// So leak checking ignores what is allocated while the window and context are made (SDL and the driver
// starting up), and the driver stays loaded until exit (below). The game's own allocations are checked
// as everywhere else.
struct DriverStartupLeaksIgnored {
#if defined(__SANITIZE_ADDRESS__)
    DriverStartupLeaksIgnored() {
        __lsan_disable();
    }
    ~DriverStartupLeaksIgnored() {
        __lsan_enable();
    }
#endif
};

bool DisplayReachable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

GlWindow::GlWindow(const WindowOptions& o) {
    [[maybe_unused]] DriverStartupLeaksIgnored ignore;
    const char* named = std::getenv("SDL_VIDEODRIVER");
    bool choose = !named || !*named;
    bool mayDrawOffscreen = o.offscreen || o.hidden;
    if (choose && !DisplayReachable()) {
        if (!mayDrawOffscreen)
            throw std::runtime_error(
                "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set): start it from a "
                "desktop session or under Xvfb, or pass --offscreen to draw without a screen");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::string first = SDL_GetError();
        // A display that is named but not there (a stale DISPLAY): try without one, when allowed.
        if (!choose || !mayDrawOffscreen) throw std::runtime_error("window: cannot start video: " + first);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw std::runtime_error("window: cannot start video: " + first +
                                     "; offscreen: " + SDL_GetError());
    }
    driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
#if defined(__SANITIZE_ADDRESS__)
    // Keep the GL driver loaded until the process ends, so that what it allocates while drawing stays
    // reachable from its own globals when the leak check runs at exit.
    SDL_GL_LoadLibrary(nullptr);
#endif
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                               o.height, flags);
    if (!window_) {
        std::string e = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("window: cannot open a window: " + e);
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::string e = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("window: no OpenGL 3.3 core context: " + e);
    }
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    if (o.fullscreen) SetFullscreen(true);
}

GlWindow::~GlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 GlWindow::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {float(w), float(h)};
}

void GlWindow::Swap() {
    SDL_GL_SwapWindow(window_);
}

void GlWindow::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

FrameImage GlWindow::ReadFrame() const {
    Vec2 size = DrawableSize();
    FrameImage img;
    img.width = int(size.x);
    img.height = int(size.y);
    std::vector<uint8_t> raw(size_t(img.width) * size_t(img.height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL's rows start at the bottom; images start at the top.
    img.pixels.resize(raw.size());
    size_t row = size_t(img.width) * 4;
    for (int y = 0; y < img.height; ++y)
        std::copy_n(raw.begin() + long(size_t(img.height - 1 - y) * row), row,
                    img.pixels.begin() + long(size_t(y) * row));
    // The frame is opaque whatever the drawing left in the alpha channel.
    for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
    return img;
}

bool GlWindow::WritePng(const std::filesystem::path& file, const FrameImage& image, std::string& error) {
    if (image.width <= 0 || image.height <= 0) {
        error = "the frame is empty";
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace th
