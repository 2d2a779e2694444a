/*
 * Checks how a photo of the slice in the eyepiece is taken, named, stored and reported. The
 * fixture pins the clock and the time zone so that the date in a file name can be compared
 * exactly. Capture starts a photo and returns the text of its toast, and Photos then lists what
 * reached the disk. Two tests work on names alone: one builds them with ImageFileName, the other
 * reads them back with the parsers. Both sides must use the same scale, in which a stage position
 * from -1 to 1 is written as 0 to 2000.
 */
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "app/foundation/AppInstance.h"
#include "app/laboratory/SlicePostProcessingEffect.h"
#include "laboratory/EyepieceFixture.h"
#include "support/ScopedEnvironment.h"

namespace ktplox {
namespace {

namespace fs = std::filesystem;
using Effect = SlicePostProcessingEffect;

// 2025-01-31 09:05:07 UTC.
constexpr std::int64_t CAPTURE_TIME_MS = 1738314307000;
constexpr const char* SUCCEEDED = "标本拍照成功，去晒报告吧";
constexpr const char* FAILED = "标本拍照失败";

// Photos in the logged-out user's directory, the clock at CAPTURE_TIME_MS in UTC.
class SliceCaptureTest : public testing::EyepieceFixture {
protected:
    void SetUp() override {
        EyepieceFixture::SetUp();
        // The expected names hold 09_05_07, which is the capture time in UTC. tzset makes the C
        // library read TZ again, which a function such as localtime_r need not do by itself.
        environment.Set("TZ", "UTC");
        tzset();
        AppInstance::SetClock([] { return CAPTURE_TIME_MS; });
    }

    // The clock is set through a static call and so is not tied to this test object; an empty
    // function takes its place here.
    void TearDown() override {
        AppInstance::SetClock({});
        EyepieceFixture::TearDown();
    }

    ~SliceCaptureTest() override { tzset(); }

    fs::path PhotoDir() const { return dataDir / "slice_images" / "0"; }

    // A missing directory counts as no photos, where directory_iterator would throw. Entries come
    // in no fixed order, so index 0 means something only when there is a single photo.
    std::vector<fs::path> Photos() const {
        std::vector<fs::path> photos;
        if (fs::is_directory(PhotoDir())) {
            for (const auto& entry : fs::directory_iterator(PhotoDir())) {
                photos.push_back(entry.path());
            }
        }
        return photos;
    }

    // Captures as the panel does and waits for the toast; "" when none came.
    std::string Capture() {
        // The count taken before the call tells the new toast from earlier ones, so a test may
        // capture more than once.
        std::size_t before = scriptedHost->CountOf("makeText");
        eyepiece->CaptureSliceImage(true, eyepiece->BlurSliderValue());
        if (!loop.RunUntil([&] { return scriptedHost->CountOf("makeText") > before; }, ANSWER_WAIT, 0.0)) {
            return "";
        }
        return scriptedHost->LastCall("makeText")->args.at(0);
    }

    engine::testing::ScopedEnvironment environment;
};

TEST_F(SliceCaptureTest, ThePhotoAtTheResetStateIsNamedInSinglePrecisionAndHoldsTheTexture) {
    ShowSpecimen("42");
    eyepiece->ResetEyepiece(true, 80.0f);
    loop.Step();
    EXPECT_EQ(Capture(), SUCCEEDED);
    auto photos = Photos();
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0].filename(), "image-42-513x513-2025_01_31_09_05_07-a253-b830-d0-l900-p1000x1000.png");

    std::ifstream file(photos[0], std::ios::binary);
    // The empty braces make an end-of-stream iterator, so the vector takes the file to its last
    // byte.
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    auto decoded = engine::ImageCodec::Decode(bytes);
    ASSERT_NE(decoded, nullptr);
    const auto& shown = sliceTexture->Surface();
    EXPECT_TRUE(std::equal(shown.Pixels().begin(), shown.Pixels().end(), decoded->Pixels().begin()));
    // Pixel 256 is the middle of 0 to 512. Two blank pictures would pass the comparison above, so
    // the centre must also have some blue.
    EXPECT_GT(shown.GetPixel(256, 256).b, 0) << "the slice, not an empty eyepiece";
}

