#pragma once
// A camera lens. Headless runs keep its settings; the renderer draws the scene through every active,
// enabled lens in depth order, into the window or into its target texture.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"

namespace th {

class TypeRegistry;

class Lens : public Component {
public:
    // Vertical field of view, degrees (perspective only); typically 45 to 70.
    float fieldOfView = 60;
    // Parallel projection instead of perspective; typically false (a top-down view may set it).
    bool orthographic = false;
    // Half the vertical extent, metres (orthographic only); typically 5 to 20.
    float orthographicSize = 5;
    // Distances of the near and far clipping planes from the lens, metres; typically 0.1 to 0.5 and
    // 500 to 2000. Their ratio decides the depth precision: keep the near plane as far out as the view
    // allows.
    float nearClip = 0.3f;
    float farClip = 1000;
    // Drawing order, no unit: lower depths draw first, and the highest-depth lens drawing to the screen
    // is the main lens. Typically -1 for a scene's own lens and 1 for the truck's, which then wins.
    float depth = 0;
    // Name of a render texture this lens draws into ("" = the screen, the typical value). An Image widget
    // showing a texture of the same name displays it.
    std::string targetTexture;
    // Colour of the cleared frame and of the sky straight up, RGB 0 to 1 as written to the screen (alpha
    // unused); typically a sky blue.
    Color clearColor{0.55f, 0.7f, 0.9f, 1};
    // Layers this lens draws; a mask or a list of layer names. Typically all layers.
    LayerMask cullingMask = kAllLayers;

    // The lens drawing to the screen with the highest depth, or nullptr.
    static Lens* Main(const Scene& scene);

    // The pose the frame is drawn from. A lens riding on a moving body (a camera rig on a truck) is drawn
    // between the body's last two physics steps, at the same time as the body itself, so that the body
    // does not judder in the picture at refresh rates other than the physics rate.
    void DrawnPose(Vec3& position, Quat& rotation) const;

    // Where a world point is drawn on a screen of `screenSize` pixels (origin bottom-left, y upward, as
    // widgets count), seen from the drawn pose. `ahead` is false for a point behind a perspective lens;
    // the position returned then still lies on the side (left or right, above or below) of the point.
    Vec2 WorldToScreen(const Vec3& world, Vec2 screenSize, bool& ahead) const;

    static void Register(TypeRegistry& types);
};

}  // namespace th
