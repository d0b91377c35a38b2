#pragma once
// Sky and fog of a scene. One per scene (the first active one counts); without one the renderer uses these
// defaults. The sky's zenith colour is the main lens's clear colour.

#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class Atmosphere : public Component {
public:
    Color horizonColor{0.78f, 0.84f, 0.9f};
    // Exponential-squared fog: visibility falls to 1/e at 1/fogDensity metres. 0 = no fog.
    float fogDensity = 0.0025f;
    // Light from the sky (top) and bounced off the ground (bottom), added to every surface.
    Color ambientSky{0.42f, 0.47f, 0.55f};
    Color ambientGround{0.25f, 0.22f, 0.18f};

    static void Register(TypeRegistry& types);
};

}  // namespace th
