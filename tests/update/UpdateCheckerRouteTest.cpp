#include "UpdateFixture.h"

#include <gtest/gtest.h>

using namespace qm;
using State = UpdateChecker::State;

namespace {

const QByteArray notNewerBody = R"({"version":"1.3","build":11,"url":"https://dl.example/q.tgz"})";

// A checker whose system has, or has not, a route to the feed's host.
struct RoutedFixture : test::UpdateFixture {
    bool routed = false;
    QStringList asked;

    RoutedFixture() {
        checker->setRouteCheck([this](const QString& host) {
            asked << host;
            return routed;
        });
    }
    bool stored() const {
        return Preferences::standard().object(QStringLiteral("lastUpdateCheck")).isDate();
    }
};

// Without a route an automatic check is the failure it would have been: no
// request, no change, nothing stored, and due again at the next tick.
TEST(UpdateCheckerWithoutARoute, AutomaticChecksSendNothingAndChangeNothing) {
    RoutedFixture f;
    for (int tick = 0; tick < 3; ++tick) {
        f.checker->checkIfDue();
        f.scheduler.runUntilIdle();
    }
    EXPECT_EQ(f.asked, QStringList(3, QStringLiteral("updates.example")));
    EXPECT_EQ(f.http.requestCount, 0);
    EXPECT_EQ(f.checker->state(), State::idle());
    EXPECT_EQ(f.announcements, 0);
    EXPECT_FALSE(f.stored());

    // Once a route appears, the next tick sends the request.
    f.routed = true;
    f.checker->checkIfDue();
    ASSERT_EQ(f.http.requestCount, 1);
    f.http.replyBody(0, notNewerBody);
    f.scheduler.runUntilIdle();
    EXPECT_TRUE(f.stored());
}

TEST(UpdateCheckerWithoutARoute, ManualChecksStillGoOut) {
    RoutedFixture f;
    f.checker->check(true);
    EXPECT_TRUE(f.asked.isEmpty());
    ASSERT_EQ(f.http.requestCount, 1);
    EXPECT_EQ(f.checker->state(), State::checking());
    f.http.fail(0);
    f.scheduler.runUntilIdle();
    EXPECT_EQ(f.checker->state(), State::failed());
}

// A skipped automatic check leaves a shown result to clear, as a failed one does.
TEST(UpdateCheckerWithoutARoute, ASkippedCheckLeavesTheShownResultToClear) {
    RoutedFixture f;
    f.checker->check(true);
    f.http.fail(0);
    f.scheduler.runUntilIdle();
    ASSERT_EQ(f.checker->state(), State::failed());
    f.checker->checkIfDue();
    f.scheduler.advance(6);
    f.scheduler.runUntilIdle();
    EXPECT_EQ(f.checker->state(), State::idle());
    EXPECT_EQ(f.http.requestCount, 1);
}

} // namespace
