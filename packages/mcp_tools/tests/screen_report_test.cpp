// The two texts an agent reads of a screen: the check report (cascades dropped, repeats folded,
// errors first, at most 20 lines) and the outline (wrappers elided, like siblings folded).

#include "mcp_test_support.h"
#include "mcp_tools/vision/describe_screen.h"
#include "mcp_tools/vision/report.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::json;

// Takes a QString because the tests below assemble their node lists with arg(). A failed parse is
// recorded and yields an empty model.
ScreenModel read(const QString& facts)
{
    // The byte array behind constData() is a temporary that lives to the end of this full
    // expression, so it outlasts both the decoding and fromWire.
    Result<ScreenModel> model = ScreenModel::fromWire(json(facts.toUtf8().constData()));
    EXPECT_TRUE(model.has_value()) << (model ? "" : model.error().message.toStdString());
    return model ? std::move(*model) : ScreenModel();
}

// Derives both messages from the check's name, so an expected line can be predicted: "overflow"
// gives "overflow message". An unknown id is recorded as a failure and replaced by a default node
// instead of dereferencing null.
Finding findingOn(const ScreenModel& model, std::int64_t id, const QString& check,
                  DiagnosticSeverity severity = DiagnosticSeverity::warning)
{
    const ScreenFactNode* node = model.nodeById(id);
    EXPECT_NE(node, nullptr) << id;
    return Finding{check, severity, node ? *node : ScreenFactNode(), check + u" message"_qs,
                   check + u" по-русски"_qs};
}

// Writes each finding as check and node, such as "overflow e4", in list order, so that one
// comparison covers what was kept and how it was ordered.
QStringList checksOf(const std::vector<Finding>& findings)
{
    QStringList out;
    for (const Finding& finding : findings)
        out << finding.check + u" e"_qs + QString::number(finding.node.id);
    return out;
}

TEST(ScreenReportTest, NoFindingsSaySoInTheOneFixedText)
{
    EXPECT_EQ(renderFindings({}, std::nullopt), u"Проблем не найдено.");
    EXPECT_EQ(checkScreen(read(u"{}"_qs), std::nullopt), u"Проблем не найдено.");
}

// The chain is 0, 4, 5, 6, with 7 beside 4. Only the truncated text of node 5 is dropped, as it
// lies inside the overflowing node 4. Node 4's own truncation stays because a node is not inside
// itself, and the unlaid node 6 stays although it is below node 4 too.
TEST(ScreenReportTest, FindingsInsideAnOverflowingOrUnlaidNodeAreItsConsequences)
{
    const ScreenModel model = read(uR"({"n": [{"i": 0, "n": "Column"}, {"i": 4, "n": "Row", "p": 0},
        {"i": 5, "n": "Text"}, {"i": 6, "n": "Icon"}, {"i": 7, "n": "Text", "p": 0}]})"_qs);
    // The finding on node 5 stands before the overflow that explains it, so the causes must be
    // known before anything is filtered. The survivors keep their input order.
    const std::vector<Finding> findings{
        findingOn(model, 5, u"truncated"_qs), findingOn(model, 4, u"overflow"_qs),
        findingOn(model, 4, u"truncated"_qs), findingOn(model, 6, u"not_laid_out"_qs),
        findingOn(model, 7, u"contrast"_qs)};
    EXPECT_EQ(checksOf(suppressCascade(model, findings)),
              QStringList({u"overflow e4"_qs, u"truncated e4"_qs, u"not_laid_out e6"_qs,
                           u"contrast e7"_qs}));
    // Without a cause nothing is dropped.
    const std::vector<Finding> plain{findingOn(model, 5, u"truncated"_qs)};
    EXPECT_EQ(suppressCascade(model, plain).size(), 1u);
}

