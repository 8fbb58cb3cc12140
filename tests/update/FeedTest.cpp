/*
 * Checks, without any network, how an update feed is asked for, decoded and compared with the
 * installed build. Most tests are tables: a row holds an input and the expected result, and one
 * parameterized body runs for every row. The whole decision is tested first, through
 * Feed::outcome, and then the parts under it: the feed's build number, the installed build number,
 * the strict JSON reader and the URL parser. The last two are stricter than common libraries, so
 * their tables hold many near misses that a lenient reader would accept.
 */
#include "update/Feed.h"

#include "platform/net/Url.h"
#include "update/JsonObjectReader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <limits>

using namespace qm;

namespace {

// The limits are named because the lowest value cannot be written as a plain literal:
// 9223372036854775808 does not fit the type before the minus sign is applied.
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

// Builds the offer a row expects. The parse result is dereferenced unchecked, so a row may only
// pass a URL that Url::parse accepts.
UpdateOffer offer(const char* version, const char* notes, const char* url) {
    return UpdateOffer{QString::fromUtf8(version), QString::fromUtf8(notes),
                       *Url::parse(QString::fromUtf8(url))};
}

// Stands for any failed exchange; the rows that use it expect a failure whether or not a body came
// along.
const HttpError offline{HttpError::Code::transport, QStringLiteral("offline")};

} // namespace

// Pins down the complete request: one header, a limit of 15 seconds and no cached answer. The
// version text goes into the User-Agent as it is, so the "?" of an unknown version gives
// "Quillmark/?".
TEST(FeedRequest, IsAFreshGetWithOnlyTheUserAgentHeader) {
    const QUrl feed(QStringLiteral("https://updates.example/version.json"));
    const HttpRequest r = Feed::request(feed, QStringLiteral("1.3"));
    EXPECT_EQ(r.url, feed);
    ASSERT_EQ(r.headers.size(), 1u);
    EXPECT_EQ(r.headers[0].first, "User-Agent");
    EXPECT_EQ(r.headers[0].second, "Quillmark/1.3");
    EXPECT_EQ(r.timeoutInterval, 15.0);
    EXPECT_TRUE(r.reloadIgnoringCache);
    EXPECT_EQ(Feed::request(feed, QStringLiteral("?")).headers[0].second, "Quillmark/?");
}

// One row of the table for Feed::outcome. A body of nothing means that none arrived, which is a
// different input from the empty text, though both are failures.
struct ReplyCase {
    const char* name;
    std::optional<const char*> body;
    bool transportError;
    std::int64_t installed;
    ReplyOutcome expected;
};
// GoogleTest finds this by the argument's type and prints the row's name in place of its raw
// bytes, so it must stay in the same namespace as the struct.
void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplyRule : public ::testing::TestWithParam<ReplyCase> {};

// Turns the row's plain values into the optionals that the client's completion delivers, then
// compares the whole outcome, including the offer's version, notes and URL where there is one.
TEST_P(ReplyRule, ClassifiesTheReply) {
    const auto& c = GetParam();
    const std::optional<QByteArray> body =
        c.body ? std::optional<QByteArray>(QByteArray(*c.body)) : std::nullopt;
    const std::optional<HttpError> error =
        c.transportError ? std::optional<HttpError>(offline) : std::nullopt;
    EXPECT_EQ(Feed::outcome(body, error, c.installed), c.expected);
}

// A sound feed of build 12 with room for more members before the closing brace. The argument must
// be a string literal, since the pieces are joined by the compiler, and must bring its own leading
// comma: FEED(", \"x\": 1") adds a member, while FEED(",") leaves a trailing comma and so broken
// JSON.
#define FEED(extra) R"({"version": "1.4", "build": 12, "url": "https://dl.example/q.tgz")" extra "}"

