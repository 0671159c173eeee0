// Reading the preview's screen facts: parents from the wire's short form, inherited flags, the
// painted bounds of motion components, text styles, and the failures of malformed facts.

#include "mcp_test_support.h"
#include "mcp_tools/vision/screen_model.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::json;

// gtest's ASSERT macros need a void function, so a failed parse is only recorded here and the
// caller receives an empty model. A test that indexes nodes therefore depends on its facts being
// well formed.
ScreenModel read(const char* facts)
{
    Result<ScreenModel> model = ScreenModel::fromWire(json(facts));
    EXPECT_TRUE(model.has_value()) << (model ? "" : model.error().message.toStdString());
    return model ? std::move(*model) : ScreenModel();
}

// Reduces node pointers to their ids, in the order given, so that a failed comparison prints
// numbers instead of addresses. The pointers are dereferenced unchecked and must not be null.
QList<std::int64_t> idsOf(const std::vector<const ScreenFactNode*>& nodes)
{
    QList<std::int64_t> ids;
    for (const ScreenFactNode* node : nodes)
        ids << node->id;
    return ids;
}

TEST(ScreenModelTest, AnEmptyMapIsAnEmptyScreen)
{
    const ScreenModel model = read("{}");
    EXPECT_EQ(model.rootWidth, 0);
    EXPECT_EQ(model.rootHeight, 0);
    EXPECT_TRUE(model.nodes.empty());
    EXPECT_TRUE(model.roots().empty());
}

// Node 1 has no "p" and follows node 0, so it becomes a child of 0. Nodes 2 and 3 name 0 outright,
// and node 4 falls to node 3, not to the last named parent.
TEST(ScreenModelTest, ANodeWithoutAParentKeyIsTheChildOfTheNodeBeforeIt)
{
    const ScreenModel model = read(R"({"root": [390, 844], "n": [
        {"i": 0, "n": "Column"}, {"i": 1, "n": "Text", "t": "Hi"}, {"i": 2, "n": "Text", "p": 0},
        {"i": 3, "p": 0}, {"i": 4}]})");
    EXPECT_EQ(model.rootWidth, 390);
    EXPECT_EQ(model.rootHeight, 844);
    // Stops the test here if the count is off, because the lines below index the vector without a
    // bounds check.
    ASSERT_EQ(model.nodes.size(), 5u);
    EXPECT_EQ(idsOf(model.roots()), QList<std::int64_t>({0}));
    EXPECT_EQ(idsOf(model.childrenOf(model.nodes[0])), QList<std::int64_t>({1, 2, 3}));
    // Only the first node of the list can be a root: node 4 belongs to node 3.
    EXPECT_EQ(model.parentOf(model.nodes[4])->id, 3);
    // A node without "n" gets the placeholder name instead of an empty one.
    EXPECT_EQ(model.nodes[3].name, u"?");
    EXPECT_EQ(model.nodes[1].text, u"Hi"_qs);
}

// Node 0 passes on only the h of "SCh", and node 1 keeps its F to itself, so node 2 ends with "h"
// alone.
TEST(ScreenModelTest, HiddenOffstageAndTransformedSpreadToDescendantsAndNothingElseDoes)
{
    const ScreenModel model = read(R"({"n": [
        {"i": 0, "n": "Stack", "f": "SCh"}, {"i": 1, "n": "Column", "f": "F"},
        {"i": 2, "n": "Text"}, {"i": 3, "n": "Box", "p": 0, "f": "oT"}, {"i": 4, "n": "Text"}]})");
    // A node's own letters come first and the inherited ones follow.
    EXPECT_EQ(model.nodes[1].flags, u"Fh");
    EXPECT_EQ(model.nodes[2].flags, u"h");
    EXPECT_TRUE(model.nodes[2].isHidden());
    EXPECT_FALSE(model.nodes[2].isStack());
    EXPECT_FALSE(model.nodes[2].clipsChildren());
    // The h comes from node 0 by way of node 3, while o and T are node 3's own. The inherited
    // letters stand in the order h, o, T, although node 3 itself wrote "oT" before it received the
    // h.
    EXPECT_EQ(model.nodes[4].flags, u"hoT");
    EXPECT_TRUE(model.movedByTransform(model.nodes[4]));
    EXPECT_FALSE(model.movedByTransform(model.nodes[2]));
}