TEST_F(SliceCaptureTest, TheNameRecordsFocusAndAStageBeyondItsEnds) {
    struct Case {
        glm::vec2 position;
        float distance;
        std::string settings;
    };
    // Values are written in thousandths and the stage is shifted by one: 0.25 gives (0.25 + 1) *
    // 1000 = 1250 and -0.5 gives 500, while -1.5 and 2.0 are held at 0 and 2000. The 0.9f passed
    // below is really about 0.89999998. Its single-precision product with 1000 rounds to 900, but
    // a double product cut to a whole number would give 899.
    for (const Case& c : {Case{{0.0f, 0.0f}, 0.0f, "a498-b0-d0-l900-p1000x1000"},
                          Case{{-1.5f, 2.0f}, 1.0f, "a498-b0-d1000-l900-p0x2000"},
                          Case{{0.25f, -0.5f}, 0.3f, "a498-b0-d300-l900-p1250x500"}}) {
        std::string name = Effect::ImageFileName("42", 513, 513, CAPTURE_TIME_MS, 157.0f / 315.0f, 0.0f, c.position,
                                                 c.distance, 0.9f);
        EXPECT_EQ(name, "image-42-513x513-2025_01_31_09_05_07-" + c.settings + ".png");
    }
}

TEST_F(SliceCaptureTest, NoSpecimenOrNoEffectCapturesNothingSilently) {
    // Capture would wait the full ANSWER_WAIT for a toast that must not come, so the call is made
    // directly and given two steps.
    eyepiece->CaptureSliceImage(true, 0.5f);
    loop.Step();
    loop.Step();
    EXPECT_EQ(scriptedHost->CountOf("makeText"), 0u);
    EXPECT_TRUE(Photos().empty());
}

TEST_F(SliceCaptureTest, ACaptureWhileNoSliceIsShownFails) {
    // Unlike in the silent case a specimen is current here, but its slice has not been shown, so
    // the user is told of the failure.
    SpecimenManager::Manager().SwitchSpecimen(Specimen("42"), true);
    EXPECT_EQ(Capture(), FAILED);
    EXPECT_TRUE(Photos().empty());
}

TEST_F(SliceCaptureTest, AnUnwritableDirectoryFailsWithAnErrorAndLeavesNoFile) {
    ShowSpecimen("42");
    fs::create_directories(PhotoDir().parent_path());
    // A plain file takes the directory's name, so no photo can be stored below it. The temporary
    // stream closes at the end of this statement, before the capture starts.
    std::ofstream(PhotoDir()) << "a file where the directory should be";
    EXPECT_EQ(Capture(), FAILED);
    EXPECT_TRUE(fs::is_regular_file(PhotoDir()));
    EXPECT_NE(LoggedText().find("capture slice image failed"), std::string::npos);
}

TEST(SliceImageNameTest, ParsersReadTheNamesBack) {
    struct Case {
        std::string path;
        std::string id;
        std::string a;
        std::string b;
        std::string d;
        std::string l;
        std::optional<glm::vec2> p;
    };
    // A number out of range or with stray characters reads as absent: a1001 and b12x give an empty
    // string, while a1000 passes. Accepted numbers come back in plain form, d0042 as 42 and +7 as
    // 7. A position needs exactly two numbers and is scaled back, so p0x2000 gives 0 / 1000 - 1 =
    // -1 and 2000 / 1000 - 1 = 1.
    const Case cases[] = {
        {"/data/slice_images/0/image-42-513x513-2025_01_31_09_05_07-a253-b830-d0-l900-p1000x1000.png", "42", "253",
         "830", "0", "900", glm::vec2{0.0f, 0.0f}},
        {"image-42-513x513-t-a1000-b0-d0-l0-p0x2000.png", "42", "1000", "0", "0", "0", glm::vec2{-1.0f, 1.0f}},
        {"image-42-a1001-b12x-d0042-l-p2001x1000", "42", "", "", "42", "", std::nullopt},
        {"image-42-a-b+7-p1000", "42", "", "7", "", "", std::nullopt},
        {"image-42", "42", "", "", "", "", std::nullopt},
        {"image", "", "", "", "", "", std::nullopt},
        {"image-lab9-513x513-t-a1-b2-d3-l4-p1000x1000.png", "lab9", "1", "2", "3", "4", glm::vec2{0.0f, 0.0f}},
        {"image-9-a5-pinfxnan-p10x20x30", "9", "5", "", "", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Effect::ParseImageSpecimentID(c.path), c.id) << c.path;
        auto parameters = Effect::ParseImageParameters(c.path);
        EXPECT_EQ(parameters.a, c.a) << c.path;
        EXPECT_EQ(parameters.b, c.b) << c.path;
        EXPECT_EQ(parameters.d, c.d) << c.path;
        EXPECT_EQ(parameters.l, c.l) << c.path;
        EXPECT_EQ(parameters.p, c.p) << c.path;
    }
}

}  // namespace
}  // namespace ktplox
