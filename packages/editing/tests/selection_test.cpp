/*
 * Checks how an edit session and an element selection change state and when they tell listeners,
 * and how data from a preview turns into a selection. The session tests hand the controller stub
 * runner and reader coroutines and use a fake frame scheduler to show a notification waiting for
 * the end of a frame. The selection tests publish a surface id, a node list and a selected id,
 * then read back what the controller kept; the live-selection functions are checked through that
 * same controller. Notification counts add up within a test, so the order of its calls matters.
 */
#include "editing/edit_command.h"
#include "editing/edit_selection_controller.h"
#include "editing/edit_session_controller.h"
#include "editing/live_selection.h"

#include "base/json.h"
#include "editing_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::EngineTest;
using testing::FakeFrameScheduler;
using testing::finish;

// Makes a new shared list per call, so two calls with equal nodes give equal contents behind
// different pointers. The notification test below depends on that difference.
InspectorNodeList nodeList(std::vector<InspectorTreeNode> nodes)
{
    return std::make_shared<std::vector<InspectorTreeNode>>(std::move(nodes));
}

// The column is fixed at 2, so a source that should match one of these nodes by position needs
// column 2 as well.
InspectorTreeNode node(const char* id, int line, const char* file = "main.quorl")
{
    InspectorTreeNode n;
    n.id = QString::fromUtf8(id);
    n.name = QStringLiteral("Text");
    n.source = InspectorNodeSource{QString::fromUtf8(file), line, 2, {}, {}};
    return n;
}

Value json(const char* text)
{
    return decodeJson(QString::fromUtf8(text)).value();
}

// Counts the notifications of a notifier.
struct Notifications {
    // The listener captures this, so the object must stay where it was built. The counter is
    // declared before the subscription and therefore outlives it.
    explicit Notifications(ChangeNotifier& notifier)
        : subscription(notifier.addListener([this] { ++count; }))
    {}
    int count = 0;
    Subscription subscription;
};

// ---- Session

class EditSessionTest : public EngineTest {
protected:
    FakeFrameScheduler scheduler;
    // Built from the scheduler above and observed by the counter below, so these three members
    // have to keep their order.
    EditSessionController session{scheduler};
    Notifications told{session};
    QStringList ran;

    // Builds a runner that logs the command's label with "commit" or "preview" and then returns
    // the given answer, which stands for an error message. The log tells the two modes apart
    // without a real document.
    EditSessionController::Runner runner(std::optional<QString> answer = std::nullopt)
    {
        return [this, answer](std::shared_ptr<const EditCommand> command,
                              bool commit) -> Task<std::optional<QString>> {
            ran << command->label() +
                       (commit ? QStringLiteral(" commit") : QStringLiteral(" preview"));
            co_return answer;
        };
    }
    EditSessionController::Reader reader()
    {
        return [](QString path) -> Task<std::optional<QString>> {
            co_return QStringLiteral("text of ") + path;
        };
    }
};

TEST_F(EditSessionTest, AttachingDuringAFrameTellsListenersAfterIt)
{
    scheduler.runFrame([&] {
        session.attach(runner(), reader());
        EXPECT_EQ(told.count, 0);
    });
    // The attach made inside the frame was held back and arrives once the frame is over.
    EXPECT_EQ(told.count, 1);
    session.detach();
    EXPECT_EQ(told.count, 2) << "outside a frame, at once";
    session.detach();
    EXPECT_EQ(told.count, 2) << "nothing to detach";
}

TEST_F(EditSessionTest, WithoutAPreviewApplyAnswersInItsLanguageAndReadGivesNothing)
{
    const auto command = std::make_shared<DeleteCommand>(InspectorNodeSource{});
    // The flag picks the language of the message: false gives English, true gives Russian.
    EXPECT_EQ(finish(session.apply(command, false), *clock),
              QStringLiteral("The preview is not open — there is nothing to edit"));
    EXPECT_EQ(finish(session.apply(command, true), *clock),
              QStringLiteral("Превью не открыто — править нечем"));
    EXPECT_EQ(finish(session.read(QStringLiteral("a.quorl")), *clock), std::nullopt);
    finish(session.preview(command), *clock);
    // Neither the refused applies nor the read and the preview changed anything, so no listener
    // was told.
    EXPECT_EQ(told.count, 0);
}

TEST_F(EditSessionTest, ApplyCommitsThroughThePanelAndTellsListeners)
{
    session.attach(runner(QStringLiteral("oops")), reader());
    // Attaching has already notified, so the checks below count from here.
    const int before = told.count;
    const auto command = std::make_shared<DeleteCommand>(InspectorNodeSource{});
    EXPECT_EQ(finish(session.apply(command, false), *clock), QStringLiteral("oops"));
    // The notification comes even though the runner answered with an error text.
    EXPECT_EQ(told.count, before + 1);
    finish(session.preview(command), *clock);
    EXPECT_EQ(told.count, before + 1) << "a preview tells nobody";
    EXPECT_EQ(ran,
              (QStringList{QStringLiteral("Delete commit"), QStringLiteral("Delete preview")}));
    EXPECT_EQ(finish(session.read(QStringLiteral("a.quorl")), *clock),
              QStringLiteral("text of a.quorl"));
}

