/*
 * Checks who is told of a change, when and how often. Calls arrive before set, send or post
 * returns, so plain counters can be compared right afterwards. A subscription lasts only as long
 * as its handle, which is why the tests keep each handle in a variable.
 */
#include "platform/core/Observable.h"

#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>
#include <optional>

using namespace qm;

TEST(Observable, AnnouncesBeforeStoringOnEveryAssignment) {
    ObservableObjectPublisher publisher;
    Published<int> value(publisher, 1);
    std::vector<int> seen;
    // Reading the value inside the sink records what is stored at that moment. The second set(2)
    // is announced as well, since equal values are not filtered out.
    auto handle = publisher.sink([&] { seen.push_back(value.get()); });
    value.set(2);
    value.set(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2})); // the old value is visible during the announcement
    EXPECT_EQ(value.get(), 2);
    value.setSilently(3);
    EXPECT_EQ(seen.size(), 2u);
}

TEST(Observable, ReleasingTheHandleEndsTheSubscription) {
    ObservableObjectPublisher publisher;
    int a = 0, b = 0;
    auto ha = publisher.sink([&] { ++a; });
    std::optional<AnyCancellable> hb(publisher.sink([&] { ++b; }));
    publisher.send();
    hb.reset();
    publisher.send();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(publisher.subscriberCount(), 1u);
}

TEST(Observable, ASubscriberMayCancelAnotherWhileBeingTold) {
    ObservableObjectPublisher publisher;
    int second = 0;
    // Declared first because the first sink captures it by reference; it receives its subscription
    // only afterwards.
    AnyCancellable h2;
    auto h1 = publisher.sink([&] { h2.cancel(); });
    h2 = publisher.sink([&] { ++second; });
    publisher.send();
    EXPECT_EQ(second, 0);
}

TEST(NotificationCenter, DeliversOnlyTheNamedNotification) {
    NotificationCenter center;
    int woke = 0, tz = 0;
    auto a = center.addObserver(Notification::didWake, [&] { ++woke; });
    auto b = center.addObserver(Notification::systemTimeZoneDidChange, [&] { ++tz; });
    center.post(Notification::didWake);
    center.post(Notification::calendarDayChanged);
    EXPECT_EQ(woke, 1);
    EXPECT_EQ(tz, 0);
}
