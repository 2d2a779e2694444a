/*
 * Fetches the specimen pictures from a running server over HTTP and judges them by their decoded
 * pixels. The fixture starts one server for each test; Get returns the bare response, and Picture
 * also checks status and type and decodes the PNG. Two measures, mean colour and fine detail,
 * stand in for reference images, so the drawing may change as long as the pictures stay distinct,
 * detailed and repeatable.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>

#include "devserver/Server.h"
#include "engine/media/ImageCodec.h"

namespace devserver {
namespace {

// The span only points into body, which must outlive it. Passing it straight to Decode keeps even
// a temporary response alive for long enough.
std::span<const std::uint8_t> BytesOf(const std::string& body) {
    return {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
}

// The mean colour, packed, so two stains can be told apart.
std::uint32_t MeanColour(const engine::Texture2D& texture) {
    std::uint64_t sums[3] = {};
    for (int y = 0; y < texture.Height(); ++y) {
        for (int x = 0; x < texture.Width(); ++x) {
            const engine::Color32 pixel = texture.GetPixel(x, y);
            sums[0] += pixel.r;
            sums[1] += pixel.g;
            sums[2] += pixel.b;
        }
    }
    const std::uint64_t count = static_cast<std::uint64_t>(texture.Width()) * texture.Height();
    // Each mean is rounded down and takes eight bits, with red on top: 200, 100 and 50 give
    // 0xC86432. Alpha is left out, and the texture must have at least one pixel.
    return static_cast<std::uint32_t>((sums[0] / count) << 16 | (sums[1] / count) << 8 | (sums[2] / count));
}

// Share of horizontally neighbouring pixels that differ: high for a picture
// whose detail a blur would wash out.
double FineDetail(const engine::Texture2D& texture) {
    int differing = 0;
    for (int y = 0; y < texture.Height(); ++y) {
        for (int x = 1; x < texture.Width(); ++x) {
            differing += texture.GetPixel(x, y) == texture.GetPixel(x - 1, y) ? 0 : 1;
        }
    }
    // A row has one pair fewer than it has pixels, so a 1024 by 1024 slice has 1047552 pairs and
    // passes the 0.5 mark with more than 523776 differing. The width must be at least 2.
    return static_cast<double>(differing) / (texture.Height() * (texture.Width() - 1));
}

class SpecimenPicturesTest : public ::testing::Test {
protected:
    void SetUp() override { server->Start(); }

    httplib::Result Get(const Server& from, const std::string& path) const {
        httplib::Client client(from.BaseUrl());
        // A slice is drawn on its first request, slowly in a sanitised build on a busy machine.
        client.set_read_timeout(std::chrono::seconds(60));
        return client.Get(path);
    }

    std::shared_ptr<engine::Texture2D> Picture(const std::string& path) const {
        const httplib::Result result = Get(*server, path);
        EXPECT_TRUE(result && result->status == 200) << path;
        EXPECT_EQ(result->get_header_value("Content-Type"), "image/png");
        // Bytes that are no picture decode to null, so the tests check the pointer before they use
        // the texture.
        return result ? engine::ImageCodec::Decode(BytesOf(result->body)) : nullptr;
    }

    std::unique_ptr<Server> server = std::make_unique<Server>();
};

TEST_F(SpecimenPicturesTest, EverySpecimenHasAnIconInItsOwnColours) {
    // A set drops equal values, so nine entries at the end mean that no two icons share a mean
    // colour.
    std::set<std::uint32_t> colours;
    for (int id = 1001; id <= 1009; ++id) {
        const auto icon = Picture("/specimens/" + std::to_string(id) + "/icon.png");
        ASSERT_NE(icon, nullptr) << id;
        EXPECT_EQ(icon->Width(), 160);
        EXPECT_EQ(icon->Height(), 160);
        colours.insert(MeanColour(*icon));
    }
    EXPECT_EQ(colours.size(), 9u);
}

TEST_F(SpecimenPicturesTest, SlicesAreLargeFinelyDetailedAndDistinct) {
    const auto first = Picture("/specimens/1001/slice.png");
    const auto last = Picture("/specimens/1009/slice.png");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(first->Width(), 1024);
    EXPECT_EQ(first->Height(), 1024);
    // A smooth or flat picture, where most neighbours are equal, falls below this mark.
    EXPECT_GT(FineDetail(*first), 0.5);
    EXPECT_NE(MeanColour(*first), MeanColour(*last));
}

TEST_F(SpecimenPicturesTest, PicturesAreTheSameOnEveryRequestAndEveryServer) {
    // A second server in the same process shows that the pictures do not depend on the instance or
    // its address.
    Server other;
    other.Start();
    for (const std::string path : {"/specimens/1004/icon.png", "/specimens/1004/slice.png"}) {
        const httplib::Result once = Get(*server, path);
        const httplib::Result again = Get(*server, path);
        const httplib::Result elsewhere = Get(other, path);
        ASSERT_TRUE(once && again && elsewhere);
        // The encoded bytes are compared, which is stricter than equal pixels: the PNG encoding
        // has to be repeatable as well.
        EXPECT_EQ(once->body, again->body) << path;
        EXPECT_EQ(once->body, elsewhere->body) << path;
    }
}

TEST_F(SpecimenPicturesTest, UnknownSpecimensAndPicturesAreNotFound) {
    // The ids lie just outside 1001 to 1009 on either side; the others have an unknown picture
    // name, a wrong extension and an empty id.
    for (const std::string path : {"/specimens/1000/icon.png", "/specimens/1010/slice.png", "/specimens/1001/big.png",
                                   "/specimens/1001/icon.jpg", "/specimens//icon.png"}) {
        const httplib::Result result = Get(*server, path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 404) << path;
    }
}

TEST_F(SpecimenPicturesTest, ScriptedFailuresGoAheadOfThePicture) {
    const std::string path = "/specimens/1002/icon.png";
    // The queue is used up in order: a 404, then bytes that do not decode, then the real picture.
    // The last step shows that a failure leaves nothing behind on the path.
    server->ScriptOnce(path, Reply::Status(404));
    server->ScriptOnce(path, Reply::Garbage());
    EXPECT_EQ(Get(*server, path)->status, 404);
    EXPECT_EQ(engine::ImageCodec::Decode(BytesOf(Get(*server, path)->body)), nullptr);
    EXPECT_NE(Picture(path), nullptr);
}

}  // namespace
}  // namespace devserver
