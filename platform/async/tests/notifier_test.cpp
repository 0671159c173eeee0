/*
 * Checks how notifiers behave when listeners change during a notification, when a value is set to
 * what it already was, and when a subscription outlives its notifier.
 */
#include "async/notifier.h"

#include <gtest/gtest.h>

#include <QString>

namespace quorl {
namespace {

TEST(ChangeNotifier, ListenersMayCancelOrAddDuringNotification)
{
    ChangeNotifier notifier;
    std::vector<QString> log;
    Subscription second;
    Subscription added;
    // In the first round this cancels second before its turn and adds a listener that is not
    // called until the next round, so the log holds one entry. The isActive test stops the second
    // round from replacing added.
    Subscription first = notifier.addListener([&] {
        log.push_back(QStringLiteral("first"));
        second.cancel();
        if (!added.isActive())
            added = notifier.addListener([&] { log.push_back(QStringLiteral("added")); });
    });
    second = notifier.addListener([&] { log.push_back(QStringLiteral("second")); });
    notifier.notifyListeners();
    EXPECT_EQ(log, std::vector<QString>{QStringLiteral("first")});
    notifier.notifyListeners();
    EXPECT_EQ(log.back(), QStringLiteral("added"));
}

TEST(ValueNotifier, NotifiesOnlyOnChange)
{
    ValueNotifier<int> notifier(1);
    int calls = 0;
    Subscription sub = notifier.addListener([&] { ++calls; });
    // The notifier starts at 1, so this is no change; only the step to 2 counts.
    notifier.setValue(1);
    notifier.setValue(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(notifier.value(), 2);
    sub.cancel();
    notifier.setValue(3);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(notifier.hasListeners());
}

TEST(ChangeNotifier, SubscriptionOutlivingTheNotifierIsHarmless)
{
    Subscription sub;
    {
        ChangeNotifier notifier;
        sub = notifier.addListener([] {});
    }
    sub.cancel();
    EXPECT_FALSE(sub.isActive());
}

} // namespace
} // namespace quorl