TEST_F(EditSessionTest, ErrorsAndGroups)
{
    session.reportError(QStringLiteral("bad"));
    session.reportError(QStringLiteral("bad"));
    EXPECT_EQ(told.count, 1);
    session.clearError();
    EXPECT_EQ(session.error(), QString());
    EXPECT_EQ(told.count, 2);
    session.toggleGroup(QStringLiteral("layout"));
    session.toggleGroup(QStringLiteral("layout"));
    EXPECT_TRUE(session.toggledGroups().isEmpty());
    // One for the first report (the repeat is ignored), one for clearing, and one for each of the
    // two toggles.
    EXPECT_EQ(told.count, 4);
}

TEST_F(EditSessionTest, ANotificationAfterTheFrameIsDroppedWhenTheSessionWent)
{
    auto short_lived = std::make_unique<EditSessionController>(scheduler);
    scheduler.runFrame([&] {
        short_lived->attach(runner(), reader());
        // Destroys the session while its notification still waits for the end of the frame. The
        // test passes by getting past that point, since the waiting call must not reach the dead
        // session.
        short_lived.reset();
    });
    SUCCEED();
}

// ---- Selection

TEST(EditSelection, AnotherSurfaceClearingItsSelectionKeepsThisOne)
{
    EditSelectionController selection;
    selection.publish(QStringLiteral("live"), nodeList({node("a", 1)}), QStringLiteral("a"));
    // An empty selection from a surface that does not own the current one is ignored, so "live"
    // stays the owner.
    selection.publish(QStringLiteral("board-1"), nodeList({}), std::nullopt);
    EXPECT_EQ(selection.surfaceId(), QStringLiteral("live"));
    EXPECT_EQ(selection.selectedId(), QStringLiteral("a"));
    selection.publish(QStringLiteral("live"), nodeList({}), std::nullopt);
    EXPECT_EQ(selection.selectedId(), std::nullopt) << "its own surface may clear it";
}

TEST(EditSelection, TheVerySameListNotifiesOnceAnEqualNewListAgain)
{
    EditSelectionController selection;
    Notifications told(selection);
    const InspectorNodeList nodes = nodeList({node("a", 1)});
    selection.publish(QStringLiteral("live"), nodes, QStringLiteral("a"));
    selection.publish(QStringLiteral("live"), nodes, QStringLiteral("a"));
    EXPECT_EQ(told.count, 1);
    // Lists are told apart by pointer, not by contents: the same pointer again was silent, this
    // equal copy notifies.
    selection.publish(QStringLiteral("live"), nodeList({node("a", 1)}), QStringLiteral("a"));
    EXPECT_EQ(told.count, 2);
}

TEST(EditSelection, ChainLinksAreSelectedByIndex)
{
    EditSelectionController selection;
    const std::vector<SelectionChainLink> chain{
        {QStringLiteral("Text"), {QStringLiteral("m"), 3, 4, {}, {}}, QStringLiteral("t")},
        {QStringLiteral("Row"), {QStringLiteral("m"), 2, 2, {}, {}}, QStringLiteral("r")},
        {QStringLiteral("Column"), {QStringLiteral("m"), 1, 0, {}, {}}, std::nullopt}};
    selection.publish(QString(), nodeList({node("t", 3)}), QStringLiteral("t"), chain);
    Notifications told(selection);
    // The index counts from zero, so 2 is Column. That link has no id, and the controller makes up
    // "chain:2" and replaces the node list with one node built from the link.
    selection.selectChainLink(2);
    EXPECT_EQ(selection.selectedId(), QStringLiteral("chain:2"));
    EXPECT_EQ(selection.chainIndex(), 2);
    ASSERT_EQ(selection.nodes()->size(), 1u);
    EXPECT_EQ(selection.nodes()->front().name, QStringLiteral("Column"));
    EXPECT_EQ(selection.nodes()->front().source, chain[2].source);
    EXPECT_EQ(selection.surfaceId(), QString());
    // Selecting the current link again changes nothing, and 3 and -1 lie outside the three links,
    // so the count stays at 1.
    selection.selectChainLink(2);
    selection.selectChainLink(3);
    selection.selectChainLink(-1);
    EXPECT_EQ(told.count, 1);
    EXPECT_EQ(selection.chain(), chain);
    selection.publish(QString(), selection.nodes(), QStringLiteral("other"));
    EXPECT_TRUE(selection.chain().empty()) << "a new id without a chain starts it over";
}

