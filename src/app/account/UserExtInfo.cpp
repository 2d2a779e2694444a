/*
 * Keeps a small enciphered record beside the account data: a user id and the end of that user's
 * phone number. CreateNewForUser builds and writes it, and ReadAsync gives it back only to the
 * same user. Both turn failures into a plain result, so callers see either a record or none.
 */
#include "app/account/UserExtInfo.h"

#include <filesystem>
#include <utility>

#include "app/account/EncipheredFile.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/CryptoUtils.h"
#include "app/foundation/DataLayout.h"
#include "engine/core/Text.h"

namespace ktplox {
namespace {

constexpr std::size_t POLICY_IDENTIFIER_LENGTH = 3;

EncipheredFile SideFile() { return EncipheredFile(UserExtInfo::LocalFilePath()); }

// Counts in UTF-16 units and returns a shorter text whole. For "abcde" and 3, the cut starts at 5
// - 3 = 2 and gives "cde".
std::string LastCharacters(std::string_view text, std::size_t count) {
    const std::size_t length = engine::Utf16Length(text);
    return length <= count ? std::string(text) : engine::Utf16Substring(text, length - count, count);
}

}  // namespace

UserExtInfo::UserExtInfo(std::string userId, std::string policyIdentifier)
    : userId(std::move(userId)), policyIdentifier(std::move(policyIdentifier)) {}

UserExtInfo::UserExtInfo(const JSON& json)
    : userId(JSONExtensions::GetString(json, "user-id").value_or("")),
      policyIdentifier(JSONExtensions::OptString(json, "policy-identifier", "").value_or("")) {}

engine::Task<UserExtInfo> UserExtInfo::CreateNewForUser(std::string userId, std::string phone) {
    UserExtInfo record(std::move(userId), LastCharacters(phone, POLICY_IDENTIFIER_LENGTH));
    try {
        co_await record.WriteToLocalAsync();
    } catch (...) {
        // The side record only feeds analytics; a login never fails for it.
    }
    co_return record;
}

engine::Task<std::optional<UserExtInfo>> UserExtInfo::ReadAsync(std::string userId) {
    try {
        const auto bytes = co_await SideFile().ReadAsync();
        if (!bytes) {
            co_return std::nullopt;
        }
        const std::optional<JSON> json = CryptoUtils::DecryptToJSONObject(*bytes);
        if (!json) {
            co_return std::nullopt;
        }
        UserExtInfo record(*json);
        // The path does not depend on the user, so the file may hold another user's record; that
        // one is deleted and reported as none.
        if (record.userId != userId) {
            DeleteExtInfo();
            co_return std::nullopt;
        }
        co_return record;
    } catch (...) {
    }
    co_return std::nullopt;
}

void UserExtInfo::DeleteExtInfo() { SideFile().Delete(); }

std::string UserExtInfo::LocalFilePath() {
    return (std::filesystem::path(AppInstance::DataDir()) / DataLayout::USER_EXT_FILE).string();
}

engine::Task<void> UserExtInfo::WriteToLocalAsync() const {
    // Written without indentation. The replace handler puts U+FFFD for invalid UTF-8, where the
    // default strict one would throw.
    return SideFile().WriteAsync(LocalJSON().dump(-1, ' ', false, JSON::error_handler_t::replace));
}

JSON UserExtInfo::LocalJSON() const {
    JSON json = JSON::object();
    json["user-id"] = userId;
    json["policy-identifier"] = policyIdentifier;
    return json;
}

}  // namespace ktplox
