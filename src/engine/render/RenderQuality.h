#pragma once
// What each engine quality level lets the renderer spend. On a software rasteriser nearly all of a frame
// is filling pixels, so the levels decide how many pixels the 3D view has (it is drawn smaller and scaled
// up to the window; widgets stay sharp), whether the sun casts shadows and into how large a map, how many
// local lights each pixel adds up, how much grass stands, and how many noise layers the ground's close-up
// texture has. Level 4, the highest the menu offers, is the full look; level 0 is for weak machines.

namespace th {

struct RenderQuality {
    // Side of the 3D view against the window's, 0.25 to 1.
    float renderScale = 1;
    bool shadows = true;
    // Edge of the sun's shadow map, texels.
    int shadowMapSize = 2048;
    // Local lights (headlights, lamps) lighting a pixel at most, nearest to the main lens first.
    int maxLocalLights = 8;
    // Share of a terrain's grass tufts that stand, on top of the terrain's own density.
    float grassDensity = 1;
    // The ground's close-up texture: false one noise layer, true three.
    bool fullTerrainDetail = true;

    // Levels 0 to 5 (the menu offers 0 to 4); below them the lowest row, above them the highest.
    static RenderQuality ForLevel(int level);
};

}  // namespace th
