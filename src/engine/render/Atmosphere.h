#pragma once
// Sky and fog of a scene. One per scene (the first active one counts); without one the renderer uses these
// defaults. The sky's zenith colour is `zenithColor` when it is opaque, else each lens's clear colour, so
// a scene can give every lens drawing to the screen (the truck's included) its weather's sky.

#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class Atmosphere : public Component {
public:
    Color horizonColor{0.78f, 0.84f, 0.9f};
    // Alpha 0: the lens's clear colour.
    Color zenithColor{0, 0, 0, 0};
    // Exponential-squared fog: visibility falls to 1/e at 1/fogDensity metres. 0 = no fog.
    float fogDensity = 0.0025f;
    // Light from the sky (top) and bounced off the ground (bottom), added to every surface.
    Color ambientSky{0.42f, 0.47f, 0.55f};
    Color ambientGround{0.25f, 0.22f, 0.18f};

    static void Register(TypeRegistry& types);
};

}  // namespace th