// Twelve nodes share one check and one source range, as rows built from the same line of a list
// would. They become one line that names the first node, e1, and ends in ×12.
TEST(ScreenReportTest, RepeatsOfOneElementFoldIntoOneLineWithTheirCount)
{
    QString nodes = uR"({"i": 0, "n": "Column", "w": 390, "h": 800})"_qs;
    for (int i = 1; i <= 12; ++i)
        nodes += u", {\"i\": %1, \"n\": \"Text\", \"p\": 0, \"s\": [\"/p/quorl/list.quorl\", 40, "
                 u"60]}"_qs.arg(i);
    const ScreenModel model = read(u"{\"n\": [" + nodes + u"]}");
    std::vector<Finding> findings;
    for (int i = 1; i <= 12; ++i)
        findings.push_back(findingOn(model, i, u"truncated"_qs, DiagnosticSeverity::info));
    // The heading counts lines after folding, hence 1 finding and not 12. The workspace "/p" is
    // taken off the source path.
    EXPECT_EQ(renderFindings(findings, u"/p"_qs),
              u"## Screen check — 1 finding\n\n"
              u"I truncated e1 · truncated message · quorl/list.quorl ×12");
}

// Five distinct findings and twenty hints make 25. These nodes carry no source, and their equal
// checks are not folded together.
TEST(ScreenReportTest, TheReportSortsBySeverityThenCheckThenNodeAndKeepsTwentyLines)
{
    QString nodes = uR"({"i": 0})"_qs;
    for (int i = 1; i <= 25; ++i)
        nodes += u", {\"i\": %1, \"p\": 0}"_qs.arg(i);
    const ScreenModel model = read(u"{\"n\": [" + nodes + u"]}");
    std::vector<Finding> findings;
    findings.push_back(findingOn(model, 1, u"tap_target"_qs, DiagnosticSeverity::info));
    findings.push_back(findingOn(model, 2, u"overflow"_qs, DiagnosticSeverity::error));
    findings.push_back(findingOn(model, 3, u"overlap"_qs, DiagnosticSeverity::warning));
    findings.push_back(findingOn(model, 9, u"contrast"_qs, DiagnosticSeverity::error));
    findings.push_back(findingOn(model, 4, u"contrast"_qs, DiagnosticSeverity::error));
    for (int i = 5; i <= 24; ++i)
        findings.push_back(findingOn(model, i, u"truncated"_qs, DiagnosticSeverity::hint));
    const QStringList lines = renderFindings(findings, std::nullopt).split(u'\n');
    // Heading, blank line, 20 findings, blank line and the closing count: 1 + 1 + 20 + 1 + 1 = 24.
    ASSERT_EQ(lines.size(), 24);
    EXPECT_EQ(lines[0], u"## Screen check — 25 findings");
    EXPECT_EQ(lines[1], u"");
    // Within one severity the checks go by alphabet and not by the check table, where overflow
    // stands before contrast. Node 4 comes before node 9 although it was added later.
    EXPECT_EQ(lines[2], u"E contrast e4 · contrast message");
    EXPECT_EQ(lines[3], u"E contrast e9 · contrast message");
    EXPECT_EQ(lines[4], u"E overflow e2 · overflow message");
    EXPECT_EQ(lines[5], u"W overlap e3 · overlap message");
    EXPECT_EQ(lines[6], u"I tap_target e1 · tap_target message");
    EXPECT_EQ(lines[7], u"I truncated e5 · truncated message");
    // Five lines are taken by the other findings, which leaves 15 for the hints: e5 to e19. The
    // remaining e20 to e24 are the 5 in the last line.
    EXPECT_EQ(lines[21], u"I truncated e19 · truncated message");
    EXPECT_EQ(lines[22], u"");
    EXPECT_EQ(lines[23], u"…and 5 more, same shape.");
}

