/*
 * Checks timed work at two levels. Most tests drive a virtual scheduler whose clock moves only
 * when the test advances or sets it, so seconds and minutes pass without waiting and due times can
 * be compared exactly. The rest run the real timer and the Qt scheduler inside a local event loop,
 * where the callback under test, or a later one, quits the loop and the expectations are read
 * afterwards.
 */
#include "Dates.h"
#include "VirtualScheduler.h"
#include "platform/events/QtScheduler.h"
#include "platform/events/WallClockTimer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qm;

TEST(VirtualScheduler, RunsBlocksInDueOrderAndAsyncAfterTheCurrentBlock) {
    VirtualScheduler s(Date(1000));
    std::vector<std::string> log;
    s.asyncAfter(5, [&] { log.push_back("5s"); });
    s.async([&] {
        log.push_back("a");
        s.async([&] { log.push_back("c"); });
    });
    s.async([&] { log.push_back("b"); });
    // Three blocks count: a, b and the nested c. The block due at 5 s is left pending, because
    // running until idle does not move the clock.
    EXPECT_EQ(s.runUntilIdle(), 3);
    s.advance(4.9);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    s.advance(0.1);
    EXPECT_EQ(log.back(), "5s");
    EXPECT_EQ(s.now(), Date(1005));
}

TEST(VirtualScheduler, CancelledWorkItemsNeverRun) {
    VirtualScheduler s(Date(0));
    int ran = 0;
    auto item = std::make_shared<DispatchWorkItem>([&] { ++ran; });
    s.asyncAfter(5, item);
    item->cancel();
    s.advance(10);
    EXPECT_EQ(ran, 0);
}

TEST(VirtualScheduler, RepeatingTimersFireEachIntervalUntilInvalidated) {
    VirtualScheduler s(Date(0));
    std::vector<double> at;
    auto timer = s.repeatingTimer(60, 5, [&] { at.push_back(s.elapsed()); });
    // 630 s holds ten whole intervals. The tenth ends at 600 and the next would be due at 660.
    s.advance(60 * 10 + 30);
    EXPECT_EQ(at, (std::vector<double>{60, 120, 180, 240, 300, 360, 420, 480, 540, 600}));
    timer->invalidate();
    s.advance(600);
    EXPECT_EQ(at.size(), 10u);
}

TEST(VirtualScheduler, WallClockTimersFollowClockChanges) {
    VirtualScheduler s(Date(1000));
    int fired = 0;
    auto timer = s.wallClockTimer(Date(2000), [&] { ++fired; });
    s.setWallClock(Date(500)); // set back: now 1500 s away
    // The clock goes from 500 to 1500, still short of 2000, although 1000 s is what the timer had
    // left when it was made.
    s.advance(1000);
    EXPECT_EQ(fired, 0);
    s.setWallClock(Date(2500)); // set forward past it
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
}

TEST(VirtualScheduler, DestroyingATimerHandleInvalidatesIt) {
    VirtualScheduler s(Date(0));
    int fired = 0;
    {
        auto timer = s.wallClockTimer(Date(10), [&] { ++fired; });
    }
    s.advance(20);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(s.pendingCount(), 0u);
}

// The real timerfd-backed timer on the Qt loop.
TEST(WallClockTimer, FiresAtItsWallClockInstantOnTheQtLoop) {
    QEventLoop loop;
    const Date fireAt = SystemClock::instance().now().addingTimeInterval(0.2);
    Date firedAt;
    WallClockTimer timer(fireAt, [&] {
        firedAt = SystemClock::instance().now();
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GE(firedAt, fireAt);
    EXPECT_FALSE(timer.isValid());
}

TEST(WallClockTimer, AnInstantAlreadyPastFiresAtOnce) {
    QEventLoop loop;
    bool fired = false;
    WallClockTimer timer(Date(1.0), [&] {
        fired = true;
        loop.quit();
    });
    // Ends the loop if the timer stays silent, so the expectation fails instead of the test
    // hanging.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(fired);
}

TEST(QtScheduler, CancelledWorkItemDoesNotRunAndAsyncRunsLater) {
    QtScheduler s(SystemClock::instance());
    QEventLoop loop;
    std::vector<int> order;
    auto item = std::make_shared<DispatchWorkItem>([&] { order.push_back(99); });
    s.asyncAfter(0.01, item);
    item->cancel();
    s.async([&] { order.push_back(2); });
    // Pushed before the loop runs, so 1 precedes 2 only if async defers its block.
    order.push_back(1);
    // Quits later than the cancelled item's 0.01 s, so that item would have had its turn.
    s.asyncAfter(0.05, [&] { loop.quit(); });
    loop.exec();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}
