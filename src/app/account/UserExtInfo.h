#pragma once

#include <optional>
#include <string>

#include "app/foundation/JSONExtensions.h"
#include "engine/core/Task.h"

namespace ktplox {

// The side record of a login, kept in its own enciphered file: whose login
// it was and the policy identifier the analytics send.
class UserExtInfo {
public:
    UserExtInfo(std::string userId, std::string policyIdentifier);
    // {"user-id" (required), "policy-identifier" (default "")}.
    explicit UserExtInfo(const JSON& json);

    // The record of a new login, saved; the identifier is the phone's last
    // three characters. A failed save is ignored: the record is still answered.
    static engine::Task<UserExtInfo> CreateNewForUser(std::string userId, std::string phone);
    // The stored record of that user; none when there is none or it does not
    // read. Another user's file is deleted.
    static engine::Task<std::optional<UserExtInfo>> ReadAsync(std::string userId);
    static void DeleteExtInfo();
    static std::string LocalFilePath();

    engine::Task<void> WriteToLocalAsync() const;
    JSON LocalJSON() const;

    std::string userId;
    std::string policyIdentifier;
};

}  // namespace ktplox
