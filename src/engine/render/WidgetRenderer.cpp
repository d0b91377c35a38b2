/*
 * Turns the state of the UI components into ImGui draw lists once a frame and submits them to
 * OpenGL. The constructor sets up the ImGui context, the font and the back ends that all drawing
 * relies on. Render opens an ImGui frame, passes canvas entities through DrawEntity into the
 * background list, adds the rows of open dropdowns, then fills the foreground list from the added
 * overlays and the overlay layer. Rectangles arrive with y pointing up and are flipped against the
 * screen height. Overlay images go through a cache of GL textures keyed by the image's address.
 */
#include "engine/render/WidgetRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/OverlayLayer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiEventSystem.h"

namespace th {

namespace {

// The size the font is rasterised at; labels scale it to their own size.
constexpr float kFontPixels = 32;

ImU32 ToImColor(const Color& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a)));
}

// Alpha is left alone, so white scaled by 0.7 is an opaque light grey, not a see-through one.
Color Scale(const Color& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

}  // namespace

WidgetRenderer::WidgetRenderer(Log& log, const Renderer* renderer, SDL_Window* window)
    : log_(log), renderer_(renderer), window_(window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // A null name turns off imgui.ini, so no window settings are read from or left in the working
    // directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Latin, Latin-1 and Latin Extended-A hold every Turkish letter (ğ, ı, İ, ş, ç, ö, ü); the geometric
    // shapes and arrows give the HUD its pointers and key hints (▲ ▼ ◀ ▶, ← →).
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2044, 0x20A0,
                                     0x20BF, 0x2190, 0x2193, 0x25A0, 0x25FF, 0};
    // The atlas keeps the pointer to the ranges and reads them when it is built, after this
    // constructor has returned, so the array has to be static.
    if (std::filesystem::exists(kFontFile))
        font_ = io.Fonts->AddFontFromFileTTF(kFontFile, kFontPixels, nullptr, ranges);
    // Taken before the fallback below, so it stays false when the built-in font is in use.
    fontLoaded_ = font_ != nullptr;
    if (!font_) {
        log_.Warning(std::string("widgets: font ") + kFontFile + " not found; using the built-in font");
        font_ = io.Fonts->AddFontDefault();
    }
    // The SDL back end needs a window; Render and the destructor test the same pointer to keep its
    // calls paired.
    if (window_) ImGui_ImplSDL2_InitForOpenGL(window_, nullptr);
    ImGui_ImplOpenGL3_Init("#version 330 core");
}

