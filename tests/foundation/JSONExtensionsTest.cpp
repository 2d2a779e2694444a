// Value conversions chosen for member access (the same in every required and
// optional getter; a conversion that fails throws JSONConversionException):
//
//   member value   as text     as int / long   as float   as bool
//   true           "true"      fails           fails      true
//   1.0            "1.0"       1               1.0        true
//   12.7           "12.7"      fails           12.7       true
//   "12"           "12"        12              12.0       fails
//   "12.5"         "12.5"      fails           12.5       fails
//   "TRUE"         "TRUE"      fails           fails      true
//   0              "0"         0               0.0        false
//   null           none        fails           fails      fails
//   {} or []       fails       fails           fails      fails
//
// Whole floating numbers read as integers; fractions never round silently.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "app/foundation/DataRequestException.h"
#include "app/foundation/ErrorExtensions.h"
#include "app/foundation/JSONExtensions.h"
#include "engine/net/HttpClient.h"

namespace ktplox {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

// Marks a cell whose conversion must throw. An own empty type keeps failure apart from every real
// value, nullopt included.
struct Fails {};
// Holds either the value a getter must return or Fails.
template <typename T>
using Expected = std::variant<T, Fails>;

// One row of the conversion table above: a member value and the outcome for each target type.
struct ConversionCase {
    // Becomes part of the test name, so it may hold only letters, digits and underscores and must
    // be unique among the rows.
    const char* name;
    const char* member;  // JSON text of the member's value
    // Has three outcomes: a text, nullopt for a JSON null, or Fails for an object or array.
    Expected<std::optional<std::string>> text;
    // Shared by the int and long getters, so a row's value has to fit in an int. Range limits have
    // their own test below.
    Expected<std::int64_t> integer;
    Expected<float> number;
    Expected<bool> boolean;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ConversionCase& conversion, std::ostream* out) { *out << conversion.member; }

// The second column is JSON source, so a text member brings its own quotes: "\"12\"" is the string
// 12, while a bare 12 would be a number. The Null row is the one where text succeeds with no value
// while the other three types fail.
const ConversionCase CONVERSIONS[] = {
    {"True", "true", std::optional<std::string>("true"), Fails{}, Fails{}, true},
    {"WholeFloat", "1.0", std::optional<std::string>("1.0"), 1, 1.0f, true},
    {"Fraction", "12.7", std::optional<std::string>("12.7"), Fails{}, 12.7f, true},
    {"IntegerText", "\"12\"", std::optional<std::string>("12"), 12, 12.0f, Fails{}},
    {"FractionText", "\"12.5\"", std::optional<std::string>("12.5"), Fails{}, 12.5f, Fails{}},
    {"UpperCaseTrueText", "\"TRUE\"", std::optional<std::string>("TRUE"), Fails{}, Fails{}, true},
    {"Zero", "0", std::optional<std::string>("0"), 0, 0.0f, false},
    {"Null", "null", std::optional<std::string>(), Fails{}, Fails{}, Fails{}},
    {"Object", "{}", Fails{}, Fails{}, Fails{}, Fails{}},
    {"Array", "[]", Fails{}, Fails{}, Fails{}, Fails{}},
};

// Checks a getter against the expected outcome, both ways it can be reached.
template <typename T, typename Read>
void ExpectConversion(const Expected<T>& expected, Read read, const std::string& what) {
    // Names the getter in a failure message, since one row runs eleven checks through this
    // function.
    SCOPED_TRACE(what);
    // The getter arrives as a callable so that it runs inside the check; a value passed in
    // directly would have thrown before this function was entered.
    if (std::holds_alternative<Fails>(expected)) {
        EXPECT_THROW(read(), JSONConversionException);
    } else {
        EXPECT_EQ(read(), std::get<T>(expected));
    }
}

// Needs no state of its own; it only gives the test its row through GetParam.
class ConversionTableTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTableTest, EveryGetterConvertsAlike) {
    const ConversionCase& row = GetParam();
    // Wraps the row's JSON text in an object, so the Zero row becomes {"v": 0}.
    const JSON object = JSON::parse(std::string("{\"v\": ") + row.member + "}");
    using E = JSONExtensions;
    ExpectConversion(row.text, [&] { return E::GetString(object, "v"); }, "GetString");
    ExpectConversion(row.text, [&] { return E::OptString(object, "v"); }, "OptString");
    // The member is present in every row, so the default must never appear: the Null row expects
    // nullopt here, not "default", and the Object row still throws.
    ExpectConversion(row.text, [&] { return E::OptString(object, "v", "default"); }, "OptString default");
    // Widened to 64 bits so that int and long results compare against the same column.
    ExpectConversion(row.integer, [&] { return std::int64_t{E::GetInt(object, "v")}; }, "GetInt");
    // The default -5 matches no row, so a getter that fell back to it instead of converting or
    // throwing would be noticed.
    ExpectConversion(row.integer, [&] { return std::int64_t{E::OptInt(object, "v", -5)}; }, "OptInt");
    ExpectConversion(row.integer, [&] { return E::GetLong(object, "v"); }, "GetLong");
    ExpectConversion(row.integer, [&] { return E::OptLong(object, "v", -5); }, "OptLong");
    ExpectConversion(row.number, [&] { return E::GetFloat(object, "v"); }, "GetFloat");
    ExpectConversion(row.number, [&] { return E::OptFloat(object, "v", -5.0f); }, "OptFloat");
    ExpectConversion(row.boolean, [&] { return E::GetBool(object, "v"); }, "GetBool");
    ExpectConversion(row.boolean, [&] { return E::OptBool(object, "v", false); }, "OptBool");
}