// A trailing slash on the root makes no difference. With no root, an empty one, one written with a
// backslash, or a different folder such as C:/pq, the path is shown whole.
TEST(ScreenReportTest, SourcePathsAreShownRelativeToTheWorkspace)
{
    const struct {
        std::optional<QString> root;
        QString shown;
    } cases[] = {
        {u"C:/p"_qs, u"quorl/home.quorl"_qs},        {u"C:/p/"_qs, u"quorl/home.quorl"_qs},
        {std::nullopt, u"C:/p/quorl/home.quorl"_qs}, {u""_qs, u"C:/p/quorl/home.quorl"_qs},
        {u"C:\\p"_qs, u"C:/p/quorl/home.quorl"_qs},  {u"C:/pq"_qs, u"C:/p/quorl/home.quorl"_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(relativeToWorkspace(u"C:/p/quorl/home.quorl"_qs, c.root), c.shown)
            << c.root.value_or(u"(none)"_qs).toStdString();
    // A node without a source path has nothing to shorten, and the absence is passed through.
    EXPECT_EQ(relativeToWorkspace(std::nullopt, u"/p"_qs), std::nullopt);
}

// Pins names and order together, so adding, renaming or moving a check has to be matched here.
TEST(ScreenReportTest, TheCheckTableHoldsTheFifteenChecksInTheirOrder)
{
    QStringList names;
    for (const ScreenCheck& check : screenCheckTable())
        names << check.name;
    EXPECT_EQ(names.join(u' '),
              u"empty_text raw_expression_text not_laid_out zero_size overflow layout_loop "
              u"render_shake web_script_error truncated contrast offscreen tap_target border_gap "
              u"radius_parallel overlap");
}

// The Padding e2 adds nothing of its own and is left out, so Column e3 moves up to its depth. The
// twelve rows differ in position and text only and fold into the first, whose children are still
// written out.
TEST(ScreenOutlineTest, AScreenOfLikeRowsFoldsIntoOneLineWithTheOthersTexts)
{
    QString nodes = uR"({"i": 0, "n": "Column", "w": 390, "h": 844, "bg": "#FFFFFF"},
        {"i": 1, "n": "Text", "y": 10, "w": 200, "h": 30, "t": "Orders"},
        {"i": 2, "n": "Padding", "p": 0, "y": 40, "w": 390, "h": 600},
        {"i": 3, "n": "Column", "y": 40, "w": 390, "h": 600})"_qs;
    // Ids go on after the four fixed nodes. Each row uses three, so the rows are 4, 7, 10 and so
    // on, as the fold note lists them.
    int id = 4;
    for (int row = 0; row < 12; ++row) {
        const int rowId = id++;
        nodes += u", {\"i\": %1, \"n\": \"Row\", \"p\": 3, \"y\": %2, \"w\": 390, \"h\": 48, "
                 u"\"f\": \"Fa\"}"_qs.arg(rowId)
                     .arg(40 + row * 48);
        nodes += u", {\"i\": %1, \"n\": \"Icon\", \"p\": %2, \"w\": 24, \"h\": 24, \"ic\": true}"_qs
                     .arg(id++)
                     .arg(rowId);
        nodes += u", {\"i\": %1, \"n\": \"Text\", \"p\": %2, \"x\": 30, \"w\": 200, \"h\": 20, "
                 u"\"t\": \"Order %3\"}"_qs.arg(id++)
                     .arg(rowId)
                     .arg(row + 1);
    }
    const QString outline =
        describeScreen(read(u"{\"root\": [390, 844], \"n\": [" + nodes + u"]}"));
    // The fold note shows three ids and the "also" line six further texts, Order 2 to Order 7. The
    // ellipsis stands for the remaining five.
    EXPECT_EQ(outline, u"## Screen — viewport 390×844\n\n"
                       u"Column e0 0,0 390×844 bg:#FFFFFF\n"
                       u"  Text e1 0,10 200×30 \"Orders\"\n"
                       u"  Column e3 0,40 390×600\n"
                       u"    Row e4 0,40 390×48 tap   ← ×12 (e4,e7,e10,…)\n"
                       u"      Icon e5 0,0 24×24 icon\n"
                       u"      Text e6 30,0 200×20 \"Order 1\"\n"
                       u"      also: \"Order 2\" · \"Order 3\" · \"Order 4\" · \"Order 5\" · "
                       u"\"Order 6\" · \"Order 7\" …");
}

// The horizontal scroll follows from a document of 1300 against a root of 1280. The long text is
// cut after 40 characters, and the second text follows it.
TEST(ScreenOutlineTest, LineNotesAndTheHeadingsPageFacts)
{
    const ScreenModel model = read(uR"({"root": [1280, 2000], "dw": 1300, "sh": 1,
        "err": ["ResizeObserver loop limit exceeded"], "nv": 4, "n": [
        {"i": 0, "n": "Body", "w": 1280, "h": 2000, "bg": "#000000"},
        {"i": 1, "n": "Text", "w": 100, "h": 20, "t": "A very long heading text that goes on and on past forty",
         "t2": ["second"], "cr": 2.3, "f": "c?", "bg": "#111111"},
        {"i": 2, "n": "Meta", "p": 0, "f": "v"}, {"i": 3, "n": "Text", "t": "inside", "f": "o"},
        {"i": 4, "n": "Card", "p": 0, "w": 10, "h": 10}, {"i": 5, "n": "Card", "p": 0, "w": 10, "h": 12}]})"_qs);
    // The whole outline is compared, so absences count too: the two Cards have a size but nothing
    // to show and get no line, and "nv" is not mentioned beside the script error.
    EXPECT_EQ(describeScreen(model),
              u"## Screen — viewport 1280×2000, document 1300 wide — horizontal scroll, SCRIPT "
              u"ERROR: ResizeObserver loop limit exceeded, SHAKING: 1 element\n\n"
              u"Body e0 0,0 1280×2000 bg:#000000\n"
              u"  Text e1 0,0 100×20 \"A very long heading text that goes on an…\" · \"second\" "
              u"bg:#111111 !contrast 2.3 ⋯cut bg:?\n"
              // The non-visual wrapper is elided; its child keeps its depth.
              u"  Text e3 (not laid out) \"inside\" hidden !not-laid-out");
    // Without an error the hydrated count does appear. A missing "root" reads as 0×0, and
    // "element" takes its plural above one.
    EXPECT_TRUE(
        describeScreen(read(uR"({"nv": 4, "sh": 3})"_qs))
            .startsWith(u"## Screen — viewport 0×0, hydrated (4 vars), SHAKING: 3 elements"));
}