WidgetRenderer::~WidgetRenderer() {
    for (auto& [image, t] : overlayTextures_) glDeleteTextures(1, &t.texture);
    // The back ends keep their state in the ImGui context, so they shut down before it is
    // destroyed.
    ImGui_ImplOpenGL3_Shutdown();
    if (window_) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

// Draws the image, then the text, then the caret, so a label lies over the background of its own
// entity. Without a RectTransform nothing is drawn.
void WidgetRenderer::DrawEntity(Scene& /*scene*/, Entity& e, ImDrawList& list, float screenHeight) {
    auto* rt = e.GetComponent<RectTransform>();
    if (!rt) return;
    Rect r = rt->ScreenRect();
    // Widgets use a bottom-left origin; ImGui a top-left one.
    ImVec2 tl(r.min.x, screenHeight - r.max.y), br(r.max.x, screenHeight - r.min.y);
    float scale = rt->scale();
    const UiEventSystem* events = e.scene().FindService<UiEventSystem>();
    bool pressed = events && events->isPressed() && events->pressedEntity() == &e;

    // The tint multiplies the image's colour only, not the label's. Being disabled wins over being
    // pressed, and halves the alpha: 0.8 becomes 0.4.
    Color tint = Color::White();
    if (auto* b = e.GetComponent<Button>()) {
        if (!b->interactable)
            tint = {0.78f, 0.78f, 0.78f, 0.5f};
        else if (pressed)
            tint = {0.78f, 0.78f, 0.78f, 1};
    }
    if (auto* t = e.GetComponent<Toggle>(); t && !t->interactable) tint = {0.78f, 0.78f, 0.78f, 0.5f};

    if (auto* img = e.GetComponent<Image>(); img && img->isActiveAndEnabled()) {
        Color c{img->color.r * tint.r, img->color.g * tint.g, img->color.b * tint.b, img->color.a * tint.a};
        float f = img->fillAmount();
        // a and b start as the whole rectangle and the fill pulls one edge in. A bar 200 px wide
        // at 0.25 keeps its left 50 px with origin 0, else its right 50 px.
        ImVec2 a = tl, b = br;
        if (img->fillMethod == FillMethod::Horizontal) {
            float w = (br.x - tl.x) * f;
            if (img->fillOrigin == 0)
                b.x = tl.x + w;
            else
                a.x = br.x - w;
        } else if (img->fillMethod == FillMethod::Vertical) {
            // y points down here, so origin 0 moves the top edge and the bar grows upwards from
            // the bottom.
            float h = (br.y - tl.y) * f;
            if (img->fillOrigin == 0)
                a.y = br.y - h;
            else
                b.y = tl.y + h;
        }
        // Zero means no texture and leads to the plain coloured rectangle below.
        unsigned tex = img->texture.empty() || !renderer_ ? 0u : renderer_->FindTexture(img->texture);
        if (f > 0) {
            if (img->fillMethod == FillMethod::Radial360 && f < 1) {
                // A pie from the top (or bottom) sweeping by the fill amount.
                ImVec2 centre((tl.x + br.x) / 2, (tl.y + br.y) / 2);
                float rx = (br.x - tl.x) / 2, ry = (br.y - tl.y) / 2;
                // With y pointing down, -pi/2 is the top and a growing angle runs clockwise on the
                // screen.
                float start = img->fillOrigin == 0 ? -kPi / 2 : kPi / 2;
                float dir = img->fillClockwise ? 1.0f : -1.0f;
                // At f = 0.25 this gives 12 steps of 7.5 degrees; a tiny fill still gets 3.
                int steps = std::max(3, int(48 * f));
                list.PathLineTo(centre);
                for (int i = 0; i <= steps; ++i) {
                    float ang = start + dir * 2 * kPi * f * float(i) / float(steps);
                    list.PathLineTo(ImVec2(centre.x + std::cos(ang) * rx, centre.y + std::sin(ang) * ry));
                }
                list.PathFillConvex(ToImColor(c));
            } else if (tex) {
                // Target textures are stored bottom row first.
                float u0 = (a.x - tl.x) / std::max(br.x - tl.x, 1.0f),
                      u1 = (b.x - tl.x) / std::max(br.x - tl.x, 1.0f);
                // The visible part keeps its own piece of the picture instead of squeezing all of
                // it in. For a 100 px high image filled to 0.25 from the bottom, a.y is 75 px
                // down, so v runs from 0.25 to 0. The floor of 1 avoids dividing by zero in an
                // empty rectangle.
                float v0 = 1 - (a.y - tl.y) / std::max(br.y - tl.y, 1.0f),
                      v1 = 1 - (b.y - tl.y) / std::max(br.y - tl.y, 1.0f);
                list.AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), a, b, ImVec2(u0, v0),
                              ImVec2(u1, v1), ToImColor(c));
            } else {
                list.AddRectFilled(a, b, ToImColor(c));
            }
        }
        ++drawn_;
    }

    if (auto* text = e.GetComponent<Text>(); text && text->isActiveAndEnabled() && !text->text.empty()) {
        float size = std::max(1.0f, float(text->fontSize) * scale);
        const char* s = text->text.c_str();
        // The wrap width must match the one given to AddText, or the measured extent would not fit
        // the lines drawn.
        ImVec2 extent = font_->CalcTextSizeA(size, FLT_MAX, std::max(br.x - tl.x, 1.0f), s);
        // The alignment's number holds column and row: 5 is column 5 % 3 = 2 (right) and row 5 / 3
        // = 1 (middle).
        int al = int(text->alignment);
        float x = tl.x, y = tl.y;
        if (al % 3 == 1) x = (tl.x + br.x - extent.x) / 2;
        if (al % 3 == 2) x = br.x - extent.x;
        if (al / 3 == 1) y = (tl.y + br.y - extent.y) / 2;
        if (al / 3 == 2) y = br.y - extent.y;
        ImVec4 clip(tl.x - 2, tl.y - 2, br.x + 2, br.y + 2);
        list.AddText(font_, size, ImVec2(std::round(x), std::round(y)), ToImColor(text->color), s, nullptr,
                     std::max(br.x - tl.x, 1.0f), &clip);
        ++drawn_;
    }

    if (auto* field = e.GetComponent<InputField>(); field && field->isFocused()) {
        // A blinking caret after the text, in the label's place.
        Text* label = field->textComponent().Get();
        // Without a label the caret takes 60% of the field's height and sits 6 px from its left
        // edge.
        float h = label ? float(label->fontSize) * scale : (br.y - tl.y) * 0.6f;
        float x = tl.x + 6;
        if (label && label->entity().GetComponent<RectTransform>()) {
            Rect lr = label->entity().GetComponent<RectTransform>()->ScreenRect();
            x = lr.min.x + font_->CalcTextSizeA(h, FLT_MAX, 0, label->text.c_str()).x + 2;
        }
        // Shown for the first 0.6 s of each second of ImGui's clock.
        if (std::fmod(ImGui::GetTime(), 1.0) < 0.6) {
            float cy = (tl.y + br.y) / 2;
            list.AddLine(ImVec2(x, cy - h / 2), ImVec2(x, cy + h / 2), ToImColor(Color{0.1f, 0.1f, 0.1f, 1}),
                         2);
        }
    }
}