// The lambda turns the row's name into the last part of the test name, as in
// Values/ConversionTableTest.EveryGetterConvertsAlike/Zero.
INSTANTIATE_TEST_SUITE_P(Values, ConversionTableTest, testing::ValuesIn(CONVERSIONS),
                         [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

TEST(JSONExtensionsTest, MissingMemberFailsWithItsQuotedName) {
    const JSON empty = JSON::object();
    // A missing member throws JSONFormatException, a different type from the conversion failures
    // above. The matcher needs a callable, hence the lambda.
    EXPECT_THAT([&] { JSONExtensions::GetInt(empty, "code"); },
                ThrowsMessage<JSONFormatException>(testing::StrEq("\"code\" not found")));
    EXPECT_THAT([&] { JSONExtensions::GetObject(empty, "data"); },
                ThrowsMessage<JSONFormatException>(testing::StrEq("\"data\" not found")));
    // Absence is reported as "not found" here too; the "empty string" message is kept for members
    // that exist.
    EXPECT_THAT([&] { JSONExtensions::GetNonEmptyString(empty, "id"); },
                ThrowsMessage<JSONFormatException>(testing::StrEq("\"id\" not found")));
}

TEST(JSONExtensionsTest, AbsentOptionalMembersGiveTheirDefaults) {
    const JSON empty = JSON::object();
    EXPECT_EQ(JSONExtensions::OptInt(empty, "code", 7), 7);
    EXPECT_EQ(JSONExtensions::OptLong(empty, "t", -1), -1);
    EXPECT_EQ(JSONExtensions::OptFloat(empty, "f", 0.5f), 0.5f);
    EXPECT_TRUE(JSONExtensions::OptBool(empty, "b", true));
    // The default decides what absence looks like: with "" the result is an empty text, without a
    // default it is nullopt.
    EXPECT_EQ(JSONExtensions::OptString(empty, "msg", ""), std::optional<std::string>(""));
    EXPECT_EQ(JSONExtensions::OptString(empty, "msg"), std::nullopt);
    // Objects and arrays come back as pointers, so absence is nullptr and a caller has to test
    // before dereferencing.
    EXPECT_EQ(JSONExtensions::OptObject(empty, "o"), nullptr);
    EXPECT_EQ(JSONExtensions::OptArray(empty, "a"), nullptr);
    EXPECT_FALSE(JSONExtensions::ContainsNotNull(empty, "a"));
}

TEST(JSONExtensionsTest, ExplicitNullCountsAsPresent) {
    const JSON object = JSON::parse(R"({"a": null})");
    // Presence of the key is enough here; a member holding null gives true.
    EXPECT_TRUE(JSONExtensions::ContainsNotNull(object, "a"));
    // The default "x" replaces an absent member only, so an explicit null reads as no text.
    EXPECT_EQ(JSONExtensions::OptString(object, "a", "x"), std::nullopt);
    EXPECT_TRUE(JSONExtensions::RequireValue(object, "a").is_null());
    // Null reads as no text and is refused like an empty one, with a format exception rather than
    // a conversion exception.
    EXPECT_THAT([&] { JSONExtensions::GetNonEmptyString(object, "a"); },
                ThrowsMessage<JSONFormatException>(testing::StrEq("empty string for a")));
    // The optional getters give nullptr for an absent member but throw for null, as null is a
    // present value of the wrong kind.
    EXPECT_THROW(JSONExtensions::OptObject(object, "a"), JSONConversionException);
    EXPECT_THROW(JSONExtensions::OptArray(object, "a"), JSONConversionException);
    EXPECT_THROW(JSONExtensions::GetObject(object, "a"), JSONConversionException);
}

TEST(JSONExtensionsTest, EmptyTextIsNotANonEmptyString) {
    const JSON object = JSON::parse(R"({"name": "", "id": "s1"})");
    // The member name stands unquoted in this message, unlike in the "not found" one, and the
    // exact match holds both forms fixed.
    EXPECT_THAT([&] { JSONExtensions::GetNonEmptyString(object, "name"); },
                ThrowsMessage<JSONFormatException>(testing::StrEq("empty string for name")));
    EXPECT_EQ(JSONExtensions::GetNonEmptyString(object, "id"), "s1");
}

TEST(JSONExtensionsTest, ObjectsAndArraysOnlyAsTheirOwnKind) {
    const JSON object = JSON::parse(R"({"o": {"k": 1}, "a": [1], "s": "x"})");
    EXPECT_EQ(JSONExtensions::GetObject(object, "o")["k"], 1);
    EXPECT_EQ(JSONExtensions::GetArray(object, "a").size(), 1u);
    // The optional getter returns a pointer into which the same lookup works after dereferencing.
    EXPECT_EQ((*JSONExtensions::OptObject(object, "o"))["k"], 1);
    // No kind is turned into another: an object is no array, an array is no object, and text is
    // neither.
    EXPECT_THROW(JSONExtensions::GetArray(object, "o"), JSONConversionException);
    EXPECT_THROW(JSONExtensions::GetObject(object, "a"), JSONConversionException);
    EXPECT_THROW(JSONExtensions::GetObject(object, "s"), JSONConversionException);
}

TEST(JSONExtensionsTest, IntegersOutsideTheirRangeFail) {
    // "big" is 2^40, which fits in 64 bits but not in 32. "huge" is 2^64 - 1, above the signed
    // 64-bit maximum of 2^63 - 1. Both must throw rather than wrap around. The text "-42" shows
    // that a sign is accepted when text is read as an integer.
    const JSON object = JSON::parse(R"({"big": 1099511627776, "huge": 18446744073709551615, "t": "-42"})");
    EXPECT_EQ(JSONExtensions::GetLong(object, "big"), 1099511627776LL);
    EXPECT_THROW(JSONExtensions::GetInt(object, "big"), JSONConversionException);
    EXPECT_THROW(JSONExtensions::GetLong(object, "huge"), JSONConversionException);
    EXPECT_EQ(JSONExtensions::GetInt(object, "t"), -42);
}

TEST(JSONExtensionsTest, LookupInSomethingElseThanAnObjectFails) {
    // When the value searched is an array or a text, there is no member to be absent, so the
    // optional getter throws as well instead of giving its default 1.
    EXPECT_THROW(JSONExtensions::GetInt(JSON::array(), "code"), JSONConversionException);
    EXPECT_THROW(JSONExtensions::OptInt(JSON("text"), "code", 1), JSONConversionException);
}

TEST(JSONExtensionsTest, StringListLeavesOutNullsAndRefusesStructures) {
    // The null is dropped rather than kept as an empty entry, so three elements give two texts,
    // and the number 3 becomes "3".
    EXPECT_THAT(JSONExtensions::ToStringList(JSON::parse(R"(["a", null, 3])")), ElementsAre("a", "3"));
    // One object among the elements fails the whole list, as does a value that is no array at all.
    EXPECT_THROW(JSONExtensions::ToStringList(JSON::parse(R"(["a", {}])")), JSONConversionException);
    EXPECT_THROW(JSONExtensions::ToStringList(JSON::object()), JSONConversionException);
}

// The element reader for the list tests below. It throws JSONFormatException when the id is
// missing and JSONConversionException when the element is not an object.
int RequireId(const JSON& element) {
    return JSONExtensions::GetInt(element, "id");
}

TEST(JSONExtensionsTest, ListCatchSkipsElementsThatFailToConvert) {
    // The middle element has no id, so its reader throws; that element is left out and the ids 1
    // and 3 around it remain.
    EXPECT_THAT(JSONExtensions::ToListCatch(JSON::parse(R"([{"id": 1}, {"x": 0}, {"id": 3}])"), RequireId),
                ElementsAre(1, 3));
}

TEST(JSONExtensionsTest, ListCatchFailsWholeOnAnElementThatIsNoObject) {
    // Skipping covers objects whose reading fails. A number or a null in the array ends the call
    // with an exception, whether it stands first or last, and the readable element beside it is
    // not returned.
    EXPECT_THROW(JSONExtensions::ToListCatch(JSON::parse(R"([1, {"id": 1}])"), RequireId), JSONConversionException);
    EXPECT_THROW(JSONExtensions::ToListCatch(JSON::parse(R"([{"id": 1}, null])"), RequireId),
                 JSONConversionException);
}

TEST(JSONExtensionsTest, ListCatchWithIndexKeepsPositionsOfSkippedElements) {
    const JSON array = JSON::parse(R"([{"id": 1}, {"x": 0}, {"id": 3}])");
    auto positions = JSONExtensions::ToListCatchWithIndex(array, [](std::size_t index, const JSON& element) {
        // Called only for its exception; the id itself is not used.
        RequireId(element);
        return index;
    });
    // The indexes are those of the source array, so skipping element 1 leaves 0 and 2, not 0 and
    // 1.
    EXPECT_THAT(positions, ElementsAre(0u, 2u));
}

// ---- Request error texts ----

struct FailMessageCase {
    // Shown through SCOPED_TRACE when a row fails.
    const char* name;
    // An exception_ptr lets one table hold unrelated exception types; null stands for a failure
    // without an exception.
    std::exception_ptr failure;
    // For failures without a text of their own this is the general network message, while
    // internalText keeps the exception's message.
    std::string userText;
    std::string internalText;
};

// Checks that a subclass of the HTTP failure gets the HTTP text too, with its status 503, rather
// than the general message.
class DerivedHttpFail : public HttpFailException {
public:
    DerivedHttpFail() : HttpFailException(503) {}
};

std::vector<FailMessageCase> FailMessageCases() {
    using engine::net::HttpFailureKind;
    using engine::net::HttpTransportError;
    // Takes the error by its own deduced type, so DerivedHttpFail is stored as itself and not cut
    // down to its base class.
    auto make = [](auto error) { return std::make_exception_ptr(error); };
    // The two code rows differ in where the text comes from: 120050012 gives a fixed text and
    // ignores the message "x", while 120052209 passes the server's message through. In the last
    // three rows the user sees only the general text and the detail goes to the internal one. With
    // no exception the internal text is empty.
    return {
        {"none", nullptr, "网络异常", ""},
        {"http", make(HttpFailException(404)), "请求失败: 404", "请求失败: 404"},
        {"derived http", make(DerivedHttpFail()), "请求失败: 503", "请求失败: 503"},
        {"empty", make(DataRequestEmptyContentException()), "请求失败，返回空内容", "请求失败，返回空内容"},
        {"decrypt", make(DecryptDataFailException()), "请求失败，解密失败", "请求失败，解密失败"},
        {"json", make(DataRequestInvalidJSONException("[]")), "请求失败，json格式错误", "请求失败，json格式错误"},
        {"relogin", make(DataRequestInvalidCodeException(120050012, "x")), "请重新登录", "请重新登录"},
        {"code", make(DataRequestInvalidCodeException(120052209, "已绑定")), "已绑定", "已绑定"},
        {"timeout", make(HttpTransportError(HttpFailureKind::Timeout, "timed out")), "网络异常", "timed out"},
        {"envelope format", make(JSONFormatException("\"code\" not found")), "网络异常", "\"code\" not found"},
        {"plain request failure", make(DataRequestException("other")), "网络异常", "other"},
    };
}

TEST(ErrorExtensionsTest, UserAndAnalyticsTextsByFailureKind) {
    for (const FailMessageCase& row : FailMessageCases()) {
        SCOPED_TRACE(row.name);
        // Both texts are taken from the same exception, so a row fixes where they agree and where
        // they part.
        EXPECT_EQ(ErrorExtensions::RequestFailMessage(row.failure), row.userText);
        EXPECT_EQ(ErrorExtensions::RequestFailInternalMessage(row.failure), row.internalText);
    }
}

}  // namespace
}  // namespace ktplox
