// Element outputs: which parameters are outputs, the four kinds of write counted by listener
// calls, and published actions.

#include "element_test_support.h"

#include "render/builders/element_outputs.h"

#include "element_parser/expressions/callback_invocation.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"

namespace quorl::testing {
namespace {

// Lets a test count notifications and run its own code in the middle of a frame, so that the count
// seen inside the frame can be compared with the count after pumpView has returned.
class ElementOutputsTest : public ElementsTest {
protected:
    // A variable whose listener calls are counted.
    std::shared_ptr<QuorlSubscribeVariable> counted(Value initial, int& calls)
    {
        auto variable = QuorlSubscribeVariable::create(std::move(initial));
        // The listener captures the caller's counter by reference, so that counter must outlive
        // every write to the variable. The fixture keeps a handle in m_listeners for the rest of
        // the test.
        m_listeners.push_back(makeQuorlListener([&calls] { ++calls; }));
        variable->addListener(m_listeners.back());
        return variable;
    }

    // Shows a view that runs `duringBuild` during the frame's layout, with its state's anchor.
    void buildWith(std::function<void(const tk::StateAnchor&)> duringBuild)
    {
        tester.pumpView(tk::make<Probe>({.duringBuild = std::move(duringBuild)}));
    }

    // Carries the test's callback as a prop. Its state does the running, because only a state can
    // supply the anchor that frame-safe writes take.
    struct Probe final : tk::StatefulView {
        struct Props {
            std::function<void(const tk::StateAnchor&)> duringBuild;
        };
        TK_VIEW_CLASS(Probe)
        explicit Probe(Props props)
            : tk::StatefulView(nullptr)
            , props(std::move(props))
        {}
        std::unique_ptr<tk::StateBase> createState() const override
        {
            return std::make_unique<ProbeState>();
        }
        Props props;
    };
    struct ProbeState final : tk::State<Probe> {
        // Runs the test's code during layout, inside the frame.
        tk::ViewPtr build(tk::BuildContext&) override
        {
            return tk::make<tk::LayoutBuilder>(
                {.builder = [this](tk::BuildContext&, const tk::BoxConstraints&) {
                    // The callback is looked up through view() on each run instead of being
                    // captured, so a later buildWith in the same test runs its own callback.
                    view().props.duringBuild(anchor());
                    return tk::SizedBox::shrink();
                }});
        }
    };

private:
    std::vector<QuorlListener> m_listeners;
};

TEST_F(ElementOutputsTest, OnlyVariablesAreOutputsAndRequiredOnesRejectLiterals)
{
    // The first line declares the variable d. The parameter out refers to it, while literal holds
    // a plain 5, which gives one parameter of each sort.
    parse(u"@d:0\nBox out:@d literal:5"_qs);
    ASSERT_TRUE(root->setMountedToWidgetTree().has_value());
    ASSERT_TRUE(top()->setMountedToWidgetTree().has_value());
    const QuorlParamsRef params = QuorlParams::fromElement(top());
    EXPECT_TRUE(quorlOutputVariable(*params, u"out"_qs));
    EXPECT_FALSE(quorlOutputVariable(*params, u"literal"_qs));
    EXPECT_FALSE(quorlOutputVariable(*params, u"absent"_qs));
    EXPECT_TRUE(quorlRequiredOutputVariable(*params, u"out"_qs));
    EXPECT_FALSE(quorlRequiredOutputVariable(*params, u"absent"_qs));
    // A required output has three outcomes: a variable is returned, an absent parameter gives an
    // empty result, and a literal throws. Absence alone is therefore not an error.
    EXPECT_THROW((void)quorlRequiredOutputVariable(*params, u"literal"_qs), QuorlBuildFailure);
}

TEST_F(ElementOutputsTest, WritesNotifyAsTheirKindSaysAndEqualValuesNobody)
{
    int calls = 0;
    auto variable = counted(Value(1), calls);
    // The value changes from 1 to 2 while the count stays at 0, so listeners cannot rely on
    // hearing about this kind of write.
    quorlWriteSilently(variable, Value(2));
    EXPECT_EQ(variable->value(), Value(2));
    EXPECT_EQ(calls, 0);
    quorlWriteNotifying(variable, Value(3));
    EXPECT_EQ(calls, 1);
    // The variable already holds 3, so this write is dropped and the count stays at 1.
    quorlWriteNotifying(variable, Value(3));
    EXPECT_EQ(calls, 1);
    // Outside a frame a frame-safe write notifies at once.
    quorlWriteFrameSafe(variable, Value(4), tk::StateAnchor());
    // The count goes from 1 to 2 before the call returns, even though the anchor passed in is a
    // default one.
    EXPECT_EQ(calls, 2);
}

TEST_F(ElementOutputsTest, AMemberPathOutputStaysUnchanged)
{
    auto base = QuorlSubscribeVariable::create(Value(u"plain"_qs));
    // The base holds plain text, and the member variable addresses the path "name" inside it.
    // Neither kind of write may replace the text with 5.
    auto member = std::make_shared<QuorlMemberSubscribeVariable>(base, QStringList{u"name"_qs});
    quorlWriteNotifying(member, Value(5));
    quorlWriteSilently(member, Value(5));
    EXPECT_EQ(base->value(), Value(u"plain"_qs));
}

TEST_F(ElementOutputsTest, AFrameSafeWriteDuringAFrameNotifiesAfterIt)
{
    int calls = 0;
    auto variable = counted(Value(0), calls);
    // No real count can be -1, so the later check for 0 also proves that the callback ran.
    int callsDuringBuild = -1;
    Value readDuringBuild;
    buildWith([&](const tk::StateAnchor& anchor) {
        quorlWriteFrameSafe(variable, Value(7), anchor);
        // Code later in the same layout already reads 7. Only the listener call is put off, not
        // the write itself.
        readDuringBuild = variable->value();
        callsDuringBuild = calls;
    });
    EXPECT_EQ(readDuringBuild, Value(7));
    EXPECT_EQ(callsDuringBuild, 0);
    EXPECT_EQ(calls, 1);

    // An unchanged value registers nothing.
    buildWith(
        [&](const tk::StateAnchor& anchor) { quorlWriteFrameSafe(variable, Value(7), anchor); });
    // The variable still holds 7 from the first frame, so the count stays at 1 after the second.
    EXPECT_EQ(calls, 1);
}

TEST_F(ElementOutputsTest, BatchedOutputsAreNotifiedOnceEachAfterTheFrameInOrder)
{
    QStringList order;
    auto first = QuorlSubscribeVariable::create(Value(0));
    auto second = QuorlSubscribeVariable::create(Value(0));
    auto firstListener = makeQuorlListener([&order] { order << u"first"_qs; });
    auto secondListener = makeQuorlListener([&order] { order << u"second"_qs; });
    first->addListener(firstListener);
    second->addListener(secondListener);
    QuorlBatchedOutputs outputs;
    buildWith([&](const tk::StateAnchor& anchor) {
        outputs.write(first, Value(1));
        outputs.write(second, Value(1));
        // The first variable is written a second time, after the other one. It must still be
        // notified once only, and in the place of its earliest write, which gives first, second.
        outputs.write(first, Value(2));
        outputs.notifyAfterFrame(anchor);
        // Asking for the notification inside the frame must not deliver it there; the list fills
        // only once the frame is over.
        EXPECT_TRUE(order.isEmpty());
    });
    EXPECT_EQ(order, (QStringList{u"first"_qs, u"second"_qs}));
}

TEST_F(ElementOutputsTest, APublishedActionRunsTheOperationAndIsNewEachTime)
{
    int calls = 0;
    auto variable = counted(Value(), calls);
    int runs = 0;
    auto action =
        quorlPublishAction(variable, [&runs]() -> Result<Value> { return Value(++runs); });
    ASSERT_TRUE(action);
    // Publishing stores the action in the variable without calling its listeners.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(action->argumentNames().isEmpty());
    auto published = variable->value().hostAs<QuorlCallbackVariable>();
    ASSERT_EQ(published, action);
    // The operation increments before it returns, so the first call gives 1. The check on runs
    // shows that publishing did not run it.
    EXPECT_EQ(quorlInvokeCallback(*published, {}).value(), Value(1));
    EXPECT_EQ(runs, 1);
    // Publishing again to the same variable makes a different object, so actions can be told apart
    // by identity.
    EXPECT_NE(quorlPublishAction(variable, [] { return Result<Value>(Value()); }), action);
    // Without a variable to write to, no action is made and the result is null.
    EXPECT_EQ(quorlPublishAction(nullptr, [] { return Result<Value>(Value()); }), nullptr);
}

} // namespace
} // namespace quorl::testing