TEST(EditSelection, ResetAndRequests)
{
    EditSelectionController selection;
    Notifications told(selection);
    selection.reset();
    EXPECT_EQ(told.count, 0);
    selection.requestSelect(QStringLiteral("live"), QStringLiteral("a"));
    selection.publish(QStringLiteral("live"), nodeList({node("a", 1)}), QStringLiteral("a"));
    selection.reset();
    // The request, the publish and the second reset count; the first reset found nothing to clear.
    EXPECT_EQ(told.count, 3);
    EXPECT_EQ(selection.surfaceId(), std::nullopt);
    // A reset clears the selection but leaves the last request and its serial in place.
    EXPECT_EQ(selection.requestSerial(), 1);
    EXPECT_EQ(selection.requestedId(), QStringLiteral("a"));
}

// ---- Live selection

TEST(LiveSelection, ChainLinksSkipMalformedEntriesAndResolvePaths)
{
    const Value chain = json(R"([
        {"file": "/p/main.quorl", "line": 3, "column": 4.9, "id": "t", "name": "Text"},
        {"file": "/p/main.quorl", "line": 1, "element": "Column"},
        {"file": 5, "line": 1}, {"line": 1}, 7])");
    // Cuts the three characters "/p/", so "/p/main.quorl" becomes "main.quorl".
    const auto resolve = [](const QString& path) { return path.mid(3); };
    const std::vector<SelectionChainLink> links = selectionChainLinks(chain, resolve);
    // Of five entries the last three go: a file that is a number, a missing file, and a bare
    // number.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0], (SelectionChainLink{QStringLiteral("Text"),
                                            {QStringLiteral("main.quorl"), 3, 4, {}, {}},
                                            QStringLiteral("t")}));
    // Without a name the link takes its "element" text, and a missing column becomes 0.
    EXPECT_EQ(links[1].name, QStringLiteral("Column"));
    EXPECT_EQ(links[1].source.column, 0);
    EXPECT_EQ(links[1].id, std::nullopt);
    EXPECT_TRUE(selectionChainLinks(json(R"({"file": "x"})")).empty());
}

TEST(LiveSelection, TheGuestsSelectionIsPublishedOnlyForTheExpectedId)
{
    EditSelectionController selection;
    const Value payload = json(R"({"id": "n1", "name": "Row", "width": 20, "height": 10.5,
        "source": {"file": "main.quorl", "line": 4},
        "chain": [{"file": "main.quorl", "line": 4, "name": "Row", "id": "n1"}]})");
    EXPECT_FALSE(publishSelectionFromPreview(QStringLiteral("n2"), payload, {}, selection));
    EXPECT_EQ(selection.selectedId(), std::nullopt);
    EXPECT_FALSE(publishSelectionFromPreview(QStringLiteral("n1"), std::nullopt, {}, selection));
    // The id matches, but the line is text instead of a number, so there is no usable source and
    // nothing is published.
    EXPECT_FALSE(publishSelectionFromPreview(
        QStringLiteral("n1"), json(R"({"id": "n1", "source": {"file": "m", "line": "4"}})"), {},
        selection));
    EXPECT_TRUE(publishSelectionFromPreview(QStringLiteral("n1"), payload, {}, selection));
    EXPECT_EQ(selection.surfaceId(), QString());
    ASSERT_EQ(selection.nodes()->size(), 1u);
    const InspectorTreeNode& published = selection.nodes()->front();
    EXPECT_EQ(published.name, QStringLiteral("Row"));
    EXPECT_EQ(published.height, 10.5);
    EXPECT_EQ(published.source, (InspectorNodeSource{QStringLiteral("main.quorl"), 4, 0, {}, {}}));
    EXPECT_EQ(selection.chain().size(), 1u);
}

TEST(LiveSelection, AnIdMissingFromTheTreeResetsTheSelection)
{
    EditSelectionController selection;
    const InspectorNodeList nodes = nodeList({node("a", 1), node("b", 2)});
    publishLiveSelection(QStringLiteral("b"), selection, nodes);
    EXPECT_EQ(selection.selectedId(), QStringLiteral("b"));
    EXPECT_EQ(selection.surfaceId(), QString());
    // An unknown id does not leave "b" selected; it clears the selection.
    publishLiveSelection(QStringLiteral("zz"), selection, nodes);
    EXPECT_EQ(selection.selectedId(), std::nullopt);
}

TEST(LiveSelection, ReanchoringFollowsTheElementsLine)
{
    const InspectorNodeSource source{QStringLiteral("main.quorl"), 2, 2, {}, {}};
    const std::vector<InspectorTreeNode> afterOtherLinesChanged{node("x", 1), node("y", 2)};
    EXPECT_EQ(reanchorSelectedId(QStringLiteral("old"), source, afterOtherLinesChanged),
              QStringLiteral("y"));
    const std::vector<InspectorTreeNode> afterItMoved{node("x", 1), node("y", 3)};
    EXPECT_EQ(reanchorSelectedId(QStringLiteral("old"), source, afterItMoved), std::nullopt);
    // An empty tree says nothing about where the element went, so the old id is kept.
    EXPECT_EQ(reanchorSelectedId(QStringLiteral("old"), source, {}), QStringLiteral("old"));
}

} // namespace
} // namespace quorl