// No node carries the T flag here, so the element's name alone has to count. The tested node is a
// grandchild, which means the walk must go on past the Row.
TEST(ScreenModelTest, ATransformElementMovesEverythingBelowIt)
{
    const ScreenModel model =
        read(R"({"n": [{"i": 0, "n": "Transform"}, {"i": 1, "n": "Row"}, {"i": 2, "n": "Text"}]})");
    EXPECT_TRUE(model.movedByTransform(model.nodes[2]));
}

// "pr" holds left, top, right and bottom edges, not a size: the width is 110 - 10 = 100 and the
// height 70 - 20 = 50. It wins over the "x" of 0 and the "w" of 5 given beside it.
TEST(ScreenModelTest, PaintedBoundsReplaceTheLayoutBox)
{
    const ScreenModel model = read(R"({"n": [
        {"i": 0, "n": "*Sprite", "x": 0, "w": 5, "pr": [10, 20, 110, 70], "fr": 3},
        {"i": 1, "n": "Text", "x": 4, "y": 6, "w": 30}]})");
    const ScreenFactNode& sprite = model.nodes[0];
    EXPECT_EQ(sprite.x, 10);
    EXPECT_EQ(sprite.y, 20);
    EXPECT_EQ(sprite.width, 100);
    EXPECT_EQ(sprite.height, 50);
    EXPECT_TRUE(sprite.drawsPicture());
    EXPECT_TRUE(sprite.showsContent());
    // A width without a height: not sized.
    EXPECT_EQ(model.nodes[1].width, 30);
    EXPECT_FALSE(model.nodes[1].height.has_value());
    EXPECT_FALSE(model.nodes[1].isSized());
}

// "ts" is read by position as colour, size and weight. A short array and a null entry both leave
// the value unset, so a null must hold the place of a missing size when a weight follows.
TEST(ScreenModelTest, TextStylesMayLeaveTheirSizeOrWeightOut)
{
    const ScreenModel model = read(R"({"n": [
        {"i": 0, "t": "a", "ts": ["#FFFFFF"]},
        {"i": 1, "t": "b", "ts": ["#FFFFFF", null, 700.6], "s": ["/p/quorl/home.quorl", 120, 140]},
        {"i": 2, "t": "c", "ts": [null, 14, 400], "cr": 2.3, "op": 50, "cl": [0, 0, 390, 600]}]})");
    EXPECT_EQ(model.nodes[0].textColor, u"#FFFFFF"_qs);
    EXPECT_FALSE(model.nodes[0].fontSize.has_value());
    EXPECT_FALSE(model.nodes[0].fontWeight.has_value());
    EXPECT_FALSE(model.nodes[1].fontSize.has_value());
    // The fraction is dropped, not rounded: 700.6 would otherwise give 701.
    EXPECT_EQ(model.nodes[1].fontWeight, 700);
    EXPECT_EQ(model.nodes[1].sourcePath, u"/p/quorl/home.quorl"_qs);
    EXPECT_EQ(model.nodes[1].sourceOffset, 120);
    EXPECT_FALSE(model.nodes[2].textColor.has_value());
    EXPECT_EQ(model.nodes[2].fontSize, 14);
    EXPECT_EQ(model.nodes[2].contrast, 2.3);
    EXPECT_EQ(model.nodes[2].opacity, 50);
    EXPECT_EQ(model.nodes[2].clip, (std::vector<std::int64_t>{0, 0, 390, 600}));
}

