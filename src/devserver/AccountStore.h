#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "devserver/AccountEndpoints.h"

namespace devserver {

struct AccountProfile {
    std::string name;
    std::string avatarId;
    std::string area;
    std::string birthday;
    std::string idDesc;
};

struct AccountUser {
    std::string id;
    // "" until a phone is bound (WeChat users).
    std::string phone;
    AccountProfile profile;
};

struct IssuedTokens {
    std::string accessToken;
    std::string refreshToken;
};

// The server's users, SMS codes and tokens, in memory. Tokens expire on the
// options' clock. Thread-safe: every request thread shares one store.
class AccountStore {
public:
    explicit AccountStore(AccountOptions options);

    const AccountOptions& Options() const { return _options; }

    // Remembers the development code as sent to the phone.
    void SendCode(const std::string& phone);
    // True when that code was sent to the phone; the code is used up then.
    bool TakeCode(const std::string& phone, const std::string& code);

    // The user of the phone, created with an empty profile when new.
    std::string UserForPhone(const std::string& phone);
    // The user of a WeChat authorisation, created without a phone when new.
    std::string UserForWeChat(const std::string& authCode);
    IssuedTokens IssueTokens(const std::string& userId);
    // A new access token for a valid refresh token of that user.
    std::optional<std::string> RefreshAccessToken(const std::string& userId, const std::string& refreshToken);
    // The user an unexpired access token belongs to.
    std::optional<std::string> UserOfAccessToken(const std::string& accessToken) const;

    std::optional<AccountUser> User(const std::string& userId) const;
    void SetProfile(const std::string& userId, const AccountProfile& profile);
    // Gives a missing nickname, avatar and area a value.
    void FillMissingProfile(const std::string& userId);
    // False when the phone belongs to another user.
    bool BindPhone(const std::string& userId, const std::string& phone);
    // The user and every token of theirs are gone.
    void RemoveUser(const std::string& userId);

private:
    struct Token {
        std::string userId;
        std::int64_t expireTime;
    };

    std::int64_t Now() const;
    std::string NewUser(std::string phone);
    std::string NewToken(std::map<std::string, Token>& tokens, const std::string& userId, std::int64_t seconds);

    const AccountOptions _options;
    mutable std::mutex _mutex;
    std::map<std::string, AccountUser> _users;
    std::map<std::string, std::string> _userOfPhone;
    std::map<std::string, std::string> _userOfWeChat;
    std::map<std::string, std::string> _sentCodes;
    std::map<std::string, Token> _accessTokens;
    std::map<std::string, Token> _refreshTokens;
    std::int64_t _lastUserNumber = 100000;
};

}  // namespace devserver