unsigned WidgetRenderer::OverlayTextureFor(const std::shared_ptr<const OverlayImage>& image) {
    // glTexImage2D reads width * height * 4 bytes whatever the buffer holds, so a short one is
    // refused: 64 x 64 needs 16384. The product is taken in size_t to keep it from overflowing an
    // int.
    if (!image || image->width <= 0 || image->height <= 0 ||
        image->rgba.size() < size_t(image->width) * size_t(image->height) * 4)
        return 0;
    auto it = overlayTextures_.find(image.get());
    // A new image can be allocated at the address of one that is gone. Only if the weak pointer
    // still leads to this very image is the texture its own; otherwise the entry is replaced.
    if (it != overlayTextures_.end() && it->second.image.lock() == image) return it->second.texture;
    if (it != overlayTextures_.end()) {
        glDeleteTextures(1, &it->second.texture);
        overlayTextures_.erase(it);
    }
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // The default minifying filter expects mipmaps, and with none uploaded the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Rows are stored top first, which is where ImGui's v = 0 samples.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image->rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The entry holds the image weakly, so the cache does not keep it alive.
    overlayTextures_[image.get()] = OverlayTexture{image, tex};
    return tex;
}

void WidgetRenderer::FreeUnusedOverlayTextures() {
    for (auto it = overlayTextures_.begin(); it != overlayTextures_.end();) {
        if (it->second.image.expired()) {
            glDeleteTextures(1, &it->second.texture);
            it = overlayTextures_.erase(it);
        } else {
            ++it;
        }
    }
}

void WidgetRenderer::DrawOverlayItem(const OverlayItem& item, ImDrawList& list, float screenHeight) {
    ImVec2 tl(item.rect.min.x, screenHeight - item.rect.max.y),
        br(item.rect.max.x, screenHeight - item.rect.min.y);
    switch (item.kind) {
        case OverlayItem::Kind::Fill:
            list.AddRectFilled(tl, br, ToImColor(item.color));
            break;
        case OverlayItem::Kind::Image:
            if (unsigned tex = OverlayTextureFor(item.image))
                list.AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), tl, br, ImVec2(0, 0),
                              ImVec2(1, 1), ToImColor(item.color));
            break;
        // Centred both ways and not wrapped; the font size is used as given, without a canvas
        // scale.
        case OverlayItem::Kind::Label: {
            if (item.text.empty()) break;
            float size = std::max(1.0f, item.fontSize);
            ImVec2 extent = font_->CalcTextSizeA(size, FLT_MAX, 0, item.text.c_str());
            ImVec2 at(std::round((tl.x + br.x - extent.x) / 2), std::round((tl.y + br.y - extent.y) / 2));
            list.AddText(font_, size, at, ToImColor(item.color), item.text.c_str());
            break;
        }
    }
    ++drawnOverlay_;
}

