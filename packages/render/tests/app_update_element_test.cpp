// The AppUpdate element over a scripted update source.

#include "data_test_support.h"
#include "element_test_support.h"

#include "render/builders/data/app_update_element.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/root_element.h"

namespace quorl::testing {
namespace {

// The scripted source stands in for the host's updater: it holds a status, counts the calls made
// on it and notifies its listeners when the status changes. The fixture registers an element
// builder over that source and generates a page in which each output of the element is bound to a
// variable. Tests read the outputs back from those variables and call the actions through them, so
// data runs from source to element to page, and calls run the other way. After a change the tester
// has to be pumped before the variables are read.
class ScriptedUpdateSource final : public QuorlAppUpdateInterface {
public:
    const QuorlAppUpdateStatus& status() const override { return current; }
    bool canApply() const override { return current.pendingRevisionId.has_value(); }
    Task<> apply() override
    {
        ++applied;
        // The pending values are copied before they are cleared, and the listeners are told last,
        // so they see the finished status with nothing pending.
        current.revision = current.pendingRevision;
        current.revisionId = current.pendingRevisionId;
        current.pendingRevision.reset();
        current.pendingRevisionId.reset();
        current.state = u"installed"_qs;
        notifyListeners();
        co_return;
    }
    Task<> check() override
    {
        ++checks;
        co_return;
    }
    void change(QuorlAppUpdateStatus status)
    {
        // Replaces the whole status and then notifies. Writing to current directly, as a test does
        // before its page is shown, notifies no one.
        current = std::move(status);
        notifyListeners();
    }
    QuorlAppUpdateStatus current;
    int applied = 0;
    int checks = 0;
};

class AppUpdateElementTest : public ElementsTest {
protected:
    void showWith(std::shared_ptr<QuorlAppUpdateInterface> source)
    {
        // The lambda holds its own reference to the source, which keeps it alive as long as the
        // builder may ask for it.
        auto builder = std::make_shared<QuorlAppUpdateBuilder>([source] { return source; });
        builder->setName(u"AppUpdate"_qs);
        QuorlRegister::instance().addAllBuilders({builder});
        QString page;
        QString outputs;
        // For the output "pending" this adds the line @pending:'unset' to the page and
        // pending:$pending to the element. The start value lets a test tell an output written as
        // empty from one that was never written.
        for (const QString& name : QuorlAppUpdateBuilder::outputNames()) {
            page += u'@' + name + u":'unset'\n"_qs;
            outputs += u' ' + name + u":$"_qs + name;
        }
        show(page + u"AppUpdate"_qs + outputs + u"\n  Text 'ready' id:'ready'\n"_qs);
    }
    void call(const QString& action)
    {
        // The assertion ends only this helper, not the test that called it.
        auto callback = variableValue(action).hostAs<QuorlCallbackVariable>();
        ASSERT_TRUE(callback) << action.toStdString();
        (void)callback->call();
        tester.pump();
    }
};

TEST_F(AppUpdateElementTest, WithoutASourceEverythingIsEmpty)
{
    showWith(nullptr);
    // With no source the outputs are still written: "pending" becomes false and the others empty,
    // so none keeps 'unset'.
    for (const QString& name : QuorlAppUpdateBuilder::outputNames())
        EXPECT_EQ(variableValue(name), name == u"pending" ? Value(false) : Value()) << name.toStdString();
}

TEST_F(AppUpdateElementTest, APendingRevisionComesWithItsApplyAction)
{
    auto source = std::make_shared<ScriptedUpdateSource>();
    source->current = {.revision = 3,
                       .revisionId = u"r3"_qs,
                       .installedAt = u"2026-12-01T10:00:00.000Z"_qs,
                       .state = u"upToDate"_qs};
    showWith(source);
    EXPECT_EQ(variableValue(u"revision"_qs), Value(3));
    EXPECT_EQ(variableValue(u"installedAt"_qs), Value(u"2026-12-01T10:00:00.000Z"_qs));
    EXPECT_EQ(variableValue(u"pending"_qs), Value(false));
    // Nothing is pending yet, so there is no apply action, while check is already there.
    EXPECT_EQ(variableValue(u"apply"_qs), Value());
    ASSERT_TRUE(variableValue(u"check"_qs).hostAs<QuorlCallbackVariable>());
    call(u"check"_qs);
    EXPECT_EQ(source->checks, 1);

    // Starting from the current status keeps revision 3 and r3 in place beside the pending r4.
    QuorlAppUpdateStatus waiting = source->current;
    waiting.pendingRevision = 4;
    waiting.pendingRevisionId = u"r4"_qs;
    waiting.state = u"installed"_qs;
    source->change(waiting);
    tester.pump();
    EXPECT_EQ(variableValue(u"pending"_qs), Value(true));
    EXPECT_EQ(variableValue(u"pendingRevisionId"_qs), Value(u"r4"_qs));
    // Applying moves r4 from pending to current, and the apply action goes away with it.
    call(u"apply"_qs);
    EXPECT_EQ(source->applied, 1);
    EXPECT_EQ(variableValue(u"revisionId"_qs), Value(u"r4"_qs));
    EXPECT_EQ(variableValue(u"pending"_qs), Value(false));
    EXPECT_EQ(variableValue(u"apply"_qs), Value());
}

} // namespace
} // namespace quorl::testing
