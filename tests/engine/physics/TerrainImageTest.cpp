// The terrain's images (heights, ground colours, grass) as level designers write them and as broken
// files arrive: every problem is refused with a reason, never a crash or a half-read image.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/physics/TerrainImage.h"

namespace th {
namespace {

namespace fs = std::filesystem;

// Writes each image to a temporary file, since the reader takes a path, and removes them all when
// the test ends, also after a failed assertion.
class TerrainImageTest : public testing::Test {
protected:
    // Process id and counter keep the names apart between processes and between calls. Binary mode
    // stops line ends from being translated, and the temporary stream is closed before the path is
    // returned.
    fs::path Write(const std::string& bytes) {
        fs::path p = fs::path(testing::TempDir()) / ("terrain_image_" + std::to_string(::getpid()) + "_" +
                                                     std::to_string(count_++) + ".pnm");
        std::ofstream(p, std::ios::binary) << bytes;
        files_.push_back(p);
        return p;
    }
    ~TerrainImageTest() override {
        for (const auto& f : files_) fs::remove(f);
    }
    int count_ = 0;
    std::vector<fs::path> files_;
};

TEST_F(TerrainImageTest, ReadsGreyAndColourImagesInBothForms) {
    TerrainImage img;
    std::string error;
    // Samples are divided by the stated maximum, so the third one is 5 / 10 = 0.5. Halfway along
    // the first row, between 0 and 10, sampling blends to 0.5 as well.
    ASSERT_TRUE(TerrainImage::Read(Write("P2\n# grass\n2 2\n10\n0 10\n5 10\n"), 1, img, error)) << error;
    EXPECT_EQ(img.side, 2);
    EXPECT_FLOAT_EQ(img.values[2], 0.5f);
    EXPECT_FLOAT_EQ(img.Sample(0.5f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(img.Sample(1.0f, 1.0f), 1.0f);

    std::string binary = "P6\n2 2\n255\n";
    // All four pixels are equal, so blending cannot change the result wherever the image is
    // sampled; channel 1 must give 128 / 255.
    for (int i = 0; i < 4; ++i) binary += std::string{char(255), char(128), char(0)};
    ASSERT_TRUE(TerrainImage::Read(Write(binary), 3, img, error)) << error;
    EXPECT_EQ(img.channels, 3);
    EXPECT_NEAR(img.Sample(0.3f, 0.7f, 1), 128.0f / 255.0f, 1e-5f);

    std::string wide = "P5 2 2 65535\n";
    // A maximum above 255 means two bytes per sample, high byte first: 0x80 0x00 is 32768. Read
    // the other way round it would be 128.
    for (int i = 0; i < 4; ++i) wide += std::string{char(0x80), char(0x00)};
    ASSERT_TRUE(TerrainImage::Read(Write(wide), 1, img, error)) << error;
    EXPECT_NEAR(img.values[0], 32768.0f / 65535.0f, 1e-5f);
}

TEST_F(TerrainImageTest, RefusesBrokenFilesSayingWhy) {
    struct Case {
        const char* what;
        std::string bytes;
        int channels;
        const char* says;
    };
    // The channel count decides which format is accepted. The 5000 by 5000 case has no pixels at
    // all, yet it is refused for its size, so the header is checked before the data. Twenty digits
    // do not fit into 64 bits and fail as a number; eleven digits do fit and fail the size check.
    const Case cases[] = {
        {"empty", "", 1, "is not a PGM image"},
        {"colour where grey is wanted", "P6 2 2 255\n............", 1, "is not a PGM image"},
        {"grey where colour is wanted", "P5 2 2 255\n....", 3, "is not a PPM image"},
        {"not square", "P2 2 3 255 0 0 0 0 0 0", 1, "square image"},
        {"too large", "P5 5000 5000 255\n", 1, "square image"},
        {"negative size", "P5 -2 -2 255\n", 1, "square image"},
        {"no maximum", "P5 2 2 0\n....", 1, "square image"},
        {"number with junk", "P5 2x 2 255\n....", 1, "square image"},
        {"a huge number", "P5 99999999999999999999 2 255\n", 1, "is not a PGM image"},
        {"a large number", "P5 99999999999 2 255\n", 1, "square image"},
        {"short binary data", "P5 4 4 255\n....", 1, "ends early"},
        {"short text data", "P2 2 2 255 1 2 3", 1, "bad or missing sample"},
        {"a word among the samples", "P2 2 2 255 1 two 3 4", 1, "bad or missing sample"},
        {"a negative sample", "P2 2 2 255 1 -2 3 4", 1, "bad or missing sample"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerrainImage img;
        img.side = 9;  // must be cleared
        std::string error;
        EXPECT_FALSE(TerrainImage::Read(Write(c.bytes), c.channels, img, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_TRUE(img.empty());
    }
    TerrainImage img;
    std::string error;
    EXPECT_FALSE(TerrainImage::Read("/no/such/file.pgm", 1, img, error));
    EXPECT_EQ(error, "cannot be read");
}

TEST_F(TerrainImageTest, SamplesAboveTheMaximumReadAsFull) {
    TerrainImage img;
    std::string error;
    // 20 of at most 10 would be 2.0; it is held at 1.0, and the file is still accepted.
    ASSERT_TRUE(TerrainImage::Read(Write("P2 2 2 10 0 20 10 10"), 1, img, error)) << error;
    EXPECT_FLOAT_EQ(img.values[1], 1.0f);
}

}  // namespace
}  // namespace th
