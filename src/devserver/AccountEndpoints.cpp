/*
 * Answers the app's account requests from a shared in-memory AccountStore. Post wraps each
 * endpoint function into a POST handler that parses the body, runs the function and turns a thrown
 * Refusal into an envelope reply. The endpoint functions read their members through Text and
 * Phone, which throw on bad input, so a function runs straight down its successful path. Signed-in
 * requests pass through Authorise, which maps a token to a user id. A phone code must be sent by
 * SendCode or CodeForBind before Login, BindPhone or Logoff can take it, and a login must issue
 * tokens before the signed-in requests work.
 */
#include "devserver/AccountEndpoints.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <utility>

#include "devserver/AccountStore.h"
#include "devserver/Server.h"
#include "devserver/StartupEndpoints.h"
#include "engine/io/Settings.h"

namespace devserver {
namespace {

using JSON = nlohmann::ordered_json;

constexpr std::size_t PHONE_LENGTH = 11;

// A request the endpoint turns down with an envelope code, as the real
// server does: HTTP 200 with a code other than success.
struct Refusal {
    int code;
    std::string message;
};

Refusal InvalidParameters() { return {INVALID_PARAMETERS_CODE, "参数错误"}; }
Refusal Relogin() { return {RELOGIN_CODE, "登录已过期，请重新登录"}; }
Refusal WrongCode() { return {WRONG_SMS_CODE, "验证码错误"}; }

// Only unparsable JSON is refused here. A body that parses but is no object, such as an array,
// gets through and is refused by Text, because find gives end() on it.
JSON BodyOf(const RecordedRequest& request) {
    std::optional<JSON> body = request.JsonBody();
    if (!body) {
        throw InvalidParameters();
    }
    // The move matters: the value sits inside the optional, so returning *body plainly would copy
    // the whole tree.
    return std::move(*body);
}

// The type test comes before get, which would otherwise throw the JSON library's own exception,
// and Post catches nothing but Refusal. An empty string is accepted; callers that need content
// test for it themselves.
std::string Text(const JSON& body, const char* name) {
    const auto member = body.find(name);
    if (member == body.end() || !member->is_string()) {
        throw InvalidParameters();
    }
    return member->get<std::string>();
}

// The members every app request carries.
void RequireClient(const JSON& body) {
    // Text is called for its check alone; the values are dropped.
    for (const char* name : {"cid", "client", "devId", "ver"}) {
        Text(body, name);
    }
}

std::string Phone(const JSON& body, const char* name) {
    std::string phone = Text(body, name);
    // "13800138000" passes with 11 digits, while "+8613800138000" fails on its 14 characters. The
    // lambda takes unsigned char because isdigit is undefined for negative char values, which
    // UTF-8 bytes can give.
    if (phone.size() != PHONE_LENGTH ||
        !std::all_of(phone.begin(), phone.end(), [](unsigned char c) { return std::isdigit(c); })) {
        throw Refusal{INVALID_PARAMETERS_CODE, "手机号格式错误"};
    }
    return phone;
}

// The user whose unexpired access token is under tokenName; a "userId"
// that is sent must be that user.
std::string Authorise(const AccountStore& store, const JSON& body, const char* tokenName) {
    const std::optional<std::string> userId = store.UserOfAccessToken(Text(body, tokenName));
    // A missing or non-string token is a parameter error, raised by Text, while an unknown or
    // expired one asks for a new login. The sent userId is read only once the token is known, and
    // a non-string one is again a parameter error.
    if (!userId || (body.contains("userId") && Text(body, "userId") != *userId)) {
        throw Relogin();
    }
    return *userId;
}

AccountUser UserOf(const AccountStore& store, const std::string& userId) {
    std::optional<AccountUser> user = store.User(userId);
    // A valid token does not guarantee a user: the store locks for each call separately, so
    // another request may log the user off between Authorise and this lookup.
    if (!user) {
        throw Relogin();
    }
    return std::move(*user);
}

JSON UserInfoJSON(const AccountUser& user) {
    return {{"userId", user.id},          {"name", user.profile.name},         {"avatarId", user.profile.avatarId},
            {"area", user.profile.area},  {"birthday", user.profile.birthday}, {"idDesc", user.profile.idDesc}};
}

void AddCampaign(const AccountStore& store, JSON& data) {
    // Without a configured campaign the member is left out altogether, not sent as null.
    if (store.Options().campaign) {
        data["campaign"] = *store.Options().campaign;
    }
}

// Shared end of the SMS and one-tap logins. The user must exist already, since IssueTokens does
// not check the id. The lifetimes are sent in seconds, not as points in time.
Reply LoginAnswer(AccountStore& store, const std::string& userId) {
    const IssuedTokens tokens = store.IssueTokens(userId);
    const AccountUser user = UserOf(store, userId);
    JSON data = {{"userInfo", UserInfoJSON(user)},
                 {"accessToken", tokens.accessToken},
                 {"accessExp", store.Options().accessTokenSeconds},
                 {"refreshToken", tokens.refreshToken},
                 {"refreshExp", store.Options().refreshTokenSeconds},
                 {"isPhoneBinded", !user.phone.empty()}};
    AddCampaign(store, data);
    return Reply::Success(data);
}

Reply Done() { return Reply::Api(Reply::SUCCESS_CODE, ""); }

Reply SendCode(AccountStore& store, const JSON& body) {
    RequireClient(body);
    store.SendCode(Phone(body, "pn"));
    return Done();
}

Reply Login(AccountStore& store, const JSON& body) {
    RequireClient(body);
    const std::string phone = Phone(body, "pn");
    Text(body, "device");
    // Taking the code uses it up, so this comes after the phone and device checks: a malformed
    // request leaves the code valid for another try.
    if (!store.TakeCode(phone, Text(body, "code"))) {
        throw WrongCode();
    }
    return LoginAnswer(store, store.UserForPhone(phone));
}

Reply OneTapLogin(AccountStore& store, const JSON& body) {
    RequireClient(body);
    Text(body, "device");
    // This accessToken is a member of the login request and is not looked up in the store; any
    // non-empty text selects the user of oneTapPhone.
    if (Text(body, "accessToken").empty()) {
        throw Refusal{INVALID_PARAMETERS_CODE, "一键登录失败"};
    }
    return LoginAnswer(store, store.UserForPhone(store.Options().oneTapPhone));
}

// Differs from LoginAnswer in its reply: no userInfo and no campaign, and the phone flag is called
// hasBindPhone. The client members are not required here. The same code leads to the same user for
// as long as that user exists.
Reply WeChatLogin(AccountStore& store, const JSON& body) {
    const std::string authCode = Text(body, "code");
    if (authCode.empty()) {
        throw Refusal{INVALID_PARAMETERS_CODE, "微信授权失败"};
    }
    const std::string userId = store.UserForWeChat(authCode);
    const IssuedTokens tokens = store.IssueTokens(userId);
    return Reply::Success({{"accessToken", tokens.accessToken},
                           {"accessExp", store.Options().accessTokenSeconds},
                           {"refreshToken", tokens.refreshToken},
                           {"refreshExp", store.Options().refreshTokenSeconds},
                           {"hasBindPhone", !UserOf(store, userId).phone.empty()}});
}

Reply UserState(AccountStore& store, const JSON& body) {
    RequireClient(body);
    JSON data = {{"userInfo", UserInfoJSON(UserOf(store, Authorise(store, body, "token")))}};
    AddCampaign(store, data);
    return Reply::Success(data);
}

Reply FillUserInfoAuto(AccountStore& store, const JSON& body) {
    RequireClient(body);
    store.FillMissingProfile(Authorise(store, body, "token"));
    return Done();
}

// Replaces the four editable profile members at once. They are all read before SetProfile runs, so
// one missing member leaves the stored profile unchanged.
Reply FillUserInfo(AccountStore& store, const JSON& body) {
    RequireClient(body);
    const std::string userId = Authorise(store, body, "token");
    const auto userInfo = body.find("userInfo");
    if (userInfo == body.end() || !userInfo->is_object()) {
        throw InvalidParameters();
    }
    // The last value is idDesc; SetProfile ignores it and keeps the stored one, so the empty text
    // erases nothing.
    store.SetProfile(userId, AccountProfile{Text(*userInfo, "name"), Text(*userInfo, "avatarId"),
                                            Text(*userInfo, "area"), Text(*userInfo, "birthday"), ""});
    return Done();
}

// Unlike SendCode this needs a signed-in user. Codes are stored by phone alone, so BindPhone must
// be sent the same number that was given here.
Reply CodeForBind(AccountStore& store, const JSON& body) {
    Authorise(store, body, "accessToken");
    store.SendCode(Phone(body, "phone"));
    return Done();
}

Reply BindPhone(AccountStore& store, const JSON& body) {
    const std::string userId = Authorise(store, body, "accessToken");
    const std::string phone = Phone(body, "phone");
    // The code is spent before the binding is tried. After a refusal for a phone owned by another
    // user, a further attempt needs a new code.
    if (!store.TakeCode(phone, Text(body, "verifyCode"))) {
        throw WrongCode();
    }
    if (!store.BindPhone(userId, phone)) {
        throw Refusal{PHONE_ALREADY_BOUND_CODE, "该手机号已绑定其他账号"};
    }
    return Done();
}

Reply Logoff(AccountStore& store, const JSON& body) {
    RequireClient(body);
    // A copy of the user, so user.id stays valid while RemoveUser erases the record. The code is
    // checked against the bound phone, not a number from the body.
    const AccountUser user = UserOf(store, Authorise(store, body, "token"));
    if (user.phone.empty()) {
        throw Refusal{NO_BOUND_PHONE_CODE, "请先绑定手机号"};
    }
    if (!store.TakeCode(user.phone, Text(body, "code"))) {
        throw WrongCode();
    }
    store.RemoveUser(user.id);
    return Done();
}

Reply AccessToken(AccountStore& store, const JSON& body) {
    RequireClient(body);
    // The refresh token is not replaced: the reply carries only a new access token, and the client
    // goes on using the old refresh token until it expires.
    const std::optional<std::string> token = store.RefreshAccessToken(Text(body, "userId"), Text(body, "refreshToken"));
    if (!token) {
        throw Relogin();
    }
    return Reply::Success({{"accessToken", *token}, {"accessExp", store.Options().accessTokenSeconds}});
}

using Endpoint = Reply (*)(AccountStore&, const JSON&);

void Post(Server& server, const std::shared_ptr<AccountStore>& store, const char* subPath, Endpoint endpoint) {
    // The handler holds the store by shared_ptr, so the store lives as long as the handler even if
    // the caller drops the returned pointer. BodyOf is called inside the try, which makes
    // unparsable JSON an envelope reply too.
    server.Handle("POST", std::string(API_BASE_PATH) + subPath, [store, endpoint](const RecordedRequest& request) {
        try {
            return endpoint(*store, BodyOf(request));
        } catch (const Refusal& refusal) {
            return Reply::Api(refusal.code, refusal.message);
        }
    });
}

}  // namespace

std::string DevelopmentSmsCode(const AccountOptions& options) {
    // Evaluated at each send, not once at start. A code already sent keeps the value it was stored
    // with.
    return options.smsCode.empty() ? engine::Settings::GetString(DEV_SMS_CODE_SETTING, DEFAULT_DEV_SMS_CODE)
                                   : options.smsCode;
}

std::shared_ptr<AccountStore> AddAccountEndpoints(Server& server) {
    // The options are copied into the store, so later changes to the server's own options do not
    // reach it.
    auto store = std::make_shared<AccountStore>(server.Options().accounts);
    Post(server, store, "/gcode", SendCode);
    Post(server, store, "/login", Login);
    Post(server, store, "/loginGetMobile", OneTapLogin);
    Post(server, store, "/weChatLogin", WeChatLogin);
    Post(server, store, "/ustate", UserState);
    Post(server, store, "/fillUserInfoAuto", FillUserInfoAuto);
    Post(server, store, "/fillUserInfo", FillUserInfo);
    Post(server, store, "/getCodeForBind", CodeForBind);
    Post(server, store, "/bindPhone", BindPhone);
    Post(server, store, "/logoff", Logoff);
    Post(server, store, "/getAccessToken", AccessToken);
    return store;
}

}  // namespace devserver