TEST(ScreenOutlineTest, SiblingsFoldOnlyWhenTheirShapeAndLeafSizeAgree)
{
    // Puts the given nodes under one Column with id 0. Cards must name "p": 0 to be siblings,
    // since a node without it would hang below the one before.
    const auto outlineOf = [](const QString& cards) {
        return describeScreen(read(u"{\"n\": [{\"i\": 0, \"n\": \"Column\", \"w\": 100, \"h\": "
                                   u"100}, " +
                                   cards + u"]}"));
    };
    // The cards are 20 and 30 high and fold all the same, because size is compared for leaves only
    // and each card has a Text inside.
    EXPECT_TRUE(outlineOf(uR"({"i": 7, "n": "Card", "p": 0, "w": 50, "h": 20, "bg": "#FF0000"},
                              {"i": 8, "n": "Text", "t": "a"},
                              {"i": 12, "n": "Card", "p": 0, "w": 50, "h": 30, "bg": "#FF0000"},
                              {"i": 13, "n": "Text", "t": "b"})"_qs)
                    .contains(u"Card e7 0,0 50×20 bg:#FF0000   ← ×2 (e7,e12)\n    Text e8 "
                              u"(not laid out) \"a\" !not-laid-out\n    also: \"b\""));
    // The same two heights without children: the cards are leaves now, so the difference keeps
    // them apart. Their fill gives them something to show, without which they could be missing for
    // another reason.
    const QString unequal =
        outlineOf(uR"({"i": 1, "n": "Card", "p": 0, "w": 50, "h": 20, "bg": "#FF0000"},
            {"i": 2, "n": "Card", "p": 0, "w": 50, "h": 30, "bg": "#FF0000"})"_qs);
    EXPECT_FALSE(unequal.contains(u"←"));
    EXPECT_TRUE(unequal.contains(u"Card e2"));
}

// The second node has no "p", so its parent is the node before it, whose id is also 0. Looked up
// by id, the node is its own child, and an outline that did not remember what it had written would
// descend forever.
TEST(ScreenOutlineTest, AnIdThatIsItsOwnChildIsWrittenOnce)
{
    const QString outline = describeScreen(read(
        uR"({"n": [{"i": 0, "n": "Column", "w": 1, "h": 1}, {"i": 0, "n": "Loop", "t": "x"}]})"_qs));
    EXPECT_EQ(outline.count(u"Loop e0"_qs), 1) << outline.toStdString();
}

} // namespace
} // namespace quorl
