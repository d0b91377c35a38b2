#pragma once
// A window with an OpenGL 3.3 core context (SDL2). Asked to draw offscreen (and for hidden windows, which
// nobody looks at) it uses SDL's offscreen driver (EGL) when no display is reachable, where drawing and
// reading pixels back work the same — that is how tests and screenshots run on machines without a screen.
// A window meant to be seen refuses to start without a display instead, saying so. A video driver named
// in SDL_VIDEODRIVER is always the one used.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Math.h"

struct SDL_Window;

namespace th {

struct WindowOptions {
    std::string title = "Timber Haul";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool fullscreen = false;
    bool hidden = false;
    bool vsync = true;
    // Draw without a screen when there is no display (SDL's offscreen driver).
    bool offscreen = false;
};

struct FrameImage {
    int width = 0, height = 0;
    // RGBA, rows from the top.
    std::vector<uint8_t> pixels;
};

class GlWindow {
public:
    // Throws std::runtime_error with SDL's message when no window or context can be made.
    explicit GlWindow(const WindowOptions& options);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* window() const { return window_; }
    void* context() const { return context_; }
    // Name of the SDL video driver in use ("x11", "wayland", "offscreen").
    const std::string& driver() const { return driver_; }
    // Pixels of the drawable area (may differ from the window size on high-density screens).
    Vec2 DrawableSize() const;
    void Swap();

    bool fullscreen() const { return fullscreen_; }
    // Desktop-sized full screen, or back to the window it was.
    void SetFullscreen(bool on);

    // The frame just drawn (the back buffer, before Swap).
    FrameImage ReadFrame() const;
    // Writes a PNG; false with `error` set when the file cannot be written.
    static bool WritePng(const std::filesystem::path& file, const FrameImage& image, std::string& error);

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::string driver_;
    bool fullscreen_ = false;
};

}  // namespace th