// A fill counts as introduced when it differs from the parent's: node 1 repeats the white of node
// 0, node 2 puts black on it, and node 0 has no parent to compare with.
TEST(ScreenModelTest, FillsInkAndTheTouchTarget)
{
    const ScreenModel model = read(R"({"target": "ios", "n": [
        {"i": 0, "bg": "#FFFFFF"}, {"i": 1, "bg": "#FFFFFF"}, {"i": 2, "p": 0, "bg": "#000000"},
        {"i": 3, "f": "v", "t": "x"}, {"i": 4, "p": 99, "ic": true}]})");
    EXPECT_TRUE(model.isTouch());
    EXPECT_TRUE(model.introducesFill(model.nodes[0]));
    EXPECT_FALSE(model.introducesFill(model.nodes[1]));
    EXPECT_TRUE(model.introducesFill(model.nodes[2]));
    EXPECT_FALSE(model.hasInk(model.nodes[1]));
    // The "v" flag outweighs the text: node 3 has "t" and still no ink.
    EXPECT_FALSE(model.hasInk(model.nodes[3]));
    // A parent id that names no node: no parent, no root, nobody's child.
    EXPECT_EQ(model.parentOf(model.nodes[4]), nullptr);
    EXPECT_EQ(idsOf(model.roots()), QList<std::int64_t>({0}));
    EXPECT_TRUE(model.hasInk(model.nodes[4]));
    EXPECT_FALSE(read(R"({"target": "web"})").isTouch());
}

// These keys sit beside "n" at the top level, and the facts are valid without any node list.
TEST(ScreenModelTest, WebFactsOfThePageAsAWhole)
{
    const ScreenModel model = read(R"({"root": [1280, 2400], "vh": 800, "dw": 1300, "dwn": 5,
        "err": ["boom", 42], "nv": 3, "sh": 2, "shn": 7, "lp": 4, "lpn": 1, "at": 2.5})");
    EXPECT_EQ(model.viewportHeight, 800);
    EXPECT_EQ(model.documentWidth, 1300);
    EXPECT_EQ(model.widestNode, 5);
    // An entry that is not a string is turned into text instead of failing the whole read.
    EXPECT_EQ(model.scriptErrors, QStringList({u"boom"_qs, u"42"_qs}));
    EXPECT_EQ(model.hydratedVars, 3);
    EXPECT_EQ(model.shakeCount, 2);
    EXPECT_EQ(model.shakeNode, 7);
    EXPECT_EQ(model.layoutLoop, 4);
    EXPECT_EQ(model.layoutLoopNode, 1);
}

// Each node names the other as its parent, so a walk that only stops at a missing parent would
// never end. With neither a T flag nor a Transform on the loop, the answer has to be false.
TEST(ScreenModelTest, AParentCycleDoesNotHangTheAncestorWalk)
{
    const ScreenModel model = read(R"({"n": [{"i": 0, "p": 1}, {"i": 1, "p": 0}]})");
    EXPECT_FALSE(model.movedByTransform(model.nodes[0]));
}

// The number in a message is the node's position in the list, since the first case has no id to
// report. Only a fragment is compared, which leaves the rest of the wording free.
TEST(ScreenModelTest, MalformedFactsFailWithTheKeyThatIsWrong)
{
    const struct {
        const char* facts;
        const char* fragment;
    } cases[] = {
        {R"({"n": [{"n": "Text"}]})", "\"i\" of node 0"},
        {R"({"n": [{"i": 0}, {"i": 1, "w": "wide"}]})", "\"w\" of node 1"},
        {R"({"n": [{"i": 0, "cl": 4}]})", "\"cl\" of node 0"},
        {R"({"root": "big"})", "\"root\" of the screen"},
        {R"({"n": [3]})", "node 0 is no object"},
        {R"({"n": {"i": 0}})", "\"n\" of the screen"},
    };
    for (const auto& c : cases) {
        // Calls fromWire directly because read() would record the expected error as a test
        // failure.
        Result<ScreenModel> model = ScreenModel::fromWire(json(c.facts));
        ASSERT_FALSE(model.has_value()) << c.facts;
        EXPECT_TRUE(model.error().message.contains(QString::fromUtf8(c.fragment)))
            << c.facts << ": " << model.error().message.toStdString();
    }
    // Keys the reader does not know are left alone.
    EXPECT_TRUE(ScreenModel::fromWire(json(R"({"n": [{"i": 0, "zz": [1]}], "extra": 1})")));
}

// The limit counts the characters kept and not the ellipsis: seven characters cut at 6 give six
// plus the mark, while a text of exactly 6 stays whole.
TEST(ScreenModelTest, TextsAreCutWithAnEllipsis)
{
    EXPECT_EQ(cutWithEllipsis(u"abcdef"_qs, 6), u"abcdef");
    EXPECT_EQ(cutWithEllipsis(u"abcdefg"_qs, 6), u"abcdef…");
}

} // namespace
} // namespace quorl
