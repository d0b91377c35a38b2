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
    // Vertical field of view in degrees (perspective only).
    float fieldOfView = 60;
    bool orthographic = false;
    // Half the vertical extent in metres (orthographic only).
    float orthographicSize = 5;
    float nearClip = 0.3f;
    float farClip = 1000;
    // Lower depths draw first; the highest-depth lens drawing to the screen is the main lens.
    float depth = 0;
    // Name of a render texture this lens draws into ("" = the screen). An Image widget showing a texture
    // of the same name displays it.
    std::string targetTexture;
    Color clearColor{0.55f, 0.7f, 0.9f, 1};
    LayerMask cullingMask = kAllLayers;

    // The lens drawing to the screen with the highest depth, or nullptr.
    static Lens* Main(const Scene& scene);

    static void Register(TypeRegistry& types);
};

}  // namespace th
