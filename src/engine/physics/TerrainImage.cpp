/*
 * Loads square netpbm images into floats of 0 to 1 and samples them between pixels. The header is
 * read token by token and checked before the samples are allocated, then the samples follow as raw
 * bytes or as text. The result is handed over only at the end, so a failed read leaves an empty
 * image, for which sampling gives 0.
 */
#include "engine/physics/TerrainImage.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>

namespace th {

namespace {

// Swallows the one whitespace character that ends a token. Binary images rely on this: after the
// maximum the stream stands exactly on the first sample byte. A last token ended by the end of the
// file counts too.
bool ReadToken(std::istream& in, std::string& tok) {
    tok.clear();
    char c;
    while (in.get(c)) {
        if (c == '#') {
            std::string rest;
            std::getline(in, rest);
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!tok.empty()) return true;
            continue;
        }
        tok += c;
        if (tok.size() > 16) return false;  // no number of ours is this long
    }
    return !tok.empty();
}

// The whole token must be a number that fits: "12a" and an overflow fail. A minus sign passes, so
// callers check the range.
bool ToInt(const std::string& s, int& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

float TerrainImage::Sample(float u, float v, int channel) const {
    if (empty() || channel < 0 || channel >= channels) return 0;
    float fx = std::clamp(u, 0.0f, 1.0f) * float(side - 1), fz = std::clamp(v, 0.0f, 1.0f) * float(side - 1);
    // Capped at side - 2 so that x0 + 1 exists. With side 257, u = 1 gives fx = 256, x0 = 255 and
    // tx = 1, which is exactly the last column.
    int x0 = std::min(int(fx), side - 2), z0 = std::min(int(fz), side - 2);
    float tx = fx - float(x0), tz = fz - float(z0);
    auto at = [&](int x, int z) {
        return values[(size_t(z) * size_t(side) + size_t(x)) * size_t(channels) + size_t(channel)];
    };
    float a = at(x0, z0) + (at(x0 + 1, z0) - at(x0, z0)) * tx;
    float b = at(x0, z0 + 1) + (at(x0 + 1, z0 + 1) - at(x0, z0 + 1)) * tx;
    return a + (b - a) * tz;
}

bool TerrainImage::Read(const std::filesystem::path& file, int channels, TerrainImage& out,
                        std::string& error) {
    out = TerrainImage{};
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    const char* binary = channels == 3 ? "P6" : "P5";
    const char* text = channels == 3 ? "P3" : "P2";
    const char* kind = channels == 3 ? "a PPM image (P6 or P3 header)" : "a PGM image (P5 or P2 header)";
    std::string magic, tw, th, tm;
    if (!ReadToken(in, magic) || (magic != binary && magic != text) || !ReadToken(in, tw) ||
        !ReadToken(in, th) || !ReadToken(in, tm)) {
        error = std::string("is not ") + kind;
        return false;
    }
    int w = 0, h = 0, maxv = 0;
    if (!ToInt(tw, w) || !ToInt(th, h) || !ToInt(tm, maxv) || w != h || w < 2 || w > 4097 || maxv < 1 ||
        maxv > 65535) {
        error = "needs a square image of 2 to 4097 pixels with a maximum of 1 to 65535, has " + tw + "x" +
                th + " max " + tm;
        return false;
    }
    // At most 4097 * 4097 * 3 = 50,356,227 samples, thanks to the check on the side above.
    size_t n = size_t(w) * size_t(w) * size_t(channels);
    std::vector<float> values(n, 0);
    if (magic == binary) {
        size_t bytes = maxv > 255 ? 2 : 1;
        std::vector<unsigned char> raw(n * bytes);
        in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
        if (in.gcount() != static_cast<std::streamsize>(raw.size())) {
            error = "ends early (" + std::to_string(in.gcount()) + " of " + std::to_string(raw.size()) +
                    " bytes)";
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            // Two-byte samples have the high byte first: 1, 2 reads as 258. A sample above the
            // maximum is cut to 1 below.
            int v = bytes == 2 ? (raw[2 * i] << 8 | raw[2 * i + 1]) : raw[i];
            values[i] = std::min(1.0f, float(v) / float(maxv));
        }
    } else {
        std::string tok;
        for (size_t i = 0; i < n; ++i) {
            int v = 0;
            if (!ReadToken(in, tok) || !ToInt(tok, v) || v < 0) {
                error = "has a bad or missing sample at " + std::to_string(i) + " of " + std::to_string(n);
                return false;
            }
            values[i] = std::min(1.0f, float(v) / float(maxv));
        }
    }
    out.side = w;
    out.channels = channels;
    out.values = std::move(values);
    return true;
}

}  // namespace th