void WidgetRenderer::Render(Scene& scene) {
    drawn_ = 0;
    drawnOverlay_ = 0;
    Vec2 screen = scene.engine().input().screenSize();
    ImGuiIO& io = ImGui::GetIO();
    double now = scene.engine().time().unscaledTime;
    // ImGui needs a delta above zero, even if two frames carry the same time. The upper bound
    // tames long gaps: a first frame at 12 s counts as 0.25 s.
    io.DeltaTime = float(std::clamp(now - lastTime_, 1e-4, 0.25));
    lastTime_ = now;
    ImGui_ImplOpenGL3_NewFrame();
    if (window_) ImGui_ImplSDL2_NewFrame();
    // The engine's screen size is the drawable area the widgets were laid out in.
    io.DisplaySize = ImVec2(screen.x, screen.y);
    // Both display fields are set after the SDL back end's NewFrame, which writes the window's
    // values into them, and before ImGui::NewFrame, which reads them.
    io.DisplayFramebufferScale = ImVec2(1, 1);
    ImGui::NewFrame();
    ImDrawList& widgets = *ImGui::GetBackgroundDrawList();
    std::vector<Dropdown*> open;
    for (Canvas* canvas : Canvas::InDrawOrder(scene))
        canvas->ForEachInDrawOrder([&](Entity& e) {
            DrawEntity(scene, e, widgets, screen.y);
            // Only collected here: drawn on the spot, a list would be covered by the entities that
            // follow.
            if (auto* d = e.GetComponent<Dropdown>(); d && d->isExpanded() && d->isActiveAndEnabled())
                open.push_back(d);
        });
    // Open dropdown lists lie above every widget.
    for (Dropdown* d : open) {
        float scale = d->entity().GetComponent<RectTransform>()
                          ? d->entity().GetComponent<RectTransform>()->scale()
                          : 1;
        for (int i = 0; i < int(d->options().size()); ++i) {
            Rect r = d->OptionScreenRect(i);
            ImVec2 tl(r.min.x, screen.y - r.max.y), br(r.max.x, screen.y - r.min.y);
            bool chosen = i == d->value();
            widgets.AddRectFilled(tl, br, ToImColor(chosen ? Color{0.85f, 0.9f, 1, 1} : Color::White()));
            widgets.AddRect(tl, br, ToImColor(Scale(Color::White(), 0.7f)));
            // At scale 1 a row 30 px high puts its 14 px text 8 px below the row's top.
            float size = 14 * scale;
            widgets.AddText(font_, size, ImVec2(tl.x + 8 * scale, (tl.y + br.y - size) / 2),
                            ToImColor(Color{0.2f, 0.2f, 0.2f, 1}), d->options()[size_t(i)].c_str());
        }
        drawn_ += int(d->options().size());
    }
    ImDrawList& overlay = *ImGui::GetForegroundDrawList();
    for (auto& o : overlays_) o(scene, overlay);
    // Must run before this frame's images are queued, because the draw list holds bare texture
    // names and is only submitted at the end.
    FreeUnusedOverlayTextures();
    if (layer_)
        for (const OverlayItem& item : layer_->Collect(screen)) DrawOverlayItem(item, overlay, screen.y);
    ImGui::Render();
    drawCalls_ = 0;
    if (const ImDrawData* data = ImGui::GetDrawData())
        for (int i = 0; i < data->CmdListsCount; ++i) drawCalls_ += data->CmdLists[i]->CmdBuffer.Size;
    glViewport(0, 0, int(screen.x), int(screen.y));
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace th
