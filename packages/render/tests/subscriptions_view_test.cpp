/*
 * Checks how a view that subscribes to variables gathers their changes into applies. A test pumps
 * a recording view, changes variables and pumps again; the state then appends one line of current
 * values to a log shared with the test. The log shows how many applies ran, in what order and with
 * which values. Since applies are deferred, a change needs a pump before its line can be expected.
 */
#include "render_test_support.h"

#include "render/subscriptions_view.h"

#include "base/value_text.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "engine/microtask_queue.h"

#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace quorl::testing {
namespace {

// Held by both the test and the view, so the log outlives a replaced or removed view.
struct Applies {
    QStringList lines;
    // Runs once, inside the next apply.
    std::function<void()> duringNextApply;
};

// Writes "name=value" of every variable, comma-separated, per apply.
class RecordingSubscriptions final : public QuorlSubscriptionsWidget {
public:
    RecordingSubscriptions(Subscriptions subscriptions, std::shared_ptr<Applies> applies)
        : QuorlSubscriptionsWidget(nullptr, std::move(subscriptions))
        , m_applies(std::move(applies))
    {}
    TK_VIEW_CLASS(RecordingSubscriptions)
    std::unique_ptr<tk::StateBase> createState() const override;
    const std::shared_ptr<Applies>& applies() const { return m_applies; }

private:
    std::shared_ptr<Applies> m_applies;
};

class RecordingState final : public QuorlSubscriptionsWidgetState {
public:
    tk::ViewPtr build(tk::BuildContext&) override { return tk::SizedBox::shrink(); }

protected:
    void onSubscriptionsChanged() override
    {
        // The cast holds because this state is created by RecordingSubscriptions::createState()
        // alone.
        const auto& view = static_cast<const RecordingSubscriptions&>(subscriptionsView());
        QStringList values;
        for (const auto& [name, variable] : view.subscriptions())
            values << name + u'=' + valueToText(variable->value());
        view.applies()->lines << values.join(u',');
        // The slot is emptied before the callback runs, so an apply that the callback causes does
        // not run it again. The line is logged first, which keeps the rounds in order.
        if (auto change = std::exchange(view.applies()->duringNextApply, {}))
            change();
    }
};

std::unique_ptr<tk::StateBase> RecordingSubscriptions::createState() const
{
    // Defined here because RecordingState must be a complete type to be created.
    return std::make_unique<RecordingState>();
}

class SubscriptionsTest : public RenderTest {
protected:
    tk::ViewPtr viewOf(QuorlSubscriptionsWidget::Subscriptions subscriptions)
    {
        return std::make_shared<RecordingSubscriptions>(std::move(subscriptions), applies);
    }

    std::shared_ptr<QuorlSubscribeVariable> a = QuorlSubscribeVariable::create(Value(1));
    std::shared_ptr<QuorlSubscribeVariable> b = QuorlSubscribeVariable::create(Value(2));
    std::shared_ptr<QuorlSubscribeVariable> c = QuorlSubscribeVariable::create(Value(3));
    std::shared_ptr<Applies> applies = std::make_shared<Applies>();
};

TEST_F(SubscriptionsTest, ThreeChangesInOneHandlerApplyOnce)
{
    tester.pumpView(viewOf({{u"a"_qs, a}, {u"b"_qs, b}, {u"c"_qs, c}}));
    // All three changes fall into one microtask, and the single line with the final values shows
    // that no apply ran in between.
    quorl::scheduleMicrotask([this] {
        a->setValue(Value(10));
        b->setValue(Value(20));
        c->setValue(Value(30));
    });
    tester.pump();
    EXPECT_EQ(applies->lines, (QStringList{u"a=10,b=20,c=30"_qs}));
}

TEST_F(SubscriptionsTest, ANewViewMovesTheListenersOnlyWhenTheVariablesChange)
{
    tester.pumpView(viewOf({{u"a"_qs, a}, {u"b"_qs, b}}));
    ASSERT_EQ(a->listeners().size(), 1u);
    const QuorlListener viewListener = a->listeners().front();
    // A listener of someone else comes after the view's; a view that listened again would now
    // come after it.
    const QuorlListener other = makeQuorlListener([] {});
    a->addListener(other);
    // The same variables under the same names (in another order) keep the listeners.
    tester.pumpView(viewOf({{u"b"_qs, b}, {u"a"_qs, a}}));
    EXPECT_EQ(a->listeners(), (std::vector<QuorlListener>{viewListener, other}));
    // Taken away again so that the counts below cover the view's listeners alone.
    a->removeListener(other);

    // Replacing one variable moves every listener to the new map.
    tester.pumpView(viewOf({{u"a"_qs, a}, {u"b"_qs, c}}));
    EXPECT_EQ(a->listeners().size(), 1u);
    EXPECT_TRUE(b->listeners().empty());
    EXPECT_EQ(c->listeners().size(), 1u);
    // "b" is no longer watched, so this change must not cause an apply. The later line reads b=4
    // because the variable c now stands under the name "b".
    b->setValue(Value(99));
    tester.pump();
    EXPECT_TRUE(applies->lines.isEmpty());
    c->setValue(Value(4));
    tester.pump();
    EXPECT_EQ(applies->lines, (QStringList{u"a=1,b=4"_qs}));
}

TEST_F(SubscriptionsTest, AChangeRightBeforeRemovalAppliesNothing)
{
    tester.pumpView(viewOf({{u"a"_qs, a}}));
    a->setValue(Value(5));
    // The view is removed while the apply for 5 is still pending, since nothing was pumped in
    // between. The pending apply must be dropped and the listener released.
    tester.pumpView(tk::SizedBox::shrink());
    tester.pump();
    EXPECT_TRUE(applies->lines.isEmpty());
    EXPECT_TRUE(a->listeners().empty());
}

TEST_F(SubscriptionsTest, AChangeDuringAnApplySchedulesAnother)
{
    tester.pumpView(viewOf({{u"a"_qs, a}}));
    a->setValue(Value(5));
    tester.pump();
    EXPECT_EQ(applies->lines, (QStringList{u"a=5"_qs}));
    // A change made by the apply itself is applied in one more round, not lost.
    applies->duringNextApply = [this] { a->setValue(Value(7)); };
    // The apply for 6 sets 7 while it runs, which needs a second round. One pump carries out both,
    // and it ends there because the callback slot is empty by then.
    a->setValue(Value(6));
    tester.pump();
    EXPECT_EQ(applies->lines, (QStringList{u"a=5"_qs, u"a=6"_qs, u"a=7"_qs}));
}

} // namespace
} // namespace quorl::testing
