// Textures read by game code: PNG decoding, the picture's orientation, clamp and repeat addressing at
// and beyond the edges, and files that are not what they claim to be.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <stb_image_write.h>

#include "engine/render/Texture2D.h"

namespace th {
namespace {

// Gives each test a temporary folder of its own for the files it writes, and deletes the folder
// with its contents afterwards.
class Texture2DTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "timberhaul-tex-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable string, and the path
        // is taken from it only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the file is complete when
        // its path is returned. Binary mode and the string's own length keep zero bytes and line
        // ends as given.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return dir_ / name;
    }
    // A 3 × 2 picture; the top row red, green, blue; the bottom row white, black, grey.
    std::filesystem::path Picture(int channels) {
        const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};
        std::vector<uint8_t> pixels;
        // With one channel only the red byte of each pixel is kept, which makes the grey rows 255,
        // 0, 0 and 255, 0, 128.
        for (int i = 0; i < 6; ++i) {
            if (channels == 1)
                pixels.push_back(rgb[i * 3]);
            else
                pixels.insert(pixels.end(), rgb + i * 3, rgb + i * 3 + 3);
        }
        auto file = dir_ / ("picture" + std::to_string(channels) + ".png");
        // Rows go in top first and tightly packed, with a stride of 3 × channels bytes.
        EXPECT_TRUE(stbi_write_png(file.c_str(), 3, 2, channels, pixels.data(), 3 * channels));
        return file;
    }
    std::filesystem::path dir_;
};

TEST_F(Texture2DTest, TexelZeroIsTheLowerLeftCornerOfThePicture) {
    std::string error;
    auto t = Texture2D::LoadPng(Picture(3), error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->width(), 3);
    EXPECT_EQ(t->height(), 2);
    // y counts upwards, so row 0 is the bottom row that was written last, and the red pixel of the
    // top row is found at (0, 1).
    EXPECT_EQ(t->GetPixel(0, 0), Color(1, 1, 1, 1));
    EXPECT_EQ(t->GetPixel(1, 0), Color(0, 0, 0, 1));
    EXPECT_NEAR(t->GetPixel(2, 0).g, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(t->GetPixel(0, 1), Color(1, 0, 0, 1));
    EXPECT_EQ(t->GetPixel(2, 1), Color(0, 0, 1, 1));

    auto grey = Texture2D::LoadPng(Picture(1), error);
    ASSERT_TRUE(grey) << error;
    EXPECT_EQ(grey->GetPixel(0, 1), Color(1, 1, 1, 1)) << "a grey file reads as equal channels";
}

TEST_F(Texture2DTest, ReadsOutsideThePictureFollowTheWrapMode) {
    std::string error;
    auto t = Texture2D::LoadPng(Picture(3), error);
    ASSERT_TRUE(t) << error;
    struct Case {
        int x, y;
        Color clamp, repeat;
    };
    const Color white{1, 1, 1, 1}, red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    // Repeat must give a remainder that is not negative, whereas -7 % 3 is -1 in C++. On this 3 ×
    // 2 picture, (-7, -7) wraps to (-7 + 9, -7 + 8) = (2, 1), and 1000000 = 3 × 333333 + 1 wraps
    // to column 1.
    const Case cases[] = {
        {3, 0, t->GetPixel(2, 0), white},  // one past the right edge
        {3, 2, blue, white},               // past the top right corner
        {-1, 0, white, t->GetPixel(2, 0)},
        {0, -1, white, red},
        {1, 5, t->GetPixel(1, 1), t->GetPixel(1, 1)},
        {-7, -7, white, t->GetPixel(2, 1)},
        {1000000, 0, t->GetPixel(2, 0), t->GetPixel(1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // The mode is switched on the same loaded texture between two reads, so GetPixel has to
        // look at it on each call.
        t->wrapMode = Texture2D::WrapMode::Clamp;
        EXPECT_EQ(t->GetPixel(c.x, c.y), c.clamp);
        t->wrapMode = Texture2D::WrapMode::Repeat;
        EXPECT_EQ(t->GetPixel(c.x, c.y), c.repeat);
    }
}

TEST_F(Texture2DTest, FilesThatAreNotReadablePicturesAreRefusedWithAReason) {
    // The header pieces below contain zero bytes and are therefore built with explicit lengths; a
    // plain literal would end at the first zero.
    std::string signature = "\x89PNG\r\n\x1a\n";
    // A header claiming 9000 × 9000 pixels (stb_image reads the size before any pixel).
    std::string huge = signature + std::string("\0\0\0\x0dIHDR", 8) +
                       std::string("\0\0\x23\x28\0\0\x23\x28", 8) + std::string("\x08\x02\0\0\0", 5) +
                       std::string(4, '\0');
    std::string whole;
    {
        std::ifstream in(Picture(3), std::ios::binary);
        // Keeps the bytes of a valid picture, so that the "cut short" case can begin correctly and
        // break off halfway.
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* what;
        std::filesystem::path file;
        const char* reason;
    };
    // The cases fail at different stages: opening the file, checking the signature, reading the
    // header, the size limit and decoding. The JPEG bytes carry a .png name, so the content
    // decides and not the extension.
    const Case cases[] = {
        {"missing", dir_ / "none.png", "cannot be read"},
        {"empty", Write("empty.png", ""), "not a PNG"},
        {"text", Write("text.png", "hello, this is not an image at all"), "not a PNG"},
        {"a JPEG", Write("photo.png", "\xff\xd8\xff\xe0 JFIF"), "not a PNG"},
        {"signature only", Write("sig.png", signature), "not a readable PNG"},
        {"cut short", Write("cut.png", whole.substr(0, whole.size() / 2)), "cannot be decoded"},
        {"too large", Write("huge.png", huge), "9000x9000"},
        {"a folder", dir_, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each case, so a reason left by the previous one cannot satisfy the search.
        std::string error;
        EXPECT_EQ(Texture2D::LoadPng(c.file, error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(TextureRefData, OnlyPngPathsInsideTheAssetFolderAreAccepted) {
    struct NoRefs : RefResolver {
        Entity& ResolveEntity(const std::string& p) override { throw DataError(p); }
        void CheckTemplate(const std::string&) override {}
    } r;
    TextureRef t;
    FieldTraits<TextureRef>::FromJson(t, Json("maps/rocks.png"), r);
    EXPECT_EQ(t.name(), "maps/rocks.png");
    EXPECT_EQ(FieldTraits<TextureRef>::ToJson(t), Json("maps/rocks.png"));
    // t still holds the path from above, so being empty afterwards shows that null clears an
    // earlier value.
    FieldTraits<TextureRef>::FromJson(t, Json(nullptr), r);
    EXPECT_TRUE(t.empty());
    // Covers upward steps at the start and in the middle, an absolute path, another extension and
    // values that are not strings. The empty string is refused too, although null is accepted as
    // "no texture".
    for (const Json& bad : {Json("../secret.png"), Json("/etc/map.png"), Json("maps/../../x.png"),
                            Json("maps/rocks.jpg"), Json(""), Json(5), Json::array()})
        EXPECT_THROW(FieldTraits<TextureRef>::FromJson(t, bad, r), DataError) << bad.dump();
}

}  // namespace
}  // namespace th
