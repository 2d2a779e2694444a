/*
 * Checks what a request holds before it is sent: its address, its JSON or multipart body, its
 * content type and its text form. Requests are filled with Add or AddFile, then read through
 * CreatePostContent for the real bytes and through ToString for a form with credentials masked.
 * The fixture stores two hosts, one of which a request picks while it is being constructed. The
 * remaining tests cover the default answer data, the masking of answers and the texts of the
 * failure types.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "app/foundation/AppInstance.h"
#include "app/foundation/BaseData.h"
#include "app/foundation/DataRequestException.h"
#include "app/foundation/LogMasking.h"
#include "app/foundation/PostJSONDataRequest.h"
#include "app/foundation/PostMultipartDataRequest.h"
#include "appsupport/AppState.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "support/TempDir.h"

namespace ktplox {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

// Keeps zero bytes, which the multipart test needs for its file content.
std::string Text(const engine::net::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class RequestTypesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Settings::Set("api_host", "https://api.example.test");
        engine::Settings::Set("test_api_host", "https://test-api.example.test");
    }

    // As a member it is created before SetUp and destroyed after the test body, so it spans every
    // change a test makes to the app state.
    ktplox::testing::AppStateGuard appState;
};

TEST_F(RequestTypesTest, BaseIsChosenWhenTheRequestIsBuilt) {
    PostJSONDataRequest<BaseData> before("/init");
    AppInstance::TestApi = true;
    PostJSONDataRequest<BaseData> during("/init");
    // Switched back before the addresses are compared, so "during" can only name the test host if
    // it was fixed at construction.
    AppInstance::TestApi = false;

    EXPECT_EQ(before.url, "https://api.example.test/talmorith/init");
    EXPECT_EQ(during.url, "https://test-api.example.test/talmorith/init");
}

TEST_F(RequestTypesTest, DefaultsOfARequest) {
    PostJSONDataRequest<BaseData> request("/login");
    EXPECT_TRUE(request.responseNeedDecrypt);
    EXPECT_EQ(request.responseJSONDataType, BaseData::ResponseJSONDataType::Object);
    EXPECT_EQ(request.responseJSONDataName, "data");
    EXPECT_EQ(request.maxRequestTimes, 3);

    // Format() does not pass an empty name on but answers with the default again.
    request.responseJSONDataName = "";
    EXPECT_EQ(request.Format().dataName, "data");
}

TEST_F(RequestTypesTest, JSONBodyIsCompactUtf8InInsertionOrder) {
    PostJSONDataRequest<BaseData> request("/fillUserInfo");
    // The second userId replaces the value yet keeps the first one's place, so the body starts
    // with u2. Chinese text stays plain UTF-8, while quotes and line breaks are escaped.
    request.Add("userId", "u1").Add("nickname", "小明 \"星\"\n").Add("age", 9).Add("userId", "u2");

    const HttpContent content = request.CreatePostContent();
    EXPECT_EQ(content.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(Text(content.bytes), R"({"userId":"u2","nickname":"小明 \"星\"\n","age":9})");
}

TEST_F(RequestTypesTest, GivenParametersAreTheBody) {
    JSON parameters = JSON::object();
    // Added before "a" to show that the keys are not sorted.
    parameters["z"] = 1;
    parameters["a"] = JSON::array({true, nullptr});
    PostJSONDataRequest<BaseData> request("/x", parameters);
    EXPECT_EQ(Text(request.CreatePostContent().bytes), R"({"z":1,"a":[true,null]})");
}

TEST_F(RequestTypesTest, TextFormMasksCredentialsAtAnyDepth) {
    PostJSONDataRequest<BaseData> request("/login");
    // The names decide what is masked: code, token, verifyCode and the nested accessToken and
    // refreshToken, but not phone. A masked number turns into a string, so 4321 is shown as
    // "******" in quotes.
    request.Add("phone", "13800000000")
        .Add("code", "123456")
        .Add("token", "T-SECRET")
        .Add("user", JSON::parse(R"({"accessToken": "A-SECRET", "list": [{"refreshToken": "R-SECRET"}], "n": 1})"))
        .Add("verifyCode", 4321);

    const std::string text = request.ToString();
    EXPECT_EQ(text, std::string("POST: https://api.example.test/talmorith/login, parameters: ") +
                        R"({"phone":"13800000000","code":"******","token":"******",)" +
                        R"("user":{"accessToken":"******","list":[{"refreshToken":"******"}],"n":1},)" +
                        R"("verifyCode":"******"})");
    // The body itself is untouched.
    EXPECT_THAT(Text(request.CreatePostContent().bytes), HasSubstr("T-SECRET"));
}

TEST(LogMaskingTest, AnswersKeepTheirCodeAndLoseTheirTokens) {
    const JSON answer = JSON::parse(
        R"({"code":2000,"msg":"","data":{"token":{"token":"T","expire":1},"items":[{"verifyCode":"1"}]}})");
    // In an answer the code is the result and stays readable, whereas a request's code is masked.
    // A token that is an object is replaced as a whole, its expire field included.
    EXPECT_EQ(LogMasking::DescribeAnswer(answer, 0),
              R"({"code":2000,"msg":"","data":{"token":"******","items":[{"verifyCode":"******"}]}})");
    // A discarded value is what the JSON library gives for text it could not parse; only the size
    // passed as second argument is left to show.
    EXPECT_EQ(LogMasking::DescribeAnswer(JSON(JSON::value_t::discarded), 42), "(not JSON, 42 bytes)");
}

TEST_F(RequestTypesTest, MultipartBodyLayout) {
    TempDir dir;
    const auto photo = dir / "slice_images" / "u1" / "image-7.png";
    engine::Files::CreateDirectories(photo.parent_path());
    engine::Files::WriteBytes(photo, std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0, 1});

    PostMultipartDataRequest<BaseData> request("/uploadSliceImage");
    // Parts with an empty name are dropped, so four calls leave two parts. "/nothing" is not read
    // either, or building the body would fail.
    request.Add("userId", "u1").Add("", "ignored").AddFile("file", photo.string()).AddFile("", "/nothing");
    ASSERT_EQ(request.Parts().size(), 2u);

    const HttpContent content = request.CreatePostContent();
    ASSERT_THAT(content.contentType, MatchesRegex("multipart/form-data; boundary=[0-9a-f-]{36}"));
    // The boundary differs for each body, so it is taken from the header to build the expected
    // text.
    const std::string boundary = content.contentType.substr(content.contentType.find('=') + 1);
    // Each part opens with "--" and the boundary, and the last line adds a closing "--". Only the
    // last component of the path becomes the filename. The file bytes are given with their length
    // of 6 because they contain a zero, at which a plain literal would end.
    const std::string expected = "--" + boundary + "\r\n" +
                                 "Content-Type: text/plain; charset=utf-8\r\n"
                                 "Content-Disposition: form-data; name=\"userId\"\r\n"
                                 "\r\n"
                                 "u1\r\n"
                                 "--" + boundary + "\r\n" +
                                 "Content-Type: image/png\r\n"
                                 "Content-Disposition: form-data; name=\"file\"; filename=\"image-7.png\"\r\n"
                                 "\r\n" +
                                 std::string("\x89PNG\0\x01", 6) + "\r\n"
                                 "--" + boundary + "--\r\n";
    EXPECT_EQ(Text(content.bytes), expected);
}

TEST_F(RequestTypesTest, EveryMultipartBodyHasItsOwnBoundary) {
    PostMultipartDataRequest<BaseData> request("/upload");
    request.Add("a", "b");
    // Both bodies come from the same request, so the boundary belongs to the body and not to the
    // request.
    EXPECT_NE(request.CreatePostContent().contentType, request.CreatePostContent().contentType);
}

TEST_F(RequestTypesTest, MultipartFileThatCannotBeReadFailsTheBody) {
    TempDir dir;
    PostMultipartDataRequest<BaseData> request("/upload");
    // Adding a missing file is accepted; the failure shows only when the body is built and the
    // file is read.
    request.AddFile("file", (dir / "missing.png").string());
    EXPECT_THROW(request.CreatePostContent(), engine::IOException);
}

TEST_F(RequestTypesTest, MultipartTextFormShowsPartsWithCredentialsMasked) {
    PostMultipartDataRequest<BaseData> request("/upload");
    // The text form shows the file's path and has no need of its content.
    request.Add("userId", "u1").Add("token", "T-SECRET").AddFile("file", "/data/photo.png");
    EXPECT_EQ(request.ToString(),
              "POST: https://api.example.test/talmorith/upload, parameters: "
              "Part(name=userId, value=u1, type=StringValue),"
              "Part(name=token, value=******, type=StringValue),"
              "Part(name=file, value=/data/photo.png, type=File)");
}

TEST_F(RequestTypesTest, HeaderBreakingNamesAreEncoded) {
    PostMultipartDataRequest<BaseData> request("/upload");
    // A bare quote would end the name attribute, and a line break would start a new header. They
    // become %22 and %0D%0A, so the rest stays part of the name.
    request.Add("a\"b\r\nX-Injected: 1", "v");
    const std::string body = Text(request.CreatePostContent().bytes);
    EXPECT_THAT(body, HasSubstr("name=\"a%22b%0D%0AX-Injected: 1\""));
    EXPECT_THAT(body, Not(HasSubstr("\r\nX-Injected")));
}

TEST(BaseDataTest, DefaultsToSuccess) {
    // Data that nothing has filled in therefore counts as a success.
    const BaseData data;
    EXPECT_EQ(data.code, 2000);
    EXPECT_EQ(data.message, "");
    EXPECT_EQ(BaseData(120050022, "m").code, 120050022);
    EXPECT_EQ(BaseData::SUCCESS_CODE, 2000);
}

TEST(RequestFailuresTest, MessagesAndFields) {
    const HttpFailException http(404);
    EXPECT_STREQ(http.what(), "请求失败: 404");
    EXPECT_EQ(http.statusCode, 404);

    // This code has a fixed text of its own, and the message passed in is kept in errorMessage.
    // For 120052209 the passed message itself becomes what().
    const DataRequestInvalidCodeException relogin(120050012, "x");
    EXPECT_STREQ(relogin.what(), "请重新登录");
    EXPECT_EQ(relogin.errorMessage, "x");
    EXPECT_EQ(relogin.code, 120050012);
    EXPECT_STREQ(DataRequestInvalidCodeException(120052209, "已被绑定").what(), "已被绑定");

    // The received text is kept apart in content, so what() stays the same whatever arrived.
    const DataRequestInvalidJSONException json("[]");
    EXPECT_STREQ(json.what(), "请求失败，json格式错误");
    EXPECT_EQ(json.content, "[]");
    EXPECT_STREQ(DataRequestEmptyContentException().what(), "请求失败，返回空内容");
    EXPECT_STREQ(DecryptDataFailException().what(), "请求失败，解密失败");

    const DataRequestException& base = http;  // every kind is a request failure
    EXPECT_STREQ(base.what(), "请求失败: 404");
}

}  // namespace
}  // namespace ktplox
