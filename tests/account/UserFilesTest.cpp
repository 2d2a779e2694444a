/*
 * Writes the user record and its side file to real files, reads them back, and checks the result
 * together with the log text. The clock stands still at NOW, so an expiry can be put exactly on
 * the edge between good and expired. Value() waits for a task and hands over its result, while
 * Finish() serves the writes that are expected to fault, so that IsFaulted() can be asked
 * afterwards. Where a later write must fail, a different user is written first, so the id read
 * back tells which content survived.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/account/EncipheredFile.h"
#include "app/account/UserExtInfo.h"
#include "app/account/UserInfo.h"
#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/CryptoUtils.h"
#include "appsupport/AppTestFixture.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"

namespace ktplox {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::int64_t NOW = 1700000000;

class UserFilesTest : public testing::AppTestFixture {
protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        // The clock answers in milliseconds while the expiries in the records are in seconds,
        // hence the factor.
        AppInstance::SetClock([] { return NOW * 1000; });
        // The tests below search LoggedText(), so messages must be let through.
        AppLogger::Default().SetLogEnable(true);
    }

    // Both expiries are absolute, so the record needs no durations. The token texts are made from
    // the id, which lets a test search the log for them. Passing NOW as the last argument gives a
    // record whose refresh token has already run out.
    static std::shared_ptr<UserInfo> User(const std::string& id, const std::string& name,
                                          std::int64_t refreshExpireTime = NOW + 86400) {
        JSON data = {{"userInfo", {{"userId", id}, {"name", name}}},
                     {"accessToken", "access-" + id},
                     {"accessExpireTime", NOW + 7200},
                     {"refreshToken", "refresh-" + id},
                     {"refreshExpireTime", refreshExpireTime}};
        return std::make_shared<UserInfo>(data);
    }

    static void WriteRaw(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        engine::Files::WriteBytes(path, bytes);
    }
};

TEST_F(UserFilesTest, WrittenRecordReadsBackEnciphered) {
    const auto user = User("100001", "小明");
    Value(user->WriteToFileAsync());

    const auto bytes = engine::Files::ReadBytes(UserManager::UserInfoFile());
    ASSERT_TRUE(bytes.has_value());
    // A round trip alone would also pass if neither side used the cipher, so the raw bytes are
    // deciphered here and compared with the record's text.
    EXPECT_EQ(CryptoUtils::DecryptToString(*bytes), user->LocalJSONText());
    const auto read = Value(UserInfo::ReadLocalUserInfoAsync());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->LocalJSON(), user->LocalJSON());
    EXPECT_THAT(LoggedText(), HasSubstr("write user info success"));
    // These are the exact token texts User() made for this id; finding either would mean that the
    // record leaked into the log.
    EXPECT_THAT(LoggedText(), Not(HasSubstr("access-100001")));
    EXPECT_THAT(LoggedText(), Not(HasSubstr("refresh-100001")));
}

TEST_F(UserFilesTest, UnusableFilesReadAsNoUser) {
    struct Case {
        const char* name;
        std::optional<std::vector<std::uint8_t>> content;  // none: no file
        const char* logged;
    };
    // Zero seconds remain at NOW, which already counts as expired.
    const auto expired = User("100001", "小明", NOW);
    const auto encrypted = [](const std::string& text) { return CryptoUtils::Encrypt(text); };
    const std::vector<Case> cases = {
        {"missing", std::nullopt, "local user info file not exists"},
        {"empty envelope", std::vector<std::uint8_t>{}, "invalid local user info"},
        {"not an envelope", std::vector<std::uint8_t>{1, 2, 3, 4, 5}, "invalid local user info"},
        {"bad JSON", encrypted("{\"userInfo\":"), "read local user info fail: "},
        {"no userInfo", encrypted(R"({"accessToken":"a","accessExp":5,"refreshToken":"r","refreshExp":5})"),
         "read local user info fail: \"userInfo\" not found"},
        {"expired refresh token", encrypted(expired->LocalJSONText()), "local user info is expired, uid: 100001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two neighbouring cases expect the same message, so text left from the first would let
        // the second pass unearned.
        scriptedHost->ClearCalls();
        // A case without content needs the file to be absent, and the others must not meet what
        // the previous case wrote.
        engine::Files::Remove(UserManager::UserInfoFile());
        if (c.content) {
            WriteRaw(UserManager::UserInfoFile(), *c.content);
        }
        EXPECT_EQ(Value(UserInfo::ReadLocalUserInfoAsync()), nullptr);
        EXPECT_THAT(LoggedText(), HasSubstr(c.logged));
        // The file is there after the read exactly when the case put it there, however unusable
        // its content.
        EXPECT_EQ(engine::Files::Exists(UserManager::UserInfoFile()), c.content.has_value())
            << "reading never deletes";
    }
}

TEST_F(UserFilesTest, EmptyEnvelopeIsAFailedWriteAndKeepsThePreviousFile) {
    const auto first = User("100001", "小明");
    Value(first->WriteToFileAsync());
    scriptedHost->ClearCalls();

    engine::Settings::Set("cipher_key_text", "");
    const auto second = User("100002", "小红");
    const auto write = second->WriteToFileAsync();
    // The task must end here, but its failure is the expected outcome and is checked on the next
    // line.
    ASSERT_NO_FATAL_FAILURE(Finish(write));
    EXPECT_TRUE(write.IsFaulted());
    EXPECT_THAT(LoggedText(), Not(HasSubstr("write user info success")));

    // The first file was written without this override, so it has to go before that file can be
    // read back.
    engine::Settings::Unset("cipher_key_text");
    const auto read = Value(UserInfo::ReadLocalUserInfoAsync());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->UserId, "100001");
}

TEST_F(UserFilesTest, CrashBeforeTheRenameLeavesThePreviousFileReadable) {
    Value(User("100001", "小明")->WriteToFileAsync());

    // The process dies with the new content complete in the temporary file.
    const EncipheredFile crashing(UserManager::UserInfoFile(), [](const fs::path& from, const fs::path&) {
        // This function takes the place of the rename. It receives the finished temporary file,
        // and since it throws, nothing replaces the target.
        fs::copy_file(from, from.string() + "-left-behind");
        throw engine::IOException("killed before the rename");
    });
    const auto write = crashing.WriteAsync(User("100002", "小红")->LocalJSONText());
    ASSERT_NO_FATAL_FAILURE(Finish(write));
    EXPECT_TRUE(write.IsFaulted());

    const auto read = Value(UserInfo::ReadLocalUserInfoAsync());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->UserId, "100001");
    EXPECT_EQ(read->Nickname, "小明");
}

TEST_F(UserFilesTest, WritesLandInTheOrderAskedAndADeletionWinsOverEarlierWrites) {
    const auto user = User("100001", "first");
    const auto firstWrite = user->WriteToFileAsync();
    // Both writes come from the same object, so the nickname is what tells their contents apart in
    // the file.
    user->Nickname = "second";
    const auto secondWrite = user->WriteToFileAsync();
    // Only the second write is waited for. The first must be complete by then, which holds only if
    // writes run in the order they were asked for.
    Value(secondWrite);
    EXPECT_TRUE(firstWrite.IsCompleted());
    EXPECT_EQ(Value(UserInfo::ReadLocalUserInfoAsync())->Nickname, "second");

    const auto lateWrite = user->WriteToFileAsync();
    // The write may still be pending when the deletion is asked for; once it has finished, the
    // file must be gone all the same.
    UserInfo::DeleteLocalUser();
    Value(lateWrite);
    EXPECT_FALSE(engine::Files::Exists(UserManager::UserInfoFile()));
}

TEST_F(UserFilesTest, UserDirectoryIsMadeOnlyForASafeId) {
    const auto user = User("100001", "小明");
    const fs::path dir = user->UserCacheDataDir();
    EXPECT_EQ(dir, dataDir / "ktplox-userdata" / "100001");
    EXPECT_TRUE(fs::is_directory(dir));

    // As path parts these would climb to the parent, make a nested directory, or name the parent
    // directory itself.
    for (const char* id : {"..", "a/b", ""}) {
        user->UserId = id;
        EXPECT_ANY_THROW(user->UserCacheDataDir()) << id;
    }
    // A default directory iterator marks the end of the range. One entry means that the refused
    // ids left nothing beside "100001".
    EXPECT_EQ(std::vector<fs::directory_entry>(fs::directory_iterator(dataDir / "ktplox-userdata"), {}).size(), 1u);
}

TEST_F(UserFilesTest, SideFileKeepsThePhonesLastThreeCharacters) {
    struct Case {
        const char* phone;
        const char* identifier;
    };
    // A phone shorter than three characters is kept whole: "12" stays "12".
    for (const Case& c : {Case{"13912345678", "678"}, Case{"12", "12"}, Case{"", ""}}) {
        const UserExtInfo created = Value(UserExtInfo::CreateNewForUser("100001", c.phone));
        EXPECT_EQ(created.policyIdentifier, c.identifier) << c.phone;
        const auto read = Value(UserExtInfo::ReadAsync("100001"));
        ASSERT_TRUE(read.has_value()) << c.phone;
        EXPECT_EQ(read->policyIdentifier, c.identifier) << c.phone;
    }
}

TEST_F(UserFilesTest, AnotherUsersSideFileIsDeletedOnRead) {
    Value(UserExtInfo::CreateNewForUser("100001", "13912345678"));
    // The side file holds one user's data at a time; a read for another id finds a mismatch,
    // answers none and removes the file, so even its owner finds nothing afterwards.
    EXPECT_EQ(Value(UserExtInfo::ReadAsync("100002")), std::nullopt);
    EXPECT_FALSE(engine::Files::Exists(UserExtInfo::LocalFilePath()));
    EXPECT_EQ(Value(UserExtInfo::ReadAsync("100001")), std::nullopt);
}

}  // namespace
}  // namespace ktplox
