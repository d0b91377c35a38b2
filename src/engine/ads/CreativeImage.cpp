#include "engine/ads/CreativeImage.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace th {

namespace {

bool StartsWith(std::string_view bytes, const unsigned char* magic, size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

// The JPEG decoder as Debian 12 ships it (stb_image of 2022-09) trusts two things a hostile file can get
// wrong, both found by the creative fuzz target: the sixteen counts of a Huffman table, which it writes
// past the table when they add up to more than its 256 symbols, and that a scan uses only Huffman tables
// the file has defined, when it reads an undefined one's uninitialised lookup table and indexes past its
// symbols. No JPEG that decoders accept breaks either, so such a file is refused here, before the decoder
// sees it. Table counts are checked at every DHT marker in the file; the tables a scan uses, along the
// file's markers as the decoder walks them (over junk between segments, through each scan's
// entropy-coded data to the next marker). Where the two walks could differ this one refuses more.
class JpegTablesCheck {
public:
    explicit JpegTablesCheck(std::string_view bytes)
        : p_(reinterpret_cast<const unsigned char*>(bytes.data())), n_(bytes.size()) {}

    // "" when the file's tables are sound, else what is wrong.
    std::string Problem() {
        // Every DHT marker wherever it stands: the decoder finds markers in junk between segments too.
        for (size_t i = 0; i + 4 <= n_; ++i)
            if (p_[i] == 0xFF && p_[i + 1] == 0xC4 &&
                !Tables(i + 4, long(size_t(p_[i + 2]) << 8 | p_[i + 3]) - 2))
                return "a Huffman table holds more than 256 codes";
        size_t i = 2;  // after SOI
        while (i + 1 < n_) {
            if (p_[i] != 0xFF) {  // junk between segments, which the decoder skips over
                ++i;
                continue;
            }
            unsigned char m = p_[i + 1];
            if (m == 0xFF) {  // fill byte
                ++i;
                continue;
            }
            if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {  // no length
                i += 2;
                continue;
            }
            if (m == 0xD9 || i + 3 >= n_) return "";  // end of image
            size_t length = size_t(p_[i + 2]) << 8 | p_[i + 3];
            if (m == 0xC4) MarkDefined(i + 4, long(length) - 2);
            if (m == 0xC0 || m == 0xC1) progressive_ = false;
            if (m == 0xC2) progressive_ = true;
            if (m == 0xDA) {
                if (!ScanTablesDefined(i + 4)) return "a scan uses a Huffman table the file does not define";
                i = AfterEntropyData(i + 2 + length);
                continue;
            }
            i += 2 + length;
        }
        return "";
    }

private:
    unsigned char At(size_t i) const { return i < n_ ? p_[i] : 0; }  // the decoder reads 0 past the end

    // A DHT segment, table after table while its length says more follow (each read whole, as the
    // decoder does): false when one holds more than 256 codes.
    bool Tables(size_t t, long left) const {
        while (left > 0 && t < n_) {
            size_t symbols = 0;
            for (size_t k = 1; k <= 16; ++k) symbols += At(t + k);
            if (symbols > 256) return false;
            t += 17 + symbols;
            left -= long(17 + symbols);
        }
        return true;
    }
    void MarkDefined(size_t t, long left) {
        while (left > 0 && t < n_) {
            unsigned char q = At(t);
            size_t symbols = 0;
            for (size_t k = 1; k <= 16; ++k) symbols += At(t + k);
            if ((q >> 4) <= 1 && (q & 15) <= 3) defined_[q >> 4][q & 15] = true;
            t += 17 + symbols;
            left -= long(17 + symbols);
        }
    }

    // The tables an SOS segment's components use: both in a baseline scan; in a progressive one the DC
    // table in a first DC scan, the AC table in an AC scan, none when refining DC.
    bool ScanTablesDefined(size_t s) const {
        size_t count = At(s);
        size_t after = s + 1 + 2 * count;
        unsigned char start = At(after), approx = At(after + 2);
        for (size_t c = 0; c < count; ++c) {
            unsigned char tables = At(s + 2 + 2 * c);
            int dc = tables >> 4, ac = tables & 15;
            if (dc > 3 || ac > 3) return true;  // the decoder refuses these itself
            bool needDc = !progressive_ || (start == 0 && (approx >> 4) == 0);
            bool needAc = !progressive_ || start != 0;
            if ((needDc && !defined_[0][dc]) || (needAc && !defined_[1][ac])) return false;
        }
        return true;
    }

    // The next marker after a scan's entropy-coded data: an FF followed by neither 00 (a stuffed FF)
    // nor a restart marker.
    size_t AfterEntropyData(size_t i) const {
        for (; i + 1 < n_; ++i)
            if (p_[i] == 0xFF && p_[i + 1] != 0x00 && !(p_[i + 1] >= 0xD0 && p_[i + 1] <= 0xD7)) return i;
        return n_;
    }

    const unsigned char* p_;
    size_t n_;
    bool progressive_ = false;
    bool defined_[2][4] = {};
};

// The PNG decoder sizes its buffer for the image data by what each chunk claims before it reads the
// chunk: a file of a few bytes claiming a 2 GiB chunk makes it ask for 2 GiB (found by the creative fuzz
// target). A chunk of a real file fits in what follows it, so a chunk that claims more than the file
// holds is refused here.
bool PngChunksFit(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    for (size_t i = 8; i + 8 <= n;) {
        uint64_t length =
            uint64_t(p[i]) << 24 | uint64_t(p[i + 1]) << 16 | uint64_t(p[i + 2]) << 8 | p[i + 3];
        if (length + 12 > n - i) return false;  // length, type, data and checksum
        if (std::memcmp(p + i + 4, "IEND", 4) == 0) break;
        i += 12 + length;
    }
    return true;
}

}  // namespace

std::shared_ptr<const OverlayImage> DecodeCreative(std::string_view bytes, std::string& error, int maxSide) {
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const unsigned char kJpeg[] = {0xFF, 0xD8, 0xFF};
    if (!StartsWith(bytes, kPng, sizeof kPng) && !StartsWith(bytes, kJpeg, sizeof kJpeg)) {
        error = "the creative is neither a PNG nor a JPEG image";
        return nullptr;
    }
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "the creative is too large";
        return nullptr;
    }
    if (StartsWith(bytes, kPng, sizeof kPng) && !PngChunksFit(bytes)) {
        error =
            "the creative cannot be decoded as a PNG image (a chunk claims more bytes than the file holds)";
        return nullptr;
    }
    if (StartsWith(bytes, kJpeg, sizeof kJpeg))
        if (std::string why = JpegTablesCheck(bytes).Problem(); !why.empty()) {
            error = "the creative cannot be decoded as a JPEG image (" + why + ")";
            return nullptr;
        }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &channels)) {
        error = std::string("the creative's image header cannot be read (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    if (w < 1 || h < 1 || w > maxSide || h > maxSide) {
        error = "the creative is " + std::to_string(w) + "x" + std::to_string(h) + " pixels; at most " +
                std::to_string(maxSide) + " a side are shown";
        return nullptr;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("the creative cannot be decoded (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    auto image = std::make_shared<OverlayImage>();
    image->width = w;
    image->height = h;
    image->rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    return image;
}

}  // namespace th
