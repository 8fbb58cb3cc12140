/*
 * Drives UpdateChecker in virtual time over a fake HTTP client and checks its state, its stored
 * check time and its announcements. A test starts a check, answers a pending request by index and
 * runs the scheduler, because a reply changes the state only on a later turn of the main loop.
 * Manual checks show their progress and a result that clears after five seconds unless it is an
 * offer; automatic ones stay quiet on failure. The later tests let both kinds overlap, move the
 * clock across the one-day limit and destroy the checker with work still under way.
 */
#include "update/UpdateChecker.h"

#include "UpdateFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qm;
using State = UpdateChecker::State;

namespace {

// Above the version 1.3 that the checker reports, so it leads to an offer. The next body names
// that same version and does not.
const QByteArray newerBody =
    R"({"version":"1.4","build":12,"notes":"Faster.","url":"https://dl.example/q-1.4.tgz"})";
const QByteArray notNewerBody = R"({"version":"1.3","build":11,"url":"https://dl.example/q.tgz"})";
// A reply that arrives but is not JSON. It must count as a failure, just like a transport error.
const QByteArray htmlBody = "<html>502 Bad Gateway</html>";

// What newerBody must decode to; change the two together.
State offered() {
    return State::available(
        UpdateOffer{QStringLiteral("1.4"), QStringLiteral("Faster."),
                    *Url::parse(QStringLiteral("https://dl.example/q-1.4.tgz"))});
}

struct Fixture : test::UpdateFixture {
    // Answers a pending request and lets the reply reach the main loop.
    void reply(std::size_t index, const std::optional<QByteArray>& body) {
        // An answered request leaves http.pending and those behind it move down: after reply(0),
        // the former index 1 is index 0.
        if (body)
            http.replyBody(index, *body);
        else
            http.fail(index);
        // Runs what is ready without moving the clock on, so a clear due in five seconds stays
        // pending.
        scheduler.runUntilIdle();
    }
    void manualCheckWith(const std::optional<QByteArray>& body) {
        // The reply goes to index 0, so no other request may be pending when this is called.
        checker->check(true);
        reply(0, body);
    }
};

} // namespace

TEST(UpdateChecker, StartsIdleAndSendsTheFeedRequest) {
    Fixture f;
    EXPECT_EQ(f.checker->state(), State::idle());
    EXPECT_EQ(f.http.requestCount, 0);
    f.checker->check(false);
    ASSERT_EQ(f.http.pending.size(), 1u);
    EXPECT_EQ(f.http.pending[0].request,
              Feed::request(QUrl(QStringLiteral("https://updates.example/version.json")),
                            QStringLiteral("1.3")));

    // The version is read when the check starts.
    f.info.marketing.reset();
    EXPECT_EQ(f.checker->currentVersion(), QStringLiteral("?"));
    f.checker->check(false);
    // The first request is still unanswered, which puts the second at index 1.
    EXPECT_EQ(f.http.pending[1].request.headers[0].second, "Quillmark/?");
}

// One manual check: the reply, the state it must show, and whether the time of the check must be
// saved.
struct ManualCase {
    const char* name;
    std::optional<QByteArray> body; // nothing: a transport error
    State shown;
    bool stored;
};
// GoogleTest finds PrintTo() through the argument's type and prints the case name, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const ManualCase& c, std::ostream* os) {
    *os << c.name;
}

class ManualCheck : public ::testing::TestWithParam<ManualCase> {};

TEST_P(ManualCheck, ShowsCheckingThenItsResultForFiveSeconds) {
    const auto& c = GetParam();
    Fixture f;
    f.checker->check(true);
    EXPECT_EQ(f.checker->state(), State::checking());
    // Separates the start from the reply: the stored time must be that of the reply, and the five
    // seconds must count from it too.
    f.scheduler.advance(3); // the reply takes a while
    f.reply(0, c.body);
    EXPECT_EQ(f.checker->state(), c.shown);
    EXPECT_EQ(f.lastCheck(), c.stored ? std::optional<Date>(f.scheduler.now()) : std::nullopt);

    // 4.9 seconds after the reply the result still shows; the 0.1 below completes the five. An
    // offer has no such end, so it neither clears nor announces.
    f.scheduler.advance(4.9);
    EXPECT_EQ(f.checker->state(), c.shown);
    const int before = f.announcements;
    f.scheduler.advance(0.1);
    const bool clears = c.shown != offered();
    EXPECT_EQ(f.checker->state(), clears ? State::idle() : c.shown);
    EXPECT_EQ(f.announcements, before + (clears ? 1 : 0));
}

