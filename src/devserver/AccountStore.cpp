/*
 * Keeps users, sent codes and tokens in maps behind one mutex. Public methods that touch the maps
 * take the lock for their whole run and hand out copies, so a caller never holds a reference into
 * a map. Now, NewUser and NewToken take no lock; the public methods call them with it held, and
 * the mutex is not recursive. _userOfPhone and _userOfWeChat are indexes into _users and must
 * change together with it.
 */
#include "devserver/AccountStore.h"

#include <chrono>
#include <utility>

#include "engine/crypto/Guid.h"

namespace devserver {
namespace {

constexpr const char* DEFAULT_AVATAR_ID = "1";
constexpr const char* DEFAULT_AREA = "创世星一区";
constexpr const char* DEFAULT_NAME_PREFIX = "研究员";
constexpr const char* DEFAULT_ID_DESC = "初中生物";

template <typename Map>
void EraseUser(Map& tokens, const std::string& userId) {
    // Tokens are keyed by their own text, so finding those of one user means a scan of the whole
    // map.
    std::erase_if(tokens, [&](const auto& entry) { return entry.second.userId == userId; });
}

}  // namespace

AccountStore::AccountStore(AccountOptions options) : _options(std::move(options)) {}

void AccountStore::SendCode(const std::string& phone) {
    std::lock_guard lock(_mutex);
    // One code is kept for each phone; sending again overwrites the earlier one.
    _sentCodes[phone] = DevelopmentSmsCode(_options);
}

bool AccountStore::TakeCode(const std::string& phone, const std::string& code) {
    std::lock_guard lock(_mutex);
    const auto sent = _sentCodes.find(phone);
    // A wrong code leaves the sent one in place, so the user may try again; only a match erases
    // it.
    if (sent == _sentCodes.end() || sent->second != code) {
        return false;
    }
    _sentCodes.erase(sent);
    return true;
}

std::string AccountStore::UserForPhone(const std::string& phone) {
    std::lock_guard lock(_mutex);
    const auto known = _userOfPhone.find(phone);
    return known != _userOfPhone.end() ? known->second : NewUser(phone);
}

std::string AccountStore::UserForWeChat(const std::string& authCode) {
    std::lock_guard lock(_mutex);
    const auto known = _userOfWeChat.find(authCode);
    if (known != _userOfWeChat.end()) {
        return known->second;
    }
    // NewUser gets no phone, so it adds nothing to _userOfPhone, and the WeChat index is filled
    // here instead.
    return _userOfWeChat[authCode] = NewUser("");
}

IssuedTokens AccountStore::IssueTokens(const std::string& userId) {
    std::lock_guard lock(_mutex);
    // Earlier tokens of the user stay valid, so several devices can be signed in at once.
    return {NewToken(_accessTokens, userId, _options.accessTokenSeconds),
            NewToken(_refreshTokens, userId, _options.refreshTokenSeconds)};
}

std::optional<std::string> AccountStore::RefreshAccessToken(const std::string& userId,
                                                            const std::string& refreshToken) {
    std::lock_guard lock(_mutex);
    const auto known = _refreshTokens.find(refreshToken);
    // The expiry second itself is already too late: a token issued at 1000 for 7200 seconds works
    // up to 8199 and is refused at 8200.
    if (known == _refreshTokens.end() || known->second.userId != userId || Now() >= known->second.expireTime) {
        return std::nullopt;
    }
    return NewToken(_accessTokens, userId, _options.accessTokenSeconds);
}

std::optional<std::string> AccountStore::UserOfAccessToken(const std::string& accessToken) const {
    std::lock_guard lock(_mutex);
    const auto known = _accessTokens.find(accessToken);
    if (known == _accessTokens.end() || Now() >= known->second.expireTime) {
        return std::nullopt;
    }
    return known->second.userId;
}

std::optional<AccountUser> AccountStore::User(const std::string& userId) const {
    std::lock_guard lock(_mutex);
    const auto known = _users.find(userId);
    return known == _users.end() ? std::nullopt : std::optional<AccountUser>(known->second);
}

void AccountStore::SetProfile(const std::string& userId, const AccountProfile& profile) {
    std::lock_guard lock(_mutex);
    if (const auto known = _users.find(userId); known != _users.end()) {
        // idDesc is not the caller's to change, so it is saved before the whole profile is
        // overwritten and put back afterwards. An unknown user is ignored.
        const std::string idDesc = known->second.profile.idDesc;
        known->second.profile = profile;
        known->second.profile.idDesc = idDesc;
    }
}

void AccountStore::FillMissingProfile(const std::string& userId) {
    std::lock_guard lock(_mutex);
    const auto known = _users.find(userId);
    if (known == _users.end()) {
        return;
    }
    AccountProfile& profile = known->second.profile;
    if (profile.name.empty()) {
        // User "100001" becomes "研究员0001". The substr needs an id of at least four characters,
        // which holds because NewUser counts up from 100001.
        profile.name = DEFAULT_NAME_PREFIX + userId.substr(userId.size() - 4);
    }
    if (profile.avatarId.empty()) {
        profile.avatarId = DEFAULT_AVATAR_ID;
    }
    if (profile.area.empty()) {
        profile.area = DEFAULT_AREA;
    }
}

bool AccountStore::BindPhone(const std::string& userId, const std::string& phone) {
    std::lock_guard lock(_mutex);
    const auto owner = _userOfPhone.find(phone);
    // A phone already bound to this same user passes and is simply bound again.
    if (owner != _userOfPhone.end() && owner->second != userId) {
        return false;
    }
    const auto known = _users.find(userId);
    if (known == _users.end()) {
        return false;
    }
    // The old number is released before the new one is entered, so it becomes free for others. For
    // a user without a phone this erases nothing, as empty numbers are never indexed.
    _userOfPhone.erase(known->second.phone);
    known->second.phone = phone;
    _userOfPhone[phone] = userId;
    return true;
}

void AccountStore::RemoveUser(const std::string& userId) {
    // One lock covers all five maps, so no other thread can find a token or index entry whose user
    // is half removed.
    std::lock_guard lock(_mutex);
    std::erase_if(_userOfPhone, [&](const auto& entry) { return entry.second == userId; });
    std::erase_if(_userOfWeChat, [&](const auto& entry) { return entry.second == userId; });
    EraseUser(_accessTokens, userId);
    EraseUser(_refreshTokens, userId);
    _users.erase(userId);
}

std::int64_t AccountStore::Now() const {
    if (_options.clock) {
        // Runs with the store's mutex held, so a custom clock must not call back into the store.
        return _options.clock();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string AccountStore::NewUser(std::string phone) {
    // Numbers only go up, so the id of a removed user is not given out again.
    const std::string id = std::to_string(++_lastUserNumber);
    if (!phone.empty()) {
        _userOfPhone[phone] = id;
    }
    AccountProfile profile;
    profile.idDesc = DEFAULT_ID_DESC;
    // The phone is moved away here, which is why the index entry above has to be made first.
    _users[id] = AccountUser{id, std::move(phone), std::move(profile)};
    return id;
}

std::string AccountStore::NewToken(std::map<std::string, Token>& tokens, const std::string& userId,
                                   std::int64_t seconds) {
    std::string token = engine::crypto::Guid::NewGuid().ToStringN();
    tokens[token] = Token{userId, Now() + seconds};
    return token;
}

}  // namespace devserver
