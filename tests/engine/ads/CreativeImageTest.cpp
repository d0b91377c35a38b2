// Decoding creatives: PNG and JPEG by their first bytes, sizes checked before anything is decoded.

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <string>

#include "AdTestServer.h"
#include "engine/ads/CreativeImage.h"

namespace th::test {
namespace {

std::string MakeJpeg(int w, int h) {
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 3, 200);
    std::string out;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<size_t>(size));
        },
        &out, w, h, 3, pixels.data(), 90);
    return out;
}

// A PNG signature and header chunk that claim `w` × `h` pixels, with no image data after them.
std::string PngHeaderOnly(uint32_t w, uint32_t h) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&s](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
    };
    be32(13);
    s += "IHDR";
    be32(w);
    be32(h);
    s += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0);  // the checksum is not looked at before the data
    return s;
}

// MakeJpeg's file with its first Huffman table claiming 300 codes, or with its scan using table 3 of
// each class, which the file does not define.
std::string JpegWithOversizedTable() {
    std::string j = MakeJpeg(16, 9);
    size_t dht = j.find("\xFF\xC4");
    j[dht + 5] = static_cast<char>(255);  // 1-bit codes: 255 ...
    j[dht + 6] = static_cast<char>(45);   // ... and 45 more of 2 bits
    return j;
}
std::string JpegScanWithUndefinedTables() {
    std::string j = MakeJpeg(16, 9);
    size_t sos = j.find("\xFF\xDA");
    j[sos + 6] = static_cast<char>(0x33);
    return j;
}

TEST(CreativeImage, DecodesPngAndJpegToTopFirstRgba) {
    std::string error;
    auto png = DecodeCreative(MakePng(8, 4), error);
    ASSERT_TRUE(png) << error;
    EXPECT_EQ(png->width, 8);
    EXPECT_EQ(png->height, 4);
    ASSERT_EQ(png->rgba.size(), 8u * 4 * 4);
    // MakePng's green grows downwards: the first row is the top one.
    EXPECT_EQ(png->rgba[1], 0);
    EXPECT_EQ(png->rgba[(3 * 8) * 4 + 1], 255);
    EXPECT_EQ(png->rgba[3], 255);

    auto jpeg = DecodeCreative(MakeJpeg(16, 9), error);
    ASSERT_TRUE(jpeg) << error;
    EXPECT_EQ(jpeg->width, 16);
    EXPECT_EQ(jpeg->rgba[3], 255);  // opaque, with an alpha channel added
}

TEST(CreativeImage, RefusesWhatIsNotAShowableImage) {
    struct Case {
        const char* name;
        std::string bytes;
        int maxSide;
        const char* error;
    } cases[] = {
        {"gif", "GIF89a\x01\x00\x01\x00", kMaxCreativeSide, "neither a PNG nor a JPEG"},
        {"empty", "", kMaxCreativeSide, "neither a PNG nor a JPEG"},
        {"huge header", PngHeaderOnly(100000, 100000), kMaxCreativeSide, "header cannot be read"},
        {"large header", PngHeaderOnly(5000, 5000), kMaxCreativeSide, "5000x5000 pixels; at most 4096"},
        {"zero width", PngHeaderOnly(0, 10), kMaxCreativeSide, "header cannot be read"},
        {"header only", PngHeaderOnly(10, 10), kMaxCreativeSide, "cannot be decoded"},
        {"too tall for the limit", MakePng(2, 65), 64, "2x65 pixels; at most 64 a side"},
        {"truncated jpeg", MakeJpeg(32, 32).substr(0, 40), kMaxCreativeSide, "cannot be"},
        // Files the packaged decoder would read or write past its tables on.
        {"png chunk past the end", MakePng(8, 4).substr(0, 33) + std::string("\x7F\xFF\xFF\xFFIDAT", 8),
         kMaxCreativeSide, "a chunk claims more bytes than the file holds"},
        {"jpeg table of 300 codes", JpegWithOversizedTable(), kMaxCreativeSide,
         "cannot be decoded as a JPEG image (a Huffman table holds more than 256 codes)"},
        {"jpeg scan on undefined tables", JpegScanWithUndefinedTables(), kMaxCreativeSide,
         "a scan uses a Huffman table the file does not define"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(DecodeCreative(c.bytes, error, c.maxSide)) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
    std::string error;
    EXPECT_TRUE(DecodeCreative(MakePng(64, 64), error, 64)) << error;
}

}  // namespace
}  // namespace th::test