// Only the build decides: version 0.9 with build 13 is newer than installed build 12, and version
// 9.0 with build 12 is not. Missing, null and empty notes all give empty notes, but a number there
// fails the feed. A second "build" fails it too, even spelled with an escape, while a repeated
// unknown key does no harm. The script URL needs the longer raw string delimiter, because its text
// contains a parenthesis followed by a quote, which would end the usual form. The names passed to
// the lambda must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Feed, ReplyRule,
    ::testing::Values(
        ReplyCase{"NewerWithoutNotes", FEED(""), false, 11,
                  ReplyOutcome::newer(offer("1.4", "", "https://dl.example/q.tgz"))},
        ReplyCase{"SameBuild", FEED(""), false, 12, ReplyOutcome::notNewer()},
        ReplyCase{"OlderBuild", FEED(""), false, 13, ReplyOutcome::notNewer()},
        ReplyCase{"InstalledZeroAnyPositiveIsNewer",
                  R"({"version":"0.1","build":1,"url":"https://dl.example/q.tgz"})", false, 0,
                  ReplyOutcome::newer(offer("0.1", "", "https://dl.example/q.tgz"))},
        ReplyCase{"InstalledZeroFeedZero",
                  R"({"version":"0.1","build":0,"url":"https://dl.example/q.tgz"})", false, 0,
                  ReplyOutcome::notNewer()},
        ReplyCase{"InstalledZeroFeedNegative",
                  R"({"version":"0.1","build":-4,"url":"https://dl.example/q.tgz"})", false, 0,
                  ReplyOutcome::notNewer()},
        ReplyCase{"LowerVersionTextHigherBuild",
                  R"({"version":"0.9","build":13,"url":"https://dl.example/q.tgz"})", false, 12,
                  ReplyOutcome::newer(offer("0.9", "", "https://dl.example/q.tgz"))},
        ReplyCase{"HigherVersionTextSameBuild",
                  R"({"version":"9.0","build":12,"url":"https://dl.example/q.tgz"})", false, 12,
                  ReplyOutcome::notNewer()},
        ReplyCase{"NotesKept", FEED(R"(, "notes": "Faster.\nFixes.")"), false, 11,
                  ReplyOutcome::newer(offer("1.4", "Faster.\nFixes.", "https://dl.example/q.tgz"))},
        ReplyCase{"NotesNull", FEED(R"(, "notes": null)"), false, 11,
                  ReplyOutcome::newer(offer("1.4", "", "https://dl.example/q.tgz"))},
        ReplyCase{"NotesEmpty", FEED(R"(, "notes": "")"), false, 11,
                  ReplyOutcome::newer(offer("1.4", "", "https://dl.example/q.tgz"))},
        ReplyCase{"ExtraKeysIgnored",
                  FEED(R"(, "channel": {"a": [1, {"b": null}]}, "sha256": "ab", "x": 1.5e300)"),
                  false, 11, ReplyOutcome::newer(offer("1.4", "", "https://dl.example/q.tgz"))},
        ReplyCase{"KeysInAnyOrder",
                  R"({"url":"https://dl.example/q.tgz","notes":"n","build":12,"version":"1.4"})",
                  false, 11, ReplyOutcome::newer(offer("1.4", "n", "https://dl.example/q.tgz"))},
        ReplyCase{"TransportErrorWithBody", FEED(""), true, 11, ReplyOutcome::failure()},
        ReplyCase{"TransportErrorNoBody", std::nullopt, true, 11, ReplyOutcome::failure()},
        ReplyCase{"NoBody", std::nullopt, false, 11, ReplyOutcome::failure()},
        ReplyCase{"EmptyBody", "", false, 11, ReplyOutcome::failure()},
        ReplyCase{"HtmlErrorPage", "<html><body>Not Found</body></html>", false, 11,
                  ReplyOutcome::failure()},
        ReplyCase{"TopLevelArray", "[" FEED("") "]", false, 11, ReplyOutcome::failure()},
        ReplyCase{"TopLevelString", R"("1.4")", false, 11, ReplyOutcome::failure()},
        ReplyCase{"BuildAsString",
                  R"({"version":"1.4","build":"12","url":"https://dl.example/q.tgz"})", false, 11,
                  ReplyOutcome::failure()},
        ReplyCase{"BuildFractional",
                  R"({"version":"1.4","build":12.5,"url":"https://dl.example/q.tgz"})", false, 11,
                  ReplyOutcome::failure()},
        ReplyCase{"BuildNull", R"({"version":"1.4","build":null,"url":"https://dl.example/q.tgz"})",
                  false, 11, ReplyOutcome::failure()},
        ReplyCase{"BuildMissing", R"({"version":"1.4","url":"https://dl.example/q.tgz"})", false,
                  11, ReplyOutcome::failure()},
        ReplyCase{"VersionAsNumber",
                  R"({"version":1.4,"build":12,"url":"https://dl.example/q.tgz"})", false, 11,
                  ReplyOutcome::failure()},
        ReplyCase{"VersionMissing", R"({"build":12,"url":"https://dl.example/q.tgz"})", false, 11,
                  ReplyOutcome::failure()},
        ReplyCase{"UrlMissing", R"({"version":"1.4","build":12})", false, 11,
                  ReplyOutcome::failure()},
        ReplyCase{"UrlNull", R"({"version":"1.4","build":12,"url":null})", false, 11,
                  ReplyOutcome::failure()},
        ReplyCase{"UrlEmpty", R"({"version":"1.4","build":12,"url":""})", false, 11,
                  ReplyOutcome::failure()},
        ReplyCase{"UrlWithSpace", R"({"version":"1.4","build":12,"url":"https://dl.example/a b"})",
                  false, 11, ReplyOutcome::failure()},
        // Only a web address is ever handed to the desktop.
        ReplyCase{"UrlHttp", R"({"version":"1.4","build":12,"url":"http://dl.example/q.tgz"})",
                  false, 11, ReplyOutcome::newer(offer("1.4", "", "http://dl.example/q.tgz"))},
        ReplyCase{"UrlSchemeInCapitals",
                  R"({"version":"1.4","build":12,"url":"HTTPS://dl.example/q.tgz"})", false, 11,
                  ReplyOutcome::newer(offer("1.4", "", "HTTPS://dl.example/q.tgz"))},
        ReplyCase{"UrlLocalFile", R"({"version":"1.4","build":12,"url":"file:///etc/passwd"})",
                  false, 11, ReplyOutcome::failure()},
        ReplyCase{"UrlDesktopEntry",
                  R"({"version":"1.4","build":12,"url":"file:/home/u/Desktop/run.desktop"})", false,
                  11, ReplyOutcome::failure()},
        ReplyCase{"UrlShare", R"({"version":"1.4","build":12,"url":"smb://host/share/q.tgz"})",
                  false, 11, ReplyOutcome::failure()},
        ReplyCase{"UrlData", R"({"version":"1.4","build":12,"url":"data:text/html,%3Cb%3Ex"})",
                  false, 11, ReplyOutcome::failure()},
        ReplyCase{"UrlScript", R"j({"version":"1.4","build":12,"url":"javascript:alert(1)"})j",
                  false, 11, ReplyOutcome::failure()},
        ReplyCase{"UrlRelative", R"({"version":"1.4","build":12,"url":"q.tgz"})", false, 11,
                  ReplyOutcome::failure()},
        ReplyCase{"UrlWithoutScheme", R"({"version":"1.4","build":12,"url":"//dl.example/q.tgz"})",
                  false, 11, ReplyOutcome::failure()},
        ReplyCase{"UrlWebSchemeWithoutHost", R"({"version":"1.4","build":12,"url":"https:/q.tgz"})",
                  false, 11, ReplyOutcome::failure()},
        ReplyCase{"NotesAsNumber", FEED(R"(, "notes": 3)"), false, 11, ReplyOutcome::failure()},
        ReplyCase{"DuplicateBuild", FEED(R"(, "build": 99)"), false, 11, ReplyOutcome::failure()},
        ReplyCase{"DuplicateBuildSpelledWithAnEscape", FEED(R"(, "bu\u0069ld": 99)"), false, 11,
                  ReplyOutcome::failure()},
        ReplyCase{"DuplicateExtraKeyIgnored", FEED(R"(, "x": 1, "x": "y")"), false, 11,
                  ReplyOutcome::newer(offer("1.4", "", "https://dl.example/q.tgz"))},
        ReplyCase{"TrailingComma", FEED(","), false, 11, ReplyOutcome::failure()},
        ReplyCase{"TrailingContent", FEED("") " {}", false, 11, ReplyOutcome::failure()},
        ReplyCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF" FEED(""), false, 11,
                  ReplyOutcome::newer(offer("1.4", "", "https://dl.example/q.tgz"))}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The literal is put into the feed unquoted, so a row can hold text that is no JSON number at all.
