/*
 * Tests how the specimen list is fetched page by page, filtered, and turned into the manager's
 * loaded list and current specimen. SpecimenListData sends the page requests and drops unusable
 * entries; the manager allows one load per user, announces the first specimen as current and only
 * afterwards reports itself loaded. Tests of paging and filtering call SpecimenListData directly,
 * which asks the server each time, while the others go through the manager. A listener set up by
 * the fixture records each announced id together with the loaded state at that moment.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "account/AccountFixture.h"
#include "app/foundation/DecodedTextureCache.h"
#include "app/foundation/HTTPRequestManager.h"
#include "app/foundation/PostJSONDataRequest.h"
#include "app/laboratory/SpecimenListData.h"
#include "app/laboratory/SpecimenManager.h"
#include "app/teaching/QAManager.h"

namespace ktplox {
namespace {

using devserver::Reply;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A complete entry that passes the filter. The description is null but present, because an entry
// without that key is dropped.
JSON SpecimenJSON(const std::string& id) {
    return {{"sid", id},
            {"sname", "标本" + id},
            {"description", nullptr},
            {"smallImgUrl", "https://img/" + id + "-s.png"},
            {"bigImgUrl", "https://img/" + id + "-b.png"}};
}

// A discarded value for hasNext leaves the key out of the page, whereas null is written as null.
// The two must stay apart, since a missing key ends the list and a null makes the request fail.
JSON Page(const std::vector<std::string>& ids, const JSON& hasNext) {
    JSON list = JSON::array();
    for (const auto& id : ids) {
        list.push_back(SpecimenJSON(id));
    }
    JSON data = {{"list", list}};
    if (!hasNext.is_discarded()) {
        data["hasNext"] = hasNext;
    }
    return data;
}

class SpecimenManagerTest : public testing::AccountFixture {
protected:
    void SetUp() override {
        AccountFixture::SetUp();
        // The loaded state is read inside the callback, because after the load it would be true
        // and say nothing about the order. Both vectors grow together, so equal indexes belong to
        // one change.
        specimens.onCurrentSpecimentChanged.Add([this](const SpecimenManager::Specimen& specimen) {
            changes.push_back(specimen->ID);
            loadedDuringChange.push_back(specimens.IsLoaded());
        });
    }

    // A user logged in without the login's own specimen load.
    std::shared_ptr<UserInfo> User(const std::string& phone = PHONE) {
        // LogIn also loads the list, and a successful load is not repeated for the same user.
        // Refusing it here lets the test's own LoadAsync reach the server, and the records are
        // cleared so that they start with the test.
        server->ScriptOnce("/talmorith/userSpecimenList", Reply::Api(500001, "busy"));
        auto user = LogIn(phone);
        server->ClearRequests();
        changes.clear();
        loadedDuringChange.clear();
        return user;
    }

    // Keeps the order of the loaded list, so comparisons also check that pages and entries stay in
    // sequence.
    std::vector<std::string> Ids() const {
        std::vector<std::string> ids;
        for (const auto& specimen : specimens.LoadedSpecimenList()) {
            ids.push_back(specimen->ID);
        }
        return ids;
    }

    SpecimenManager& specimens = SpecimenManager::Manager();
    std::vector<std::string> changes;
    std::vector<bool> loadedDuringChange;
};

TEST_F(SpecimenManagerTest, LoadMakesTheFirstSpecimenCurrentOnceBeforeTheListCountsAsLoaded) {
    const auto user = User();
    Value(specimens.LoadAsync(user));

    EXPECT_THAT(Ids(), ElementsAre("1001", "1002", "1003", "1004", "1005", "1006", "1007", "1008", "1009"));
    EXPECT_THAT(changes, ElementsAre("1001"));
    // The listener ran while IsLoaded was still false, so code reacting to a change must not
    // expect the list to count as loaded yet.
    EXPECT_THAT(loadedDuringChange, ElementsAre(false));
    EXPECT_TRUE(specimens.IsLoaded());
    EXPECT_THAT(LastBodyKeys("/userSpecimenList"),
                ElementsAre("cid", "userId", "client", "devId", "token", "pageNo", "pageSize", "ver"));
    const JSON body = RequestsTo("/userSpecimenList").back().JsonBody().value();
    EXPECT_EQ(body["pageNo"], 1);
    EXPECT_EQ(body["pageSize"], 100);

    // A repeated load for the same user completes without a request and without announcing the
    // specimen again.
    Value(specimens.LoadAsync(user));
    EXPECT_EQ(RequestsTo("/userSpecimenList").size(), 1u) << "loaded once per user";
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(SpecimenManagerTest, NoUserSendsNothingAndLoadsNothing) {
    Value(specimens.LoadAsync(nullptr));
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_FALSE(specimens.IsLoaded());
    EXPECT_TRUE(specimens.LoadedSpecimenList().empty());
}

TEST_F(SpecimenManagerTest, FailedLoadIsLoggedAndCompletes) {
    const auto user = User();
    server->Script("/talmorith/userSpecimenList", Reply::Api(500001, "服务繁忙"));
    // The task completes normally although the server refused; the failure shows only in the log
    // and in IsLoaded.
    Value(specimens.LoadAsync(user));

    EXPECT_FALSE(specimens.IsLoaded());
    EXPECT_TRUE(specimens.LoadedSpecimenList().empty());
    EXPECT_EQ(specimens.CurrentSpecimen(), nullptr);
    EXPECT_THAT(LoggedText(), HasSubstr("load specimen failed: 服务繁忙"));

    // Without scripts the server gives its usual list again. The failed load must not have marked
    // the user as done, or this call would send nothing.
    server->ClearScripts();
    Value(specimens.LoadAsync(user));
    EXPECT_TRUE(specimens.IsLoaded()) << "a later load tries again";
}

TEST_F(SpecimenManagerTest, LoadStartedDuringALoadJoinsIt) {
    const auto user = User();
    const auto first = specimens.LoadAsync(user);
    // The loop has not run since the first call, so that load is still open. Both tasks complete
    // from one answer, and the change is announced once.
    const auto second = specimens.LoadAsync(user);
    Value(first);
    Value(second);
    EXPECT_EQ(RequestsTo("/userSpecimenList").size(), 1u);
    EXPECT_THAT(changes, ElementsAre("1001"));
}

TEST_F(SpecimenManagerTest, AnotherUsersLoginLoadsTheListAgain) {
    const auto first = User();
    Value(specimens.LoadAsync(first));
    server->ClearRequests();

    // Moving off the first specimen makes the new user's start visible: if the old choice were
    // kept, 1003 would still be current.
    EXPECT_TRUE(specimens.SwitchSpecimenById("1003"));

    // No refusal is scripted this time, so the login itself loads the list for the second user.
    const auto second = LogIn("13900000002");

    const auto requests = RequestsTo("/userSpecimenList");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().JsonBody().value()["userId"], second->UserId);
    EXPECT_TRUE(specimens.IsLoaded());
    EXPECT_EQ(specimens.CurrentSpecimen()->ID, "1001") << "the new user starts on the first specimen";
    EXPECT_THAT(changes, ElementsAre("1001", "1003", "1001"));

    Value(specimens.LoadAsync(second));
    EXPECT_EQ(RequestsTo("/userSpecimenList").size(), 1u) << "loaded once for the new user";
}

TEST_F(SpecimenManagerTest, AnotherUsersListDropsTheImagesDecodedForTheFirst) {
    const auto first = User();
    Value(specimens.LoadAsync(first));
    // The entry is put in after the first load. Loading again for the same user must leave it
    // alone, and only the other user's list removes it.
    DecodedTextureCache::Shared().Put("slice.png", std::make_shared<engine::Texture2D>(2, 2));
    Value(specimens.LoadAsync(first));
    EXPECT_NE(DecodedTextureCache::Shared().Find("slice.png"), nullptr);

    LogIn("13900000002");
    EXPECT_EQ(DecodedTextureCache::Shared().Find("slice.png"), nullptr);
}

TEST_F(SpecimenManagerTest, PagesAreAskedForWhileTheAnswerHasANextNonEmptyPage) {
    struct Case {
        const char* name;
        std::vector<JSON> pages;
        std::size_t requests;
        std::vector<std::string> ids;  // none when the request fails
        bool fails = false;
    };
    // Page takes a discarded value as the sign to leave hasNext out.
    const JSON absent = JSON::value_t::discarded;
    // Only a hasNext of exactly 1 on a page with entries leads to another request, so 2, a missing
    // key and an empty page end the list with what was collected. In the null case the first page
    // was read well, yet the request fails as a whole and its specimen a is not returned.
    const std::vector<Case> cases = {
        {"three pages", {Page({"a"}, 1), Page({"b"}, 1), Page({"c"}, 0)}, 3, {"a", "b", "c"}},
        {"absent hasNext ends", {Page({"a"}, absent), Page({"b"}, 0)}, 1, {"a"}},
        {"hasNext 2 ends", {Page({"a"}, 2), Page({"b"}, 0)}, 1, {"a"}},
        {"empty page ends", {Page({"a"}, 1), Page({}, 1), Page({"c"}, 0)}, 2, {"a"}},
        {"null hasNext fails", {Page({"a"}, 1), Page({"b"}, nullptr)}, 2, {}, true},
    };
    const auto user = User();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->ClearRequests();
        for (const JSON& page : c.pages) {
            server->ScriptOnce("/talmorith/userSpecimenList", Reply::Success(page));
        }
        const auto request = SpecimenListData::RequestAsync(user);
        if (c.fails) {
            Failure(request);
        } else {
            std::vector<std::string> ids;
            for (const auto& specimen : Value(request)) {
                ids.push_back(specimen->ID);
            }
            EXPECT_EQ(ids, c.ids);
        }
        const auto requests = RequestsTo("/userSpecimenList");
        EXPECT_EQ(requests.size(), c.requests);
        for (std::size_t index = 0; index < requests.size(); ++index) {
            // Pages are numbered from 1, so the request at index 0 asks for page 1.
            EXPECT_EQ(requests[index].JsonBody().value()["pageNo"], index + 1);
        }
        // Some cases stop before using their last page. Left in place, that page would answer the
        // first request of the next case.
        server->ClearScripts();
    }
}

TEST_F(SpecimenManagerTest, TwoHundredFiftySpecimensArriveOnThreePages) {
    std::vector<std::string> ids;
    for (int index = 0; index < 250; ++index) {
        ids.push_back("s" + std::to_string(index));
    }
    const auto user = User();
    // The 250 ids are cut into 100, 100 and 50. The last page is told apart by hasNext 0, not by
    // being short.
    server->ScriptOnce("/talmorith/userSpecimenList", Reply::Success(Page({ids.begin(), ids.begin() + 100}, 1)));
    server->ScriptOnce("/talmorith/userSpecimenList", Reply::Success(Page({ids.begin() + 100, ids.begin() + 200}, 1)));
    server->ScriptOnce("/talmorith/userSpecimenList", Reply::Success(Page({ids.begin() + 200, ids.end()}, 0)));

    Value(specimens.LoadAsync(user));

    EXPECT_EQ(Ids(), ids);
    const auto requests = RequestsTo("/userSpecimenList");
    ASSERT_EQ(requests.size(), 3u);
    for (std::size_t index = 0; index < requests.size(); ++index) {
        const JSON body = requests[index].JsonBody().value();
        EXPECT_THAT(Keys(requests[index]),
                    ElementsAre("cid", "userId", "client", "devId", "token", "pageNo", "pageSize", "ver"));
        EXPECT_EQ(body["pageNo"], index + 1);
        EXPECT_EQ(body["pageSize"], 100);
        EXPECT_EQ(body["userId"], user->UserId);
    }
}

TEST_F(SpecimenManagerTest, SpecimensThatCannotBeStoredOrShownAreLeftOut) {
    struct Case {
        const char* name;
        const char* member;
        JSON value;
        bool kept;
    };
    // The longest id allowed has 64 characters; the case with one more is dropped.
    const std::string longestId(64, 'x');
    // Kept ids are made of ASCII letters, digits and underscores. A slash or dots could lead out
    // of a directory named after the id, and a dash separates the fields of a photo's name, where
    // an id a-b could not be read back whole. Picture addresses must be absolute, so a relative
    // path is dropped, as are ftp and file addresses.
    const Case cases[] = {
        {"null description", "description", nullptr, true},
        {"plain id", "sid", "Ab_09", true},
        {"longest id", "sid", longestId, true},
        {"https icon", "smallImgUrl", "https://img.example/a.png?sig=1", true},
        {"id with a dash", "sid", "a-b", false},
        {"id leaving its directory", "sid", "../1", false},
        {"id with a slash", "sid", "a/b", false},
        {"id too long", "sid", longestId + "x", false},
        {"id not ASCII", "sid", "标本", false},
        {"empty icon", "smallImgUrl", "", false},
        {"ftp icon", "smallImgUrl", "ftp://img.example/a.png", false},
        {"relative slice", "bigImgUrl", "/img/a.png", false},
        {"file slice", "bigImgUrl", "file:///etc/passwd", false},
        {"material null", "material", nullptr, false},
        {"material not a list", "material", "none", false},
    };
    const auto user = User();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The entry under test stands between two good ones, which shows that dropping it stops
        // neither the entries before it nor those after it.
        JSON list = JSON::array({SpecimenJSON("before"), SpecimenJSON("tested"), SpecimenJSON("after")});
        // Replaces a member of the entry or adds it, as with material, which SpecimenJSON does not
        // write.
        list[1][c.member] = c.value;
        server->ScriptOnce("/talmorith/userSpecimenList", Reply::Success({{"list", list}}));
        std::vector<std::string> ids;
        for (const auto& specimen : Value(SpecimenListData::RequestAsync(user))) {
            ids.push_back(specimen->ID);
        }
        const std::vector<std::string> expected =
            c.kept ? std::vector<std::string>{"before", list[1]["sid"].get<std::string>(), "after"}
                   : std::vector<std::string>{"before", "after"};
        EXPECT_EQ(ids, expected);
    }
}

TEST_F(SpecimenManagerTest, ARepeatedIdKeepsItsFirstSpecimen) {
    JSON first = Page({"a", "b", "a"}, 1);
    // The repeated entries get other names, as the ids alone could not show which of the two was
    // kept. One repeat is on the same page and one on the next, so ids must be remembered across
    // pages.
    first["list"][2]["sname"] = "second a";
    JSON second = Page({"b", "c"}, 0);
    second["list"][0]["sname"] = "second b";
    const auto user = User();
    server->ScriptOnce("/talmorith/userSpecimenList", Reply::Success(first));
    server->ScriptOnce("/talmorith/userSpecimenList", Reply::Success(second));

    Value(specimens.LoadAsync(user));

    EXPECT_THAT(Ids(), ElementsAre("a", "b", "c"));
    EXPECT_EQ(specimens.QuerySpecimenById("a")->name, "标本a");
    EXPECT_EQ(specimens.QuerySpecimenById("b")->name, "标本b");
}

TEST_F(SpecimenManagerTest, AServerThatAlwaysHasANextPageIsAskedAHundredTimes) {
    const auto user = User();
    // Script answers each request with the same page, so hasNext stays 1 and nothing in the
    // answers would end the loop. The limit of 100 pages does, and the repeated ids shrink the
    // result to a and b.
    server->Script("/talmorith/userSpecimenList", Reply::Success(Page({"a", "b"}, 1)));

    Value(specimens.LoadAsync(user));

    const auto requests = RequestsTo("/userSpecimenList");
    ASSERT_EQ(requests.size(), 100u);
    EXPECT_EQ(requests.back().JsonBody().value()["pageNo"], 100);
    EXPECT_THAT(Ids(), ElementsAre("a", "b"));
    EXPECT_TRUE(specimens.IsLoaded()) << "the pages so far are kept";
    EXPECT_THAT(LoggedText(), HasSubstr("specimen list stopped after 100 pages"));
}

TEST_F(SpecimenManagerTest, LoadAnnouncesTheFirstSpecimenThenStartsQuestionsThenCountsAsLoaded) {
    std::vector<bool> questionsDuringChange;
    // This listener is added after the fixture's own and throws once it has taken its note. The
    // load must still go on to start the questions and count as loaded.
    specimens.onCurrentSpecimentChanged.Add([&](const SpecimenManager::Specimen&) {
        questionsDuringChange.push_back(QAManager::Manager().IsInitialized());
        throw std::runtime_error("listener failed");
    });
    const auto user = User();

    Value(specimens.LoadAsync(user));

    EXPECT_THAT(changes, ElementsAre("1001"));
    EXPECT_THAT(loadedDuringChange, ElementsAre(false));
    // The questions were not yet initialized when the specimen was announced, so a listener cannot
    // rely on them.
    EXPECT_THAT(questionsDuringChange, ElementsAre(false));
    EXPECT_TRUE(QAManager::Manager().IsInitialized());
    EXPECT_TRUE(specimens.IsLoaded()) << "a throwing listener does not stop the load";
    EXPECT_EQ(specimens.CurrentSpecimen()->ID, "1001");
}

TEST_F(SpecimenManagerTest, NoSpecimenHasStories) {
    // Asked before a load, when there is no current specimen; the answer is an empty list.
    EXPECT_TRUE(specimens.CurrentSpecimenStories().empty());
    const auto user = User();
    Value(specimens.LoadAsync(user));

    EXPECT_TRUE(specimens.Stories().empty());
    EXPECT_TRUE(specimens.CurrentSpecimen()->stories.empty());
    EXPECT_TRUE(specimens.CurrentSpecimenStories().empty());
    EXPECT_TRUE(specimens.QueryStories(specimens.CurrentSpecimen()).empty());
    EXPECT_TRUE(specimens.QueryStories({"1001", "story"}).empty());
}

TEST_F(SpecimenManagerTest, InvalidSpecimensCostOnlyThemselves) {
    JSON list = JSON::array({SpecimenJSON("a"), SpecimenJSON("b"), SpecimenJSON("c"), SpecimenJSON("d"),
                             SpecimenJSON("e")});
    // Four changes to b, c, d and e: an empty icon address, a missing description key, a null
    // material and a material list with one bad entry. The first three cost the whole specimen,
    // while e loses only the bad material, so a and e remain.
    list[1]["smallImgUrl"] = "";
    list[2].erase("description");
    list[3]["material"] = nullptr;
    list[4]["material"] = JSON::array({{{"magnification", "10"}, {"materialPackage", nullptr}},
                                       {{"magnification", "40"}}});
    const auto user = User();
    server->ScriptOnce("/talmorith/userSpecimenList", Reply::Success({{"list", list}}));
    const auto loaded = Value(SpecimenListData::RequestAsync(user));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded.front()->ToString(), "a-标本a");
    EXPECT_FALSE(loaded.front()->description.has_value());
    // The entry gives no scale, so 80 is the value used in its absence.
    EXPECT_EQ(loaded.front()->imageScale, 80);
    EXPECT_TRUE(loaded.front()->materials.empty());
    EXPECT_EQ(loaded.back()->ID, "e");
    // The first material has a null materialPackage and is kept without a package; the second
    // lacks the key and is left out. The same difference between null and missing holds for the
    // description.
    ASSERT_EQ(loaded.back()->materials.size(), 1u) << "a material without its package is left out";
    EXPECT_EQ(loaded.back()->materials.front().magnification, "10");
    EXPECT_FALSE(loaded.back()->materials.front().package.has_value());
}

TEST_F(SpecimenManagerTest, StandInServesAnyPageAskedFor) {
    struct Case {
        std::int64_t pageNo;
        std::int64_t pageSize;
        std::size_t specimens;
        bool hasNext;
    };
    constexpr std::int64_t HUGE = std::numeric_limits<std::int64_t>::max();
    // The test server has nine specimens. Page 5 of size 2 starts after 8 of them and holds the
    // last one, with nothing to follow. With the largest 64-bit number as page or size, a plain
    // (page - 1) * size or start + size would overflow, so these rows need an answer worked out
    // without that.
    const Case cases[] = {
        {1, 2, 2, true},       {5, 2, 1, false},     {1, 100, 9, false},    {2, 100, 0, false},
        {HUGE, 100, 0, false}, {1, HUGE, 9, false}, {2, HUGE, 0, false}, {HUGE, HUGE, 0, false},
    };
    const auto user = User();
    for (const Case& c : cases) {
        // The request is built by hand because the list loader used elsewhere asks for pages of
        // 100, which would not reach these rows.
        PostJSONDataRequest<SpecimenListData> request("/userSpecimenList");
        request.Add("userId", user->UserId)
            .Add("token", user->AccessToken().token)
            .Add("pageNo", c.pageNo)
            .Add("pageSize", c.pageSize);
        const SpecimenListData page = Value(HTTPRequestManager::Manager().RequestDataAsync(request));
        EXPECT_EQ(page.specimenList.size(), c.specimens) << c.pageNo << " x " << c.pageSize;
        EXPECT_EQ(page.hasNext, c.hasNext) << c.pageNo << " x " << c.pageSize;
    }
}

TEST_F(SpecimenManagerTest, SwitchingNeedsAKnownSpecimenAndAUserUnlessForced) {
    // With no list there is no first specimen to go back to, so the call changes nothing.
    specimens.ResetCurrentSpecimen();
    EXPECT_EQ(specimens.CurrentSpecimen(), nullptr) << "nothing before a load";
    EXPECT_FALSE(specimens.SwitchSpecimenById("1002"));

    const auto user = User();
    Value(specimens.LoadAsync(user));
    changes.clear();

    // Choosing the current specimen counts as success but is not announced, while an unknown id is
    // refused and leaves the current one in place.
    EXPECT_TRUE(specimens.SwitchSpecimenById("1001"));
    EXPECT_TRUE(changes.empty()) << "already current";
    EXPECT_FALSE(specimens.SwitchSpecimenById("9999"));
    EXPECT_TRUE(specimens.SwitchSpecimenById("1002"));
    EXPECT_THAT(changes, ElementsAre("1002"));

    // Without a user even a known id such as 1003 is refused. The reset below still goes back to
    // the first specimen.
    users.SetCurrentUser(nullptr);
    EXPECT_FALSE(specimens.SwitchSpecimenById("1003"));
    specimens.ResetCurrentSpecimen();
    EXPECT_EQ(specimens.CurrentSpecimen()->ID, "1001");
    // The first specimen is already current, so this second reset adds no further 1001 to the
    // changes.
    specimens.ResetCurrentSpecimen();
    EXPECT_THAT(changes, ElementsAre("1002", "1001"));
}

}  // namespace
}  // namespace ktplox
