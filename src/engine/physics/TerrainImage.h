#pragma once
// A square netpbm image of a terrain's heights, ground colours or grass density: PGM (grey, "P5" binary
// or "P2" text) or PPM (colour, "P6" or "P3"), 8 or 16 bits a sample. Row r covers z = r / (side - 1)
// of the terrain, column c covers x. Reading validates everything and reports what is wrong.

#include <filesystem>
#include <string>
#include <vector>

namespace th {

struct TerrainImage {
    int side = 0;      // pixels per side
    int channels = 0;  // 1 grey, 3 colour
    // Samples 0 to 1, row by row, `channels` per pixel.
    std::vector<float> values;

    bool empty() const { return side < 2; }
    // Bilinear sample of `channel` at fractions (u, v) of the terrain in x and z, clamped to the edges.
    float Sample(float u, float v, int channel = 0) const;

    // Reads `file`; `channels` 1 wants a PGM, 3 a PPM. On failure returns false with `error` saying why.
    static bool Read(const std::filesystem::path& file, int channels, TerrainImage& out, std::string& error);
};

}  // namespace th