// The two failures differ in cause but must look the same, and neither may store a time. The
// lambda's names become part of the test names, so they must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    UpdateChecker, ManualCheck,
    ::testing::Values(ManualCase{"NotNewer", notNewerBody, State::upToDate(), true},
                      ManualCase{"Newer", newerBody, offered(), true},
                      ManualCase{"TransportError", std::nullopt, State::failed(), false},
                      ManualCase{"UndecodableBody", htmlBody, State::failed(), false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// One automatic check, after a manual one if before is set. That field cannot stand for a
// transport error, so a case that needs a failed state first uses htmlBody.
struct AutomaticCase {
    const char* name;
    std::optional<QByteArray> before; // a manual reply that sets the state first
    std::optional<QByteArray> body;   // the automatic reply; nothing: offline
    State after;
    bool announces;
    bool stored;
};
void PrintTo(const AutomaticCase& c, std::ostream* os) {
    *os << c.name;
}

class AutomaticCheck : public ::testing::TestWithParam<AutomaticCase> {};

TEST_P(AutomaticCheck, IsSilentButForOffersAndStoresOnlyReadableReplies) {
    const auto& c = GetParam();
    Fixture f;
    const bool hadState = c.before.has_value();
    if (hadState)
        f.manualCheckWith(*c.before);
    const State start = f.checker->state();
    const auto storedBefore = f.lastCheck();
    // Makes a time stored by the automatic reply differ from the manual one, while the manual
    // result, due to clear at five seconds, still shows.
    f.scheduler.advance(1);

    f.checker->check(false);
    EXPECT_EQ(f.checker->state(), start) << "an automatic check shows no progress";
    const int before = f.announcements;
    f.reply(0, c.body);
    EXPECT_EQ(f.checker->state(), c.after);
    EXPECT_EQ(f.announcements, before + (c.announces ? 1 : 0));
    EXPECT_EQ(f.lastCheck(), c.stored ? std::optional<Date>(f.scheduler.now()) : storedBefore);

    // A manual result still showing clears as it would have; anything else stays.
    f.scheduler.advance(60);
    // An automatic reply sets neither of these two states, so finding one here means that the
    // earlier manual check left it.
    const bool manualResult = c.after == State::failed() || c.after == State::upToDate();
    EXPECT_EQ(f.checker->state(), manualResult ? State::idle() : c.after);
}

// A reply that is not newer sets idle and announces it even when the state was idle already.
// Failures leave state, stored time and announcement count alone.
INSTANTIATE_TEST_SUITE_P(
    UpdateChecker, AutomaticCheck,
    ::testing::Values(AutomaticCase{"NotNewerSetsIdleEvenWhenIdle", std::nullopt, notNewerBody,
                                    State::idle(), true, true},
                      AutomaticCase{"NewerOffers", std::nullopt, newerBody, offered(), true, true},
                      AutomaticCase{"OfflineChangesNothing", std::nullopt, std::nullopt,
                                    State::idle(), false, false},
                      AutomaticCase{"UndecodableChangesNothing", std::nullopt, htmlBody,
                                    State::idle(), false, false},
                      AutomaticCase{"NotNewerWithdrawsAnOffer", newerBody, notNewerBody,
                                    State::idle(), true, true},
                      AutomaticCase{"FailureLeavesAManualFailureShowing", htmlBody, std::nullopt,
                                    State::failed(), false, false},
                      AutomaticCase{"NotNewerEndsAnUpToDateNotice", notNewerBody, notNewerBody,
                                    State::idle(), true, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(UpdateChecker, ANewManualCheckCancelsThePendingClear) {
    Fixture f;
    f.manualCheckWith(notNewerBody);
    f.scheduler.advance(3);
    f.checker->check(true);
    // Now 13 seconds after the first result, well past the 5 at which its clear was due.
    f.scheduler.advance(10);
    EXPECT_EQ(f.checker->state(), State::checking()) << "the earlier clear must not end this check";
    f.reply(0, htmlBody);
    EXPECT_EQ(f.checker->state(), State::failed());
    f.scheduler.advance(5);
    EXPECT_EQ(f.checker->state(), State::idle());
}

// The clear belongs to the manual result: an automatic check must neither cancel nor delay it,
// whether or not its own reply has arrived.
TEST(UpdateChecker, AFailedManualCheckClearsAlsoWhenAnAutomaticOneStartsMeanwhile) {
    for (const bool automaticRepliesFirst : {false, true}) {
        SCOPED_TRACE(automaticRepliesFirst ? "its reply before the clear" : "still in flight");
        Fixture f;
        f.manualCheckWith(std::nullopt);
        ASSERT_EQ(f.checker->state(), State::failed());
        // The minute tick finds a check due: none has been read yet.
        f.scheduler.advance(2);
        f.checker->checkIfDue();
        ASSERT_EQ(f.http.pending.size(), 1u);
        if (automaticRepliesFirst)
            f.reply(0, std::nullopt);
        // 2 + 3 = 5 seconds after the manual failure, just when its clear is due.
        f.scheduler.advance(3);
        EXPECT_EQ(f.checker->state(), State::idle());
    }
}

TEST(UpdateChecker, AClearThatRunsWhileAnOfferIsShownLeavesIt) {
    Fixture f;
    f.checker->check(false); // in flight
    f.checker->check(true);
    f.reply(1, notNewerBody); // manual: up to date, clear in 5 s
    EXPECT_EQ(f.checker->state(), State::upToDate());
    f.scheduler.advance(2);
    f.reply(0, newerBody); // the automatic reply comes later and offers
    EXPECT_EQ(f.checker->state(), offered());
    // The clear comes due three seconds into this step and finds an offer in place of the notice
    // it was meant for.
    f.scheduler.advance(10);
    EXPECT_EQ(f.checker->state(), offered());
}

struct ArrivalCase {
    const char* name;
    bool manualFirst;
    State afterFirst;
    State afterBoth;
};
void PrintTo(const ArrivalCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplyOrder : public ::testing::TestWithParam<ArrivalCase> {};

// An automatic check (not newer) and a manual one (newer) in flight together.
TEST_P(ReplyOrder, RepliesAreAppliedInOrderOfArrival) {
    const auto& c = GetParam();
    // Positions in http.pending follow the order of the check() calls below.
    const std::size_t automatic = 0, manual = 1;
    const auto body = [](std::size_t which) { return which == manual ? newerBody : notNewerBody; };
    const std::size_t first = c.manualFirst ? manual : automatic;
    const std::size_t second = c.manualFirst ? automatic : manual;

    Fixture f;
    f.checker->check(false);
    f.checker->check(true);
    f.reply(first, body(first));
    EXPECT_EQ(f.checker->state(), c.afterFirst);
    // Index 0 in both cases, as the first reply has already left the list.
    f.reply(0, body(second));
    EXPECT_EQ(f.checker->state(), c.afterBoth);

    // Both waiting on the main loop at once: still applied in arrival order.
    Fixture g;
    g.checker->check(false);
    g.checker->check(true);
    // No turn of the scheduler between the two replies, so both are queued before either is
    // applied.
    g.http.replyBody(first, body(first));
    g.http.replyBody(0, body(second));
    EXPECT_EQ(g.checker->state(), State::checking()) << "replies are applied on a later turn";
    g.scheduler.runUntilIdle();
    EXPECT_EQ(g.checker->state(), c.afterBoth);
}

// The last reply to arrive decides, whichever kind of check it belongs to. In AutomaticFirst the
// automatic reply even ends the checking state while the manual request is still open.
INSTANTIATE_TEST_SUITE_P(
    UpdateChecker, ReplyOrder,
    ::testing::Values(ArrivalCase{"AutomaticFirst", false, State::idle(), offered()},
                      ArrivalCase{"ManualFirst", true, offered(), State::idle()}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct DueCase {
    const char* name;
    std::optional<QByteArray> stored; // the raw JSON under "lastUpdateCheck"; nothing: no entry
    double notDueUntil;               // seconds from now: not due then, due a moment later
};
void PrintTo(const DueCase& c, std::ostream* os) {
    *os << c.name;
}

class DueTest : public ::testing::TestWithParam<DueCase> {};

// The entry is written as raw JSON so that values of the wrong type can be tested as well.
TEST_P(DueTest, IsDueOnlyMoreThanADayAfterTheLastSuccessfulCheck) {
    const auto& c = GetParam();
    Fixture f;
    if (c.stored) {
        const QString path = Preferences::standardPath();
        // Opening a file for writing does not create missing directories.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"lastUpdateCheck\": " + *c.stored + "}");
    }
    // At exactly the limit a check is not yet due; one millisecond later it is. Cases with 0 are
    // due at once and skip this part.
    if (c.notDueUntil > 0) {
        f.scheduler.advance(c.notDueUntil);
        f.checker->checkIfDue();
        EXPECT_EQ(f.http.requestCount, 0) << "due too early";
        f.scheduler.advance(0.001);
    }
    f.checker->checkIfDue();
    EXPECT_EQ(f.http.requestCount, 1);
    EXPECT_EQ(f.checker->state(), State::idle()) << "an automatic check shows nothing";
}

// Must equal the time at which the fixture's clock starts, or the limits below shift.
const double now = 1'700'000'000;
// The stored form of a date: at(now - 43200) gives {"date": 1699956800.000}. Fixed notation keeps
// large values free of an exponent.
const QByteArray at(double seconds) {
    return "{\"date\": " + QByteArray::number(seconds, 'f', 3) + "}";
}

// The limit is the stored time plus 86400 seconds: half a day ago leaves 43200, an hour ahead
// makes it 90000. A value that is not a date counts as never checked.
INSTANTIATE_TEST_SUITE_P(
    UpdateChecker, DueTest,
    ::testing::Values(DueCase{"NeverChecked", std::nullopt, 0},
                      DueCase{"CheckedJustNow", at(now), 86400},
                      DueCase{"CheckedHalfADayAgo", at(now - 43200), 43200},
                      DueCase{"StoredTimeInTheFuture", at(now + 3600), 86400 + 3600},
                      DueCase{"NotADate", QByteArray("\"yesterday\""), 0},
                      DueCase{"ANumberIsNotADate", QByteArray("1700000000"), 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(UpdateChecker, ADueTestStartsNothingWhileACheckShowsAsRunning) {
    Fixture f;
    f.checker->check(true);
    f.checker->checkIfDue();
    EXPECT_EQ(f.http.requestCount, 1);
    // An automatic check in flight shows nothing, so it does not hold the next one back.
    f.reply(0, htmlBody);
    f.checker->check(false);
    f.checker->checkIfDue();
    // One manual, one automatic and one from checkIfDue(), which still finds a check due because
    // the undecodable reply stored no time.
    EXPECT_EQ(f.http.requestCount, 3);
}

TEST(UpdateChecker, WhileOfflineEveryMinuteTickStartsOneCheckUntilOneIsRead) {
    Fixture f;
    auto minute = f.scheduler.repeatingTimer(60, 5, [&] { f.checker->checkIfDue(); });
    for (int i = 1; i <= 5; ++i) {
        f.scheduler.advance(60);
        ASSERT_EQ(f.http.pending.size(), 1u) << "minute " << i;
        f.reply(0, std::nullopt);
    }
    EXPECT_EQ(f.http.requestCount, 5);
    EXPECT_EQ(f.lastCheck(), std::nullopt);

    f.scheduler.advance(60);
    f.reply(0, newerBody);
    EXPECT_EQ(f.checker->state(), offered());
    // The tick at exactly 86400 seconds after the reply falls on the limit and sends nothing; the
    // next one, 60 seconds later, sends the seventh request.
    f.scheduler.advance(86400);
    EXPECT_EQ(f.http.requestCount, 6) << "next check one day after the last read reply";
    f.scheduler.advance(60);
    EXPECT_EQ(f.http.requestCount, 7);
}

TEST(UpdateChecker, RepliesAndClearsForAGoneCheckerDoNothing) {
    Fixture f;
    f.manualCheckWith(notNewerBody); // a clear is pending
    const auto stored = f.lastCheck();
    f.checker->check(false); // a request is in flight
    // Ends the fixture's own subscription before the object it listens to is destroyed.
    f.counting.cancel();
    f.checker.reset();
    // Moves the clock so that a time stored by the late reply would differ from the one saved
    // above.
    f.scheduler.advance(1);
    f.http.replyBody(0, newerBody);
    // Also passes the moment at which the pending clear was due.
    f.scheduler.advance(10);
    EXPECT_EQ(f.lastCheck(), stored) << "a reply was handled after the checker had gone";
}
