// The agent back-end list over a fake router: its rows, the picker's visibility, and a switch
// announced by the revision notifier.

#include "data_element_harness.h"

#include "editor_builders/agent_backends_data.h"

#include "base/json.h"

namespace quorl::testing {
namespace {

// The fixture's fields stand in for the router: the source's callbacks read them at the moment of
// the call, so a test sets them before showing the list or changes them in place afterwards.
class AgentBackendsDataTest : public DataElementHarness {
protected:
    AgentBackendsDataTest()
    {
        // The two getters capture the fixture, while the notifier is handed over as a shared
        // pointer; it already exists here because member initializers run before the constructor
        // body.
        registerBuilder(std::make_shared<AgentBackendsDataBuilder>(AgentBackendsSource{
            .backendIds = [this] { return ids; },
            .activeId = [this] { return active; },
            .revision = revision}));
    }

    void showList()
    {
        // The text depends on the published visibility, so the shown paragraph checks both the
        // flag and the screen's reading of it.
        show(u"AgentBackendsData backends:@backends active:@active count:@count visible:@visible\n"
             u"  Text {visible ? 'pick ' + active : 'none'} id:'ready'\n"_qs);
    }

    QStringList ids;
    QString active;
    std::shared_ptr<ChangeNotifier> revision = std::make_shared<ChangeNotifier>();
};

TEST_F(AgentBackendsDataTest, EveryBackendGetsARowAndTheActiveOneIsMarked)
{
    ids = {u"claude"_qs, u"deepseek"_qs};
    active = u"deepseek"_qs;
    showList();
    EXPECT_EQ(encodeJson(value(u"backends"_qs)),
              uR"([{"id":"claude","active":false,"action":"agent-backend:claude"},)"
              uR"({"id":"deepseek","active":true,"action":"agent-backend:deepseek"}])"_qs);
    EXPECT_EQ(value(u"count"_qs), Value(2));
    EXPECT_EQ(shownTexts(), QStringList{u"pick deepseek"_qs});

    // A switch elsewhere (the home picker, the composer) is announced by the notifier.
    NotificationCount& changes = notifications(u"active"_qs);
    // Assigning the field tells nobody; the element reads it again only because the notifier
    // fires.
    active = u"claude"_qs;
    revision->notifyListeners();
    tester.pump();
    EXPECT_EQ(value(u"active"_qs), Value(u"claude"_qs));
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(shownTexts(), QStringList{u"pick claude"_qs});
}

TEST_F(AgentBackendsDataTest, OneBackendOrNoAgentLeavesNothingToPick)
{
    const struct {
        QStringList ids;
        // One back end is listed and active yet still gives no choice, and the empty list must
        // publish zero and an empty id.
        QString active;
        int count;
    } cases[] = {{{u"claude"_qs}, u"claude"_qs, 1}, {{}, QString(), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ids.join(u',').toStdString());
        ids = c.ids;
        active = c.active;
        showList();
        EXPECT_EQ(value(u"visible"_qs), Value(false));
        EXPECT_EQ(value(u"count"_qs), Value(c.count));
        EXPECT_EQ(value(u"active"_qs), Value(c.active));
        EXPECT_EQ(shownTexts(), QStringList{u"none"_qs});
    }
}

} // namespace
} // namespace quorl::testing