struct BuildCase {
    const char* literal;
    std::optional<std::int64_t> value; // nothing: the feed fails
};
void PrintTo(const BuildCase& c, std::ostream* os) {
    *os << c.literal;
}

class FeedBuildNumber : public ::testing::TestWithParam<BuildCase> {};

// Decoded exactly: never through a double, which cannot hold 2^53 + 1 or 2^63 - 1.
TEST_P(FeedBuildNumber, IsAWholeNumberInTheSigned64BitRange) {
    // Decodes a feed that is sound but for the literal under test, so that a refusal can only come
    // from that literal.
    const auto& c = GetParam();
    const QByteArray body =
        QByteArray(R"({"version":"v","url":"https://dl.example/q.tgz","build":)") + c.literal + "}";
    const auto feed = Feed::decode(body);
    // Fatal on purpose: the lines below dereference the feed and the expected value, which is only
    // right when both are there. Rows that expect a refusal end at the return.
    ASSERT_EQ(feed.has_value(), c.value.has_value()) << c.literal;
    if (!feed)
        return;
    EXPECT_EQ(feed->build, *c.value) << c.literal;
    // One below is older, the same is not newer: the comparison sees every digit.
    if (*c.value != int64Min) {
        // The lowest value is left out, since one less would overflow a signed integer, which is
        // undefined. The row 9007199254740993 shows the point of comparing with one below: as
        // doubles, it and 9007199254740992 are the same number, and the newer build would go
        // unnoticed.
        EXPECT_EQ(feed->compare(*c.value - 1).kind, ReplyOutcome::Kind::newer) << c.literal;
    }
    EXPECT_EQ(feed->compare(*c.value).kind, ReplyOutcome::Kind::notNewer) << c.literal;
}

// What counts is the value, not the spelling: 120e-1 is 12, and 9.223372036854775807e18 is exactly
// the largest value once the point has moved 18 places. A zero stays zero under a huge exponent.
// 1e-400 is refused because it is not whole, though a double would round it to 0, and 1e19 because
// it is beyond the range.
INSTANTIATE_TEST_SUITE_P(
    Feed, FeedBuildNumber,
    ::testing::Values(BuildCase{"12", 12}, BuildCase{"0", 0}, BuildCase{"-0", 0},
                      BuildCase{"-3", -3}, BuildCase{"9007199254740993", 9007199254740993},
                      BuildCase{"9223372036854775807", int64Max},
                      BuildCase{"-9223372036854775808", int64Min},
                      BuildCase{"9223372036854775808", std::nullopt},
                      BuildCase{"-9223372036854775809", std::nullopt},
                      // Whole numbers written with a fraction or an exponent count.
                      BuildCase{"12.0", 12}, BuildCase{"1.2e1", 12}, BuildCase{"1.2E+1", 12},
                      BuildCase{"120e-1", 12}, BuildCase{"0.0e999999999999999999999", 0},
                      BuildCase{"9.223372036854775807e18", int64Max},
                      BuildCase{"12.5", std::nullopt}, BuildCase{"1e19", std::nullopt},
                      BuildCase{"1e400", std::nullopt}, BuildCase{"1e-400", std::nullopt},
                      // Not JSON numbers at all.
                      BuildCase{"012", std::nullopt}, BuildCase{"+12", std::nullopt},
                      BuildCase{"12.", std::nullopt}, BuildCase{".5", std::nullopt},
                      BuildCase{"0x10", std::nullopt}, BuildCase{"NaN", std::nullopt},
                      BuildCase{"true", std::nullopt}));

// Here a missing text is an ordinary input with a value of its own, 0, not an error.
struct InstalledCase {
    std::optional<const char*> text;
    std::int64_t value;
};
void PrintTo(const InstalledCase& c, std::ostream* os) {
    *os << (c.text ? *c.text : "(missing)");
}

class InstalledBuildNumber : public ::testing::TestWithParam<InstalledCase> {};

// The installed number is read by other rules than the feed's: "007" and "+7" are accepted here,
// while the feed refuses 012 and +12. There is no failure to report; whatever cannot be read
// becomes 0, and against 0 every positive feed build is newer.
TEST_P(InstalledBuildNumber, ParsesASignAndDigitsOrGivesZero) {
    const auto& c = GetParam();
    const std::optional<QString> text =
        c.text ? std::optional<QString>(QString::fromUtf8(*c.text)) : std::nullopt;
    EXPECT_EQ(Feed::installedBuildNumber(text), c.value) << (c.text ? *c.text : "(missing)");
}

// A number out of range gives 0 and is not clamped to the nearest limit: 9223372036854775807 is
// kept, and one more turns into 0. Spaces are not trimmed, and trailing letters spoil the whole
// text, so "12a" is 0 and not 12.
INSTANTIATE_TEST_SUITE_P(
    Feed, InstalledBuildNumber,
    ::testing::Values(InstalledCase{"12", 12}, InstalledCase{"007", 7}, InstalledCase{"+7", 7},
                      InstalledCase{"-3", -3}, InstalledCase{"9223372036854775807", int64Max},
                      InstalledCase{"9223372036854775808", 0},
                      InstalledCase{"-9223372036854775808", int64Min},
                      InstalledCase{"-9223372036854775809", 0},
                      InstalledCase{"99999999999999999999999", 0}, InstalledCase{"1.2.3", 0},
                      InstalledCase{" 12", 0}, InstalledCase{"12 ", 0}, InstalledCase{"12a", 0},
                      InstalledCase{"+", 0}, InstalledCase{"-", 0}, InstalledCase{"+-1", 0},
                      InstalledCase{"", 0}, InstalledCase{std::nullopt, 0},
                      // Digits of other scripts are not ASCII digits.
                      InstalledCase{"\xD9\xA3", 0}, InstalledCase{"\xEF\xBC\x91\xEF\xBC\x92", 0}));

// The text ends at its first zero byte, so a row cannot contain one.
struct JsonCase {
    const char* name;
    const char* text;
    bool valid;
};
void PrintTo(const JsonCase& c, std::ostream* os) {
    *os << c.name;
}

class StrictJson : public ::testing::TestWithParam<JsonCase> {};

// Only acceptance is checked here; what the members hold is the subject of the tests further down.
TEST_P(StrictJson, AcceptsOnlyOneWellFormedObject) {
    const auto& c = GetParam();
    EXPECT_EQ(JsonObjectReader::members(QByteArrayView(c.text)).has_value(), c.valid) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Json, StrictJson,
    ::testing::Values(
        JsonCase{"Empty", "{}", true}, JsonCase{"Spaces", " \t\r\n{ } \n", true},
        JsonCase{"AllKinds", R"({"a":[1,-2.5e3,true,false,null,"s",{}],"b":{"c":[]}})", true},
        JsonCase{"Escapes", R"({"a":"\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00"})", true},
        JsonCase{"RawUtf8", "{\"a\":\"\xC3\xA9\xF0\x9F\x98\x80\"}", true},
        JsonCase{"LoneHighSurrogate", R"({"a":"\ud83d"})", false},
        JsonCase{"LoneLowSurrogate", R"({"a":"\ude00x"})", false},
        JsonCase{"BadEscape", R"({"a":"\x41"})", false},
        JsonCase{"ControlCharacter", "{\"a\":\"\x01\"}", false},
        JsonCase{"InvalidUtf8", "{\"a\":\"\xC3\x28\"}", false},
        JsonCase{"OverlongUtf8", "{\"a\":\"\xC0\xAF\"}", false},
        JsonCase{"EncodedSurrogate", "{\"a\":\"\xED\xA0\x80\"}", false},
        JsonCase{"Latin1Byte", "{\"a\":\"\xE9\"}", false},
        // What a lenient reader would let through.
        JsonCase{"RawTab", "{\"a\":\"\t\"}", false},
        JsonCase{"ControlCharacterInKey", "{\"\x1f\":1}", false},
        JsonCase{"UnknownEscapeLetter", R"({"a":"\U0041"})", false},
        JsonCase{"LoneSurrogateDeepInside", R"({"a":[{"\udc00":1}]})", false},
        JsonCase{"HighSurrogateThenOtherEscape", R"({"a":"\ud83d\n"})", false},
        JsonCase{"SurrogatePairInKey", R"({"\ud83d\ude00":1})", true},
        JsonCase{"EscapedBackslashBeforeU", R"({"a":"\\ud83d"})", true},
        JsonCase{"NumberEndingInPoint", R"({"a":12.})", false},
        JsonCase{"NumberStartingWithPoint", R"({"a":[.5]})", false},
        JsonCase{"PointBeforeExponent", R"({"a":{"b":1.e5}})", false},
        JsonCase{"SingleQuotes", "{'a':1}", false}, JsonCase{"Comment", "{/*x*/}", false},
        JsonCase{"UnquotedKey", "{a:1}", false}, JsonCase{"MissingValue", R"({"a":})", false},
        JsonCase{"TrailingCommaInArray", R"({"a":[1,]})", false},
        JsonCase{"Unterminated", R"({"a":"b)", false}, JsonCase{"TwoObjects", "{}{}", false},
        JsonCase{"Nothing", "", false}, JsonCase{"Literal", "nul", false}));

// The enclosing object counts as a level. With maximumDepth - 1 arrays inside it the limit is just
// reached and the text accepted; one array more is too deep. The million arrays make sure that the
// reader stops at the limit and does not go down first, which would use up the stack if it
// recursed.
TEST(StrictJson, RefusesNestingBeyondTheLimitWithoutExhaustingTheStack) {
    const auto nested = [](int depth) {
        return QByteArray("{\"a\":") + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
    };
    EXPECT_TRUE(JsonObjectReader::members(nested(JsonObjectReader::maximumDepth - 1)).has_value());
    EXPECT_FALSE(JsonObjectReader::members(nested(JsonObjectReader::maximumDepth)).has_value());
    EXPECT_FALSE(JsonObjectReader::members(nested(1'000'000)).has_value());
}

// The reader reports what was written and leaves judgement to its caller: both "b" members appear
// in their places, so a repeated key can be noticed. The number's literal stays "1.50", with its
// final zero, which is what lets a value be decoded exactly and not through a double.
TEST(StrictJson, KeepsTopLevelMembersInOrderWithDuplicates) {
    const auto members =
        JsonObjectReader::members(R"({"b":"x\u00e9","a":1.50,"b":null,"c":[{"d":1}]})");
    ASSERT_TRUE(members.has_value());
    ASSERT_EQ(members->size(), 4u);
    EXPECT_EQ((*members)[0].key, QStringLiteral("b"));
    EXPECT_EQ((*members)[0].value.toString(), QStringLiteral("x\u00e9"));
    EXPECT_EQ((*members)[1].literal, "1.50");
    EXPECT_TRUE((*members)[2].value.isNull());
    EXPECT_EQ((*members)[3].value.toArray().at(0).toObject().value(u"d").toInteger(), 1);
}

// The text doubles as the expected result, because an accepted URL has to return it unchanged.
struct UrlCase {
    const char* text;
    bool valid;
};
void PrintTo(const UrlCase& c, std::ostream* os) {
    *os << c.text;
}

class UrlReference : public ::testing::TestWithParam<UrlCase> {};

// Compares the text after parsing as well, so that no normalization slips in: capitals in the
// scheme, for instance, and percent escapes stay as they were written.
TEST_P(UrlReference, FollowsRfc3986AndKeepsTheTextUnchanged) {
    const auto& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    const auto url = Url::parse(text);
    ASSERT_EQ(url.has_value(), c.valid) << c.text;
    if (url) {
        EXPECT_EQ(url->toString(), text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Url, UrlReference,
    ::testing::Values(
        UrlCase{"https://dl.example/Quillmark-1.4.tar.gz", true},
        UrlCase{"https://dl.example/a%20b?x=1&y=$(z);'k'#frag/?", true},
        UrlCase{"HTTPS://User:pw@DL.example:8443/p", true}, UrlCase{"https://[::1]:8080/", true},
        UrlCase{"https://[2001:db8::7:1.2.3.4]/", true}, UrlCase{"https://[v7.a:b]/", true},
        UrlCase{"https://h:/", true}, UrlCase{"mailto:someone@example.org", true},
        UrlCase{"urn:isbn:0451450523", true}, UrlCase{"relative/file.tgz", true},
        UrlCase{"/absolute", true}, UrlCase{"//host/path", true}, UrlCase{"?q", true},
        UrlCase{"#f", true}, UrlCase{"./a:b", true}, UrlCase{"-", true}, UrlCase{"", false},
        UrlCase{" ", false}, UrlCase{"https://dl.example/a b", false},
        UrlCase{" https://dl.example/", false}, UrlCase{"https://dl.example/\xC3\xA4", false},
        UrlCase{"https://dl.example/<x>", false}, UrlCase{"https://dl.example/\"", false},
        UrlCase{"https://dl.example/{x}", false}, UrlCase{"https://dl.example/a|b", false},
        UrlCase{"https://dl.example/a\\b", false}, UrlCase{"https://dl.example/^", false},
        UrlCase{"https://dl.example/`", false}, UrlCase{"https://dl.example/%zz", false},
        UrlCase{"https://dl.example/%2", false}, UrlCase{"https://dl.example/a#b#c", false},
        UrlCase{"https://dl.example:8a/", false}, UrlCase{"https://[::1/", false},
        UrlCase{"https://[1:2]/", false}, UrlCase{"https://[1::2::3]/", false},
        UrlCase{"https://[::1]x/", false}, UrlCase{"https://a[b]/", false},
        UrlCase{"https://dl.example/[x]", false}, UrlCase{"1http://x", false},
        UrlCase{"a b:c", false}, UrlCase{"https://u@v@h/", false},
        UrlCase{"https://dl.example/\n", false}));

TEST(UrlReference, EqualByTextAndKnowsItsScheme) {
    EXPECT_EQ(*Url::parse(QStringLiteral("https://a/")), *Url::parse(QStringLiteral("https://a/")));
    EXPECT_FALSE(*Url::parse(QStringLiteral("https://a/")) ==
                 *Url::parse(QStringLiteral("https://A/")));
    EXPECT_EQ(Url::parse(QStringLiteral("HTTPS://a/"))->scheme(), QStringLiteral("https"));
    EXPECT_EQ(Url::parse(QStringLiteral("relative/a:b"))->scheme(), QString());
    EXPECT_EQ(Url::parse(QStringLiteral("#x:y"))->scheme(), QString());
}
