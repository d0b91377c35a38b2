#pragma once
// The root of a widget tree. Layout is authored in reference pixels for `referenceResolution`; on a
// window of another size every offset is multiplied by scaleFactor(), which follows the window's width,
// its height, or a blend of the two (`matchWidthOrHeight`). A canvas covers the whole window.
//
// Draw and pointer order: canvases with a higher `sortOrder` are on top (ties: the later one in the
// scene); inside a canvas children are on top of their parent and later siblings on top of earlier ones.
// A canvas below another canvas is a tree of its own with its own sort order.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

namespace th {

class TypeRegistry;

class Canvas : public Component {
public:
    // The window size the layout was made for, in pixels.
    Vec2 referenceResolution{1280, 720};
    // 0 follows the width, 1 the height; in between a logarithmic blend (0.5: a window twice as wide and
    // as high as the reference scales by 2, one twice as wide only by about 1.41).
    float matchWidthOrHeight = 0.5f;
    int32_t sortOrder = 0;

    // Screen pixels per reference pixel for the current window size.
    float scaleFactor() const;
    // The whole window, in screen pixels.
    Rect screenRect() const;

    // Active, enabled canvases of the scene, bottom first.
    static std::vector<Canvas*> InDrawOrder(const Scene& scene);
    // Visits the canvas entity and its active descendants bottom first (parents before children, earlier
    // siblings before later ones), leaving out the subtrees of nested canvases.
    void ForEachInDrawOrder(const std::function<void(Entity&)>& visit) const;

    // Every scene with widgets gets its pointer dispatcher here.
    void Awake() override;

    static void Register(TypeRegistry& types);
};

}  // namespace th
