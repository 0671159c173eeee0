/*
 * Checks the EditorBuild and EditorUpdates elements, which publish the app's build, channel and
 * update state into screen variables. The fixture serves both from plain fields, mostly through
 * lambdas that read a field when called. A test changes a field, signals through a notifier or the
 * channel counter, pumps, and then reads the shown text or the variables. Published callbacks are
 * taken out of the variables and called, and their effect shows in `applies`, `channel` and
 * `counter`. The update service has to exist before registerBoth runs if a test wants one.
 */
#include "data_element_harness.h"

#include "editor_builders/editor_update_data.h"

#include "editor_core/app_update_service.h"
#include "element_parser/expressions/callback_variable.h"
#include "render/host_interfaces.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The content source does nothing by itself: applying and checking finish without effect. Tests
// write `current` and then call notifyListeners, since writing the field announces nothing.
class FakeContentSource final : public QuorlAppUpdateInterface {
public:
    const QuorlAppUpdateStatus& status() const override { return current; }
    bool canApply() const override { return false; }
    Task<> apply() override { co_return; }
    Task<> check() override { co_return; }
    QuorlAppUpdateStatus current;
};

class EditorUpdateDataTest : public testing::DataElementHarness {
protected:
    // Registration is a method and not part of the constructor because `updates` is handed over
    // here. A service created afterwards would not reach the builders.
    void registerBoth()
    {
        registerBuilder(makeEditorBuildBuilder(
            {.updates = updates,
             .applyUpdate = [this] { ++applies; },
             .channel = [this] { return channel; },
             .buildNumber = u"412"_qs,
             .runsFromCheckout = [this] { return checkout; },
             .contentSource = [this] { return source; }}));
        registerBuilder(makeEditorUpdatesBuilder(
            {.channel = [this] { return channel; },
             .changeChannel =
                 [this](const QString& next) {
                     // Choosing the channel already in use leaves the counter alone, so listeners
                     // hear only of real changes.
                     if (next == channel)
                         return;
                     // The channel is stored before the counter moves, so whoever reads it on that
                     // signal finds the new name.
                     channel = next;
                     counter.setValue(counter.value() + 1);
                 },
             .updates = updates,
             .applyUpdate = [this] { ++applies; },
             .channelRevision = &counter}));
    }
    // The ASSERT macros return from this helper only, not from the test that called it. After a
    // failed lookup the test goes on and its later expectations run as well.
    void call(const QString& name)
    {
        const auto callback = value(name).hostAs<QuorlCallbackVariable>();
        ASSERT_TRUE(callback) << name.toStdString();
        ASSERT_TRUE(callback->call().has_value());
    }

    // Null until a test creates it, which is how the case without a service is set up.
    std::shared_ptr<AppUpdateService> updates;
    std::shared_ptr<FakeContentSource> source = std::make_shared<FakeContentSource>();
    QString channel = u"stable"_qs;
    bool checkout = false;
    int applies = 0;
    ValueNotifier<int> counter{0};
};

TEST_F(EditorUpdateDataTest, WithoutAnUpdateServiceUpdatesAreIdleAndUnavailable)
{
    registerBoth();
    show(u"EditorUpdates status:@status available:@available refusal:@refusal "
         u"chooseStable:@stable chooseNightly:@nightly\n"
         u"  Text {status + ' ' + available}\n"_qs);
    EXPECT_EQ(shownTexts(), QStringList{u"idle false"_qs});
    EXPECT_EQ(value(u"refusal"_qs), Value(u""_qs));

    // The fixture starts on stable, so the first call returns early and the counter stays at 0.
    // Nightly differs and moves it to 1.
    call(u"stable"_qs);
    EXPECT_EQ(counter.value(), 0) << "already stable: nothing changes";
    call(u"nightly"_qs);
    tester.pump();
    EXPECT_EQ(counter.value(), 1);
    EXPECT_EQ(channel, u"nightly"_qs) << "the channel is stored without a service too";
}

TEST_F(EditorUpdateDataTest, UpdatesFollowTheServiceAndTheChannelCounter)
{
    updates = std::make_shared<AppUpdateService>();
    registerBoth();
    show(u"EditorUpdates status:@status channel:@channel offeredBuild:@offered refusal:@refusal "
         u"applyUpdate:@apply available:@available\n"
         u"  Text {channel + ' ' + status + ' ' + offered + ' ' + refusal}\n"_qs);
    // The two trailing spaces are the separators around an offered build and a refusal that are
    // both empty.
    EXPECT_EQ(shownTexts(), QStringList{u"stable idle  "_qs});
    // The whole state is replaced in one assignment and announced afterwards, so the screen goes
    // straight from the idle text to one with all the new values.
    updates->state = {AppUpdateStatus::downloading, u"420"_qs, std::nullopt,
                      VerificationResult::notNewer};
    updates->notifyListeners();
    tester.pump();
    EXPECT_EQ(shownTexts(), QStringList{u"stable downloading 420 notNewer"_qs});
    // The channel is a plain field without a signal of its own. Moving the counter from 0 to 5 is
    // what makes the element publish the new name.
    channel = u"beta"_qs;
    counter.setValue(5);
    tester.pump();
    EXPECT_EQ(value(u"channel"_qs), Value(u"beta"_qs));
    call(u"apply"_qs);
    EXPECT_EQ(applies, 1);
}

TEST_F(EditorUpdateDataTest, BuildNamesWhereTheMarkupComesFrom)
{
    updates = std::make_shared<AppUpdateService>();
    updates->state.readyBuild = u"430"_qs;
    registerBoth();
    const QString screen = u"EditorBuild build:@build revision:@revision isBundled:@bundled "
                           u"contentSource:@source updateBuild:@ready applyUpdate:@apply\n"
                           u"  Text {source + ' ' + revision + ' ' + ready}\n"_qs;
    show(screen);
    // There is no revision yet, so its empty text leaves two spaces between the source and the
    // ready build.
    EXPECT_EQ(shownTexts(), QStringList{u"bundle  430"_qs});
    EXPECT_EQ(value(u"bundled"_qs), Value(true));
    EXPECT_EQ(value(u"build"_qs), Value(u"412"_qs));

    // The callback is kept from before the change to compare it with the one published afterwards.
    // Equal values show that an update does not replace it.
    const Value apply = value(u"apply"_qs);
    // A revision number in the content source switches the published source from the bundle to
    // that revision, and isBundled turns false with it.
    source->current.revision = 17;
    source->notifyListeners();
    tester.pump();
    EXPECT_EQ(shownTexts(), QStringList{u"revision 17 430"_qs});
    EXPECT_EQ(value(u"bundled"_qs), Value(false));
    EXPECT_EQ(value(u"apply"_qs), apply) << "one callback per view";
    call(u"apply"_qs);
    EXPECT_EQ(applies, 1);

    // This flag has no notifier, so the screen is shown again to have it read. The content source
    // still holds revision 17 at this point, and the checkout takes precedence over it.
    checkout = true;
    show(screen);
    EXPECT_EQ(value(u"source"_qs), Value(u"checkout"_qs));
    EXPECT_EQ(value(u"revision"_qs), Value()) << "a checkout never names a revision";
}

} // namespace
} // namespace quorl
