// Screen facts over rendered markup and over a fake scene, their wire document against goldens,
// and every written document against the v1 schema with ajv.

#include "render/inspector/screen_facts.h"
#include "render/inspector/screen_facts_encoding.h"

#include "render/inspector/guest_inspector.h"
#include "render/inspector/picking.h"
#include "render/inspector/scene_tree_source.h"
#include "render/inspector_tag.h"
#include "render/motion/scene_walks.h"
#include "render/pipeline.h"
#include "render/runtime_scope.h"

#include "base/json.h"
#include "base/value_map.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"

#include "toolkit/rendering/single_child_box.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/paint_effect_views.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "testing/support/golden_file.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// ---- Checking documents against the schema

const QString kSchema = QStringLiteral(INSPECTOR_SOURCE_DIR "/screen_facts_v1.schema.json");
// The macro is joined to the text by literal concatenation, so the build must define it as a
// quoted string.
const QString kGoldenDir = QStringLiteral(INSPECTOR_SOURCE_DIR "/tests/golden");

// Runs ajv over the documents; empty when all pass, else ajv's report.
QString schemaProblems(const std::vector<Value>& documents)
{
    // The directory is removed when this goes out of scope, so the checker has to finish before
    // the function returns.
    QTemporaryDir dir;
    // Argument order is the contract with the script: the directory of its modules, the schema,
    // then the documents.
    QStringList arguments{QStringLiteral(INSPECTOR_SOURCE_DIR "/tests/validate_screen_facts.mjs"),
                          QStringLiteral(MCPCHECK_DIR), kSchema};
    // Files are named by position, so a report about 1.json concerns the second document. The
    // QFile is destroyed at the end of each round, which flushes and closes it before node starts.
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const QString path = dir.filePath(QString::number(i) + u".json"_qs);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return u"cannot write "_qs + path;
        file.write(*encodeJsonUtf8(documents[i]));
        arguments << path;
    }
    QProcess node;
    node.start(QStringLiteral(NODE_PROGRAM), arguments);
    // Waits up to a minute. The wait also fails when the program could not be started, so a
    // missing node ends up here as well.
    if (!node.waitForFinished(60000))
        return u"node did not finish"_qs;
    // Both streams are joined, so complaints from the script and errors from node itself show up
    // in the failed expectation.
    const QString output =
        QString::fromUtf8(node.readAllStandardOutput() + node.readAllStandardError());
    return node.exitCode() == 0 ? QString() : output;
}

QString pretty(const Value& value)
{
    // Dereferences the encoder's result, so the value must be encodable. Comparing the pretty
    // texts of two values gives a readable difference when they are not equal.
    return *encodeJson(value, JsonStyle::Pretty);
}

// Compares with the golden file (rewritten under the golden switch).
void expectGolden(const Value& document, const QString& name)
{
    // The name comes without its extension: page_with_list is read from
    // golden/page_with_list.json. The added newline is part of the compared text.
    testing::expectGoldenText(kGoldenDir + u'/' + name + u".json"_qs, pretty(document) + u'\n');
}

Value field(const Value& map, const QString& key)
{
    // The value must be a map. A missing key comes back as a null value, which the tests use to
    // check that a key was left out.
    return map.toMap()->value(Value(key));
}

// ---- Rendered markup

class ScreenFactsTest : public ::testing::Test {
protected:
    // Has to happen before show(), because without an inspector on the surface the document is
    // built without tags.
    ScreenFactsTest() { quorlUnscopedSurface().inspector = inspector; }
    ~ScreenFactsTest() override { quorlUnscopedSurface().inspector.reset(); }

    void show(const QString& markup, tk::Size size = {400, 300})
    {
        // The path given here is what the encoder later writes as the first entry of a node's "s".
        root = QuorlElementParser::fromString(markup, {.sourcePath = u"pages/home.quorl"_qs});
        // Variable declarations may come first as a Macros child, which has no view, so the first
        // child of another kind is rendered.
        QuorlElementRef first;
        for (const QuorlElementRef& child : root->children())
            if (child->kind() != QuorlElementKind::Macros && !first)
                first = child;
        tester.pumpView(tk::make<tk::RepaintBoundary>(
                            {.key = contentKey,
                             .child = tk::make<tk::Builder>(
                                 {.builder =
                                      [first](tk::BuildContext&) {
                                          // The pipeline may return no view for an element; an
                                          // empty box then keeps the builder's result usable.
                                          tk::ViewPtr view = buildWidgetFromQuorlElement(first);
                                          return view ? view : tk::SizedBox::shrink();
                                      }})}),
                        size);
        // Lets the tree come to rest, so facts are not read halfway through a change.
        tester.pumpAndSettle();
    }

    const tk::RenderBox& content() const
    {
        // Looks the box up on each call and dereferences it, so it needs an earlier show().
        return *tester.renderBox(tk::Finder::byKey(contentKey));
    }
    std::vector<ScreenNode> nodes() const { return collectScreenFacts(content()); }
    QuorlElementRef top() const
    {
        // Must choose the same child as show(), or tests would compare the rendered tree with
        // another element. Gives null when there are just macros.
        for (const QuorlElementRef& child : root->children())
            if (child->kind() != QuorlElementKind::Macros)
                return child;
        return nullptr;
    }
    // The facts are collected afresh, so two calls with a pump between them can differ.
    Value document() const { return encodeScreenFacts(nodes(), content()); }
    // The encoded node of the element named `name` (the first one).
    Value node(const QString& name) const
    {
        // The key "n" has two meanings: on the document it is the node list, on a node it is the
        // name. A node without a name is passed over by the isString check.
        const Value doc = document();
        for (const Value& entry : *field(doc, u"n"_qs).toList())
            if (field(entry, u"n"_qs).isString() && field(entry, u"n"_qs).toString() == name)
                return entry;
        return {};
    }
    QString flags(const QString& name) const
    {
        const Value f = field(node(name), u"f"_qs);
        return f.isString() ? f.toString() : QString();
    }

    tk::ViewTester tester;
    std::shared_ptr<GuestInspector> inspector = std::make_shared<GuestInspector>();
    tk::KeyPtr contentKey = tk::globalKey(u"content"_qs);
    std::shared_ptr<QuorlRootElement> root;
};

TEST_F(ScreenFactsTest, AScreenWithoutTagsHasNoNodes)
{
    // Undoes the constructor's work before rendering, so the page is drawn with no tags to
    // collect. The root size is still reported, as it comes from the content box.
    quorlUnscopedSurface().inspector.reset();
    show(u"Text 'plain'"_qs);
    EXPECT_TRUE(nodes().empty());
    const Value doc = document();
    EXPECT_EQ(pretty(field(doc, u"root"_qs)), pretty(Value::list({400, 300})));
    EXPECT_EQ(field(doc, u"n"_qs).toList()->size(), 0u);
    EXPECT_EQ(schemaProblems({doc}), QString());
}

TEST_F(ScreenFactsTest, APageOfTextsAnImageAndAListMatchesItsGolden)
{
    show(u"Container color:'#FFFFFFFF'\n"
         "  Column\n"
         "    Text 'Заголовок страницы'\n"
         "      #style fontSize:20 color:'#FF222222' fontWeight:bold\n"
         "    Text 'Серый текст на белом'\n"
         "      #style color:'#FF999999'\n"
         "    Image src:'missing.png' width:40 height:40\n"
         "    Container height:120\n"
         "      ListView\n"
         "        Text 'Первый'\n"
         "        Text 'Второй'\n"
         "        ElevatedButton onPressed:'save'\n"
         "          Text 'Сохранить'"_qs);
    // Exactly one issue is allowed, so a second problem while rendering this page fails here and
    // not as a puzzling golden difference.
    ASSERT_EQ(tester.takeIssues().size(), 1u) << "the missing image";
    const Value doc = document();
    // The golden pins the exact text. The schema check is still needed, because a rewritten golden
    // would accept a document that breaks the format.
    expectGolden(doc, u"page_with_list"_qs);
    EXPECT_EQ(schemaProblems({doc}), QString());
}

TEST_F(ScreenFactsTest, NestedTagsOwnTheirTextsKindsAndDepths)
{
    show(u"Column\n  Row\n    Text 'inner'\n  Text 'second'"_qs);
    // Tree order with depths: Column 0, Row 1, the inner Text 2, then the second Text back at 1.
    const std::vector<ScreenNode> list = nodes();
    ASSERT_GE(list.size(), 4u);
    EXPECT_EQ(list[0].name(), u"Column");
    EXPECT_EQ(list[0].depth, 0);
    EXPECT_EQ(list[1].name(), u"Row");
    EXPECT_EQ(list[1].depth, 1);
    EXPECT_EQ(list[2].depth, 2);
    EXPECT_EQ(list[3].depth, 1);
    EXPECT_EQ(list[0].kinds, u"F");
    EXPECT_EQ(list[1].kinds, u"F");
    EXPECT_FALSE(screenTextOf(*list[0].tag)) << "texts belong to the innermost tag";
    EXPECT_EQ(resolvedTextOf(*list[2].tag), u"inner"_qs);
    const Value doc = document();
    const ValueList& encoded = *field(doc, u"n"_qs).toList();
    // The parent is written when it is not simply the node before. Row follows Column and the
    // inner Text follows Row, so both leave "p" out; the second Text follows the inner one but
    // belongs to node 0.
    EXPECT_TRUE(field(encoded[1], u"p"_qs).isNull());
    EXPECT_TRUE(field(encoded[2], u"p"_qs).isNull());
    EXPECT_EQ(field(encoded[3], u"p"_qs), Value(0));
}

TEST_F(ScreenFactsTest, OpacityOffstageAndClipsAccumulateDownTheTree)
{
    show(u"Column\n"
         "  Opacity opacity:0.5\n"
         "    Opacity opacity:0.5\n"
         "      Text 'faint'\n"
         "  Offstage offstage:true\n"
         "    Text 'hidden'\n"
         "  Offstage offstage:false\n"
         "    Text 'shown'\n"
         "  SizedBox width:100 height:50\n"
         "    ClipRect\n"
         "      Padding\n"
         "        #padding only left:20\n"
         "        ClipRect\n"
         "          Text 'clipped'"_qs);
    // This finds the first Text, the faint one: 0.5 times 0.5 is 0.25, written as a whole
    // percentage, 25.
    const Value faint = node(u"Text"_qs);
    EXPECT_EQ(field(faint, u"op"_qs), Value(25));
    for (const ScreenNode& n : nodes()) {
        // A node may have no tag, so the check comes before the dereference; such a node gets no
        // text and matches none of the branches.
        const std::optional<QString> text = n.tag ? resolvedTextOf(*n.tag) : std::nullopt;
        if (text == u"faint") {
            EXPECT_DOUBLE_EQ(n.opacity, 0.25);
        }
        if (text == u"hidden") {
            EXPECT_TRUE(n.offstage);
        }
        if (text == u"shown") {
            EXPECT_FALSE(n.offstage);
        }
        if (text == u"clipped") {
            // The outer clip is 100 wide and the inner one starts 20 further in, so their
            // intersection runs from 20 to 100, a width of 80.
            ASSERT_TRUE(n.clip);
            EXPECT_DOUBLE_EQ(n.clip->left, 20);
            EXPECT_DOUBLE_EQ(n.clip->width(), 80);
        }
    }
    EXPECT_EQ(schemaProblems({document()}), QString());
}

TEST_F(ScreenFactsTest, AListWheelIsAViewportThatClipsItsItems)
{
    show(
        u"SizedBox height:120\n  CupertinoPicker itemExtent:30\n    Text 'one'\n    Text 'two'"_qs);
    const std::vector<ScreenNode> list = nodes();
    ASSERT_GE(list.size(), 3u);
    // Searched by name, so the test does not depend on how many nodes precede the picker.
    const auto picker = std::find_if(list.begin(), list.end(), [](const ScreenNode& n) {
        return n.name() == u"CupertinoPicker";
    });
    // Has to be fatal, since the iterator is dereferenced next.
    ASSERT_NE(picker, list.end());
    EXPECT_TRUE(picker->kinds.contains(u'V')) << picker->kinds.toStdString();
    // In tree order the last node is an item inside the wheel, so its clip comes from an ancestor.
    EXPECT_TRUE(list.back().clip) << "the wheel clips its items";
}

TEST_F(ScreenFactsTest, BackgroundsCompositeAndImagesOrGradientsLeaveThemUnknown)
{
    struct Case {
        const char* name;
        const char16_t* markup;
        const char16_t* background; // null: unknown
    };
    // For the second case, alpha 0x80 is 128 of 255, and black at that strength leaves 127 of
    // white's 255, hence 7F. In the third the gradient lies between the text and the white, so the
    // white below must not be reported as the background.
    const Case cases[] = {
        {"an opaque fill inside the tag", u"Container color:'#FF336699'\n  Text 'a'", u"#336699"},
        {"a translucent fill over an opaque ancestor",
         u"Container color:'#FFFFFFFF'\n  Container color:'#80000000'\n    Text 'a'", u"#7F7F7F"},
        {"a gradient covering the text",
         u"Container color:'#FFFFFFFF'\n  Container\n    #decoration\n      #gradient linear "
         u"colors:['#FF000000','#FFFFFFFF']\n    Text 'a'",
         nullptr},
        {"nothing opaque anywhere", u"Text 'a'", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(QString::fromUtf16(c.markup));
        const std::vector<ScreenNode> list = nodes();
        // The innermost tag, from which the background is looked for outwards.
        const ScreenNode& text = list.back();
        const ScreenPaint paint = effectivePaintOf(text, content());
        if (c.background) {
            ASSERT_TRUE(paint.background);
            EXPECT_EQ(screenFactsHex(*paint.background), QString::fromUtf16(c.background));
        } else {
            // Unknown is signalled twice, by an absent colour and by the flag, and the two have to
            // agree.
            EXPECT_FALSE(paint.background);
            EXPECT_TRUE(paint.backgroundUnknown);
        }
    }
}

TEST_F(ScreenFactsTest, UniformBordersAndRadiiAreReportedAndOthersAreNot)
{
    struct Case {
        const char* name;
        const char16_t* decoration;
        std::optional<double> width;
        std::optional<double> radius;
    };
    // One number can describe a border or a corner when the sides or corners agree. Otherwise
    // nothing is reported, in preference to picking one of the values.
    const Case cases[] = {
        {"uniform border and radius", u"      #border all width:2\n      #borderRadius circular 8",
         2.0, 8.0},
        {"one side wider",
         u"      #border fromLTRB\n        #left width:2\n        #top width:1\n"
         u"        #right width:1\n        #bottom width:1",
         std::nullopt, std::nullopt},
        {"corners differ",
         u"      #borderRadius only\n        #topLeft circular 8\n"
         u"        #topRight circular 4",
         std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fragment is appended below the decoration, so its lines must start with six spaces
        // to be read as the decoration's children.
        show(u"Container width:50 height:50\n    #decoration color:'#FFFFFFFF'\n"_qs +
             QString::fromUtf16(c.decoration));
        const ScreenPaint paint = effectivePaintOf(nodes().front(), content());
        EXPECT_EQ(paint.borderWidth, c.width);
        EXPECT_EQ(paint.borderRadius, c.radius);
    }
}

TEST_F(ScreenFactsTest, IconTextsHaveNoContrastAndStayOutOfOtherTexts)
{
    show(u"Container color:'#FFFFFFFF'\n  Row\n    Icon icon:'home'"_qs);
    const std::vector<ScreenNode> list = nodes();
    const ScreenNode& icon = list.back();
    ASSERT_TRUE(icon.tag);
    // An icon is drawn as a glyph, so it does yield a text; the iconic mark is what keeps it apart
    // from words.
    const std::optional<ScreenText> text = screenTextOf(*icon.tag);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->iconic);
    // No contrast is given, although the white container behind the icon would supply a
    // background.
    EXPECT_FALSE(effectivePaintOf(icon, content()).contrast);
    EXPECT_EQ(field(node(u"Icon"_qs), u"ic"_qs), Value(true));
    // The encoder writes "ic" and leaves "t" out, so the glyph's character does not appear as page
    // text.
    EXPECT_TRUE(field(node(u"Icon"_qs), u"t"_qs).isNull());
}

TEST_F(ScreenFactsTest, FlagsTellInteractiveAndLiteralElements)
{
    show(
        u"@count:1\nColumn\n  ElevatedButton onPressed:'go'\n    Text 'Go'\n  Text $count\n  Text 'on'"_qs);
    const Value doc = document();
    // The declaration of `count` is not a node. The positions are Column 0, button 1, its label 2,
    // the variable text 3 and the literal text 4.
    const ValueList& encoded = *field(doc, u"n"_qs).toList();
    ASSERT_GE(encoded.size(), 5u) << pretty(doc).toStdString();
    // In the flags, "a" marks the element with a press handler and "l" a text written out in the
    // markup.
    EXPECT_TRUE(field(encoded[1], u"f"_qs).toString().contains(u'a'));
    EXPECT_FALSE(field(encoded[3], u"f"_qs).toString().contains(u'l'))
        << "a variable is not literal";
    EXPECT_TRUE(field(encoded[4], u"f"_qs).toString().contains(u'l'));
    EXPECT_FALSE(field(encoded[4], u"f"_qs).toString().contains(u'a'));
    // Two entries: the path handed to the parser in show(), then a whole number.
    const ValueList& source = *field(encoded[4], u"s"_qs).toList();
    EXPECT_EQ(source[0], Value(u"pages/home.quorl"_qs));
    EXPECT_TRUE(source[1].isInt());
    EXPECT_EQ(schemaProblems({doc}), QString());
}

// ---- Encoding rules on hand-made nodes

ScreenNode made(int index, int depth,
                std::optional<tk::Rect> rect = tk::Rect::fromLTWH(0, 0, 10, 10))
{
    // Has no tag and no element. Index must match the place in the list, since the encoded parents
    // refer to nodes by number.
    ScreenNode node;
    node.index = index;
    node.depth = depth;
    node.rect = rect;
    return node;
}

TEST(ScreenFactsEncodingTest, WritesParentsRectanglesOpacityAndPaintedBoundsAsTheFormatSays)
{
    // Not laid out, so the root size in the expected document is [0,0].
    tk::RenderProxyBox root;
    std::vector<ScreenNode> list{made(0, 0), made(1, 1), made(2, 1), made(3, 2),
                                 made(4, 0, tk::Rect::fromLTWH(12.5, 3.2, 0.4, 30))};
    // Opacity 0.5 is written as 50; an opacity of 1 is left out, and 0 also brings the flag "h".
    // Node 3 lies below the invisible node 2 yet gets no "op": the encoder writes what the node
    // holds and does not multiply down the tree.
    list[1].opacity = 0.5;
    list[2].opacity = 0;
    // An offset of 0.2 vanishes in rounding, so the painted bounds equal the rectangle: the flag
    // "g" is set, but no "pr" is written.
    list[3].paintedBounds = tk::Rect::fromLTWH(0.2, 0, 10, 10);
    // Left 1, top 2, width 3 and height 4 are written as edges, [1,2,4,6].
    list[4].paintedBounds = tk::Rect::fromLTWH(1, 2, 3, 4);
    const Value doc = encodeScreenFacts(list, root);
    const ValueList& n = *field(doc, u"n"_qs).toList();
    // Zero "x" and "y" are left out. Node 4 is at depth 0 but not first, so its missing parent has
    // to be spelled out as -1. Its x of 12.5 rounds to 13, and its width of 0.4 rounds to 0, which
    // adds the flag "z".
    EXPECT_EQ(pretty(doc),
              pretty(*decodeJson(
                  uR"({"v":1,"root":[0,0],"n":[)"
                  uR"({"i":0,"w":10,"h":10,"f":"?"},)"
                  uR"({"i":1,"w":10,"h":10,"op":50,"f":"?"},)"
                  uR"({"i":2,"p":0,"w":10,"h":10,"op":0,"f":"h?"},)"
                  uR"({"i":3,"w":10,"h":10,"f":"g?"},)"
                  uR"({"i":4,"p":-1,"x":13,"y":3,"w":0,"h":30,"pr":[1,2,4,6],"f":"zg?"}]})")))
        << pretty(doc).toStdString();
    EXPECT_EQ(n.size(), 5u);
    EXPECT_EQ(schemaProblems({doc}), QString());
}

TEST(ScreenFactsEncodingTest, NumbersColoursAndContrastRound)
{
    // Halves move away from zero in both directions, and a value that is not a number becomes 0,
    // so it cannot reach the JSON.
    EXPECT_EQ(roundHalfAway(2.5), 3);
    EXPECT_EQ(roundHalfAway(-2.5), -3);
    EXPECT_EQ(roundHalfAway(std::nan("")), 0);
    EXPECT_EQ(oneDecimal(4.49), 4.5);
    EXPECT_EQ(oneDecimal(1.25), 1.3);
    // An opaque colour is written without alpha; otherwise alpha comes first, as in #80FF0000.
    EXPECT_EQ(screenFactsHex(FactColor::from(tk::Color(0xFFFF0000))), u"#FF0000");
    EXPECT_EQ(screenFactsHex({0.5, 1, 0, 0}), u"#80FF0000");
    const FactColor black = FactColor::from(tk::Color(0xFF000000));
    const FactColor white = FactColor::from(tk::Color(0xFFFFFFFF));
    const FactColor grey = FactColor::from(tk::Color(0xFF777777));
    // Black on white is (1 + 0.05) / (0 + 0.05) = 21. The darker colour comes first here and
    // second below, so the order of the arguments does not matter.
    EXPECT_NEAR(contrastRatio(black, white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(white, grey), 4.48, 0.005);
    // Half of 255 is 127.5, which rounds up to 128, hex 80. The translucent fill in the background
    // test has alpha 128/255, slightly more than half, and therefore ends at 7F.
    EXPECT_EQ(screenFactsHex(blendOver({0.5, 0, 0, 0}, white)), u"#808080");
}

TEST(ScreenFactsSchemaTest, RefusesDocumentsThatBreakTheFormat)
{
    struct Case {
        const char* name;
        const char16_t* json;
    };
    // Each document breaks a single rule and is otherwise well formed, so a refusal points at that
    // rule.
    const Case bad[] = {
        {"another version", uR"({"v":2,"root":[0,0],"n":[]})"},
        {"a contrast that passes", uR"({"v":1,"root":[0,0],"n":[{"i":0,"cr":4.6}]})"},
        {"a lower-case colour", uR"({"v":1,"root":[0,0],"n":[{"i":0,"bg":"#ffffff"}]})"},
        {"a style without text", uR"({"v":1,"root":[0,0],"n":[{"i":0,"ts":[null,null,null]}]})"},
        {"an unknown key", uR"({"v":1,"root":[0,0],"n":[{"i":0,"q":1}]})"},
        {"a flag out of order", uR"({"v":1,"root":[0,0],"n":[{"i":0,"f":"?z"}]})"},
        {"x written as zero", uR"({"v":1,"root":[0,0],"n":[{"i":0,"x":0}]})"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(schemaProblems({*decodeJson(QString::fromUtf16(c.json))}), QString());
    }
    // The format has a second shape, an object with just an error text, and the schema must accept
    // it.
    EXPECT_EQ(schemaProblems({*decodeJson(u"{\"error\":\"nothing rendered\"}")}), QString());
}

// ---- A scene's component tree

class FakeComponent final : public SceneComponentNode {
public:
    // Set by the test instead of computed by a layout.
    tk::Size size() const override { return ownSize; }
    int childCount() const override { return static_cast<int>(children.size()); }
    // Index must be below childCount(); there is no bounds check.
    const SceneComponentNode& childAt(int index) const override { return *children[index]; }
    // Runs parallel to `children`; add() appends to both, which keeps the indexes in step.
    std::optional<tk::Offset> childOffset(int index) const override { return offsets[index]; }
    std::shared_ptr<QuorlElement> element() const override { return markup; }
    bool isBridge() const override { return false; }
    bool isPainting() const override { return painting; }
    Effect effect() const override { return kind; }
    bool isDeadLayer() const override { return dead; }
    bool layersChildren() const override { return layers; }
    std::optional<tk::Rect> paintedBounds(tk::Offset offset, tk::Size size) const override
    {
        // A component that does not paint has no bounds at all, which differs from an empty
        // rectangle. One that paints fills the place it is given.
        if (!painting)
            return std::nullopt;
        return tk::Rect::fromOffsetAndSize(offset, size);
    }
    std::optional<int> shownFrame() const override { return frame; }
    std::optional<tk::Matrix4> childTransform(tk::Offset, tk::Size) const override
    {
        // Ignores offset and size, so the matrix a test sets is used as it stands, in the
        // coordinates of the scene.
        return transform;
    }

    // Shares ownership of the child and returns the parent, so that calls can be chained.
    FakeComponent& add(std::shared_ptr<FakeComponent> child, tk::Offset offset = {})
    {
        children.push_back(std::move(child));
        offsets.push_back(offset);
        return *this;
    }

    // Also the size of the dot and the moved component below, where the expected rectangles get
    // their 10 by 10.
    tk::Size ownSize{10, 10};
    std::vector<std::shared_ptr<FakeComponent>> children;
    std::vector<std::optional<tk::Offset>> offsets;
    std::shared_ptr<QuorlElement> markup;
    bool painting = false;
    Effect kind = Effect::none;
    bool dead = false;
    bool layers = false;
    std::optional<int> frame;
    std::optional<tk::Matrix4> transform;
};

class FakeSceneBox final : public tk::RenderProxyBox, public SceneTreeSource {
public:
    // Null until a test assigns a tree; the box keeps the tree alive for as long as facts refer to
    // it.
    const SceneComponentNode* resolvedRoot() const override { return tree.get(); }
    // A fixed time, which the test expects back as "at" in the document.
    double sceneSeconds() const override { return 1.5; }
    QString typeName() const override { return QStringLiteral("FakeSceneBox"); }
    std::shared_ptr<FakeComponent> tree;
};

TEST_F(ScreenFactsTest, SceneComponentsBecomeNodesWithTimeTransformsAndLayers)
{
    // This page is rendered just to obtain real elements to attach to the fake components; its own
    // nodes are not examined.
    show(u"Column\n  Text 'scene'\n  Text 'layer'\n  Text 'dot'\n  Text 'moved'"_qs);
    const std::vector<QuorlElementRef> named = top()->childElements();

    auto scene = std::make_shared<FakeComponent>();
    scene->markup = named[0];
    scene->layers = true;
    scene->ownSize = {200, 100};
    // Left without an element on purpose: it must pass its children through without becoming a
    // node or adding depth.
    auto unnamed = std::make_shared<FakeComponent>();
    auto layer = std::make_shared<FakeComponent>();
    layer->markup = named[1];
    layer->dead = true;
    auto dot = std::make_shared<FakeComponent>();
    dot->markup = named[2];
    dot->painting = true;
    dot->frame = 3;
    layer->add(dot, {5, 5});
    unnamed->add(layer, {10, 0});
    // Also has no element, so of this branch only the moved child becomes a node.
    auto shift = std::make_shared<FakeComponent>();
    shift->kind = SceneComponentNode::Effect::transform;
    tk::Matrix4 scale;
    scale.scale(2, 2);
    shift->transform = scale;
    auto moved = std::make_shared<FakeComponent>();
    moved->markup = named[3];
    moved->painting = true;
    shift->add(moved, {4, 4});
    // The scene holds the unnamed component at (0, 0), with the layer at (10, 0) and the dot at
    // (5, 5) inside, and the shift at (0, 50) with the moved child at (4, 4) inside.
    scene->add(unnamed).add(shift, {0, 50});

    FakeSceneBox box;
    box.tree = scene;
    // The fake box is not in the render tree; walk its component tree through a root of its own.
    tk::RenderProxyBox holder;
    holder.setChild(&box);
    // Layout has to come before collecting, as the facts read box sizes; the constraints equal the
    // scene's own size.
    holder.layout(tk::BoxConstraints::tight({200, 100}));
    const std::vector<ScreenNode> facts = collectScreenFacts(holder);
    // Scene, layer, dot and moved: the two components without an element are absent.
    ASSERT_EQ(facts.size(), 4u);
    EXPECT_EQ(facts[0].kinds, u"S");
    EXPECT_EQ(facts[0].depth, 0);
    EXPECT_EQ(facts[1].depth, 1) << "an element-less component adds no depth";
    EXPECT_TRUE(facts[1].outOfTime);
    // A dead layer counts as invisible, so its opacity is reported as 0.
    EXPECT_EQ(facts[1].opacity, 0);
    EXPECT_TRUE(facts[2].outOfTime) << "time runs out for everything below a dead layer";
    // The offsets add up through the unnamed component too: 0 + 10 + 5 across and 0 + 0 + 5 down.
    EXPECT_EQ(facts[2].rect, tk::Rect::fromLTWH(15, 5, 10, 10));
    EXPECT_EQ(facts[2].shownFrame, 3);
    // The dot paints and so is visual; the layer paints nothing itself and is not.
    EXPECT_FALSE(facts[2].nonVisual);
    EXPECT_TRUE(facts[1].nonVisual);
    // Offsets are added first and the matrix applied after: (0 + 4, 50 + 4) is (4, 54), doubled to
    // (8, 108), and the size goes from 10 to 20. Scaling before adding the shift's offset would
    // give a top of 58.
    EXPECT_EQ(facts[3].rect, tk::Rect::fromLTWH(8, 108, 20, 20)) << "mapped through the transform";
    EXPECT_EQ(facts[3].paintedBounds, facts[3].rect);

    const Value doc = encodeScreenFacts(facts, holder);
    EXPECT_EQ(field(doc, u"at"_qs), Value(1.5));
    EXPECT_EQ(schemaProblems({doc}), QString());
    // The box is a local that the holder merely points to, so it is detached while both still
    // exist.
    holder.setChild(nullptr);
}

// A scene drawn by the motion components: its components are nodes of their own, read from the
// box's laid-out tree.
TEST_F(ScreenFactsTest, AShownScenesComponentsAreNodesAtTheScenesTime)
{
    show(u"*Scene duration:4s autoplay:false\n"
         "  *Layer in:0 out:1\n"
         "    *Rect x:0 y:0 w:0.5 h:0.5 color:#ff0000\n"
         "  *Layer in:2\n"
         "    *Circle r:0.1 color:#00ff00\n"
         "  *Transform scale:2\n"
         "    *Rect x:0.1 y:0.1 w:0.1 h:0.1 color:#0000ff"_qs);
    // Renders the list as one line such as "*Layer@1 out", so a failure shows names, depths, tags
    // and timing together.
    const auto named = [](const std::vector<ScreenNode>& list) {
        QStringList names;
        for (const ScreenNode& n : list)
            names << n.name() + u'@' + QString::number(n.depth) +
                         (n.tag ? u" tag"_qs : QString()) + (n.outOfTime ? u" out"_qs : QString());
        return names.join(u", ");
    };
    // With autoplay off the scene stands at 0 seconds: the first layer's window is open and the
    // second's, from 2, has not begun.
    std::vector<ScreenNode> list = nodes();
    // The scene's box is no tagged view: its tree gives every node.
    ASSERT_EQ(named(list), u"*Scene@0, *Layer@1, *Rect@2, *Layer@1 out, *Circle@2 out, "
                           u"*Transform@1, *Rect@2"_qs);
    const ScreenNode& scene = list[0];
    EXPECT_EQ(scene.rect, tk::Rect::fromLTWH(0, 0, 400, 300));
    EXPECT_EQ(scene.kinds, u"S");
    EXPECT_TRUE(scene.nonVisual);
    EXPECT_FALSE(list[2].nonVisual);
    // Sizes are fractions of the scene: half of 400 by half of 300.
    EXPECT_EQ(list[2].paintedBounds, tk::Rect::fromLTWH(0, 0, 200, 150));
    EXPECT_EQ(list[3].opacity, 0);
    EXPECT_EQ(list[4].opacity, 0) << "everything below a layer out of its window";
    EXPECT_FALSE(list[5].nonVisual) << "an effect";
    // An effect moves its children; its own rectangle remains the full scene.
    EXPECT_EQ(list[5].rect, tk::Rect::fromLTWH(0, 0, 400, 300)) << "the effect itself unmoved";
    // Twice the size about the middle (200, 150): 40..80 × 30..60 becomes -120..-40 × -90..-30.
    ASSERT_TRUE(list[6].paintedBounds);
    // Scaling about the middle gives 200 + 2 × (40 − 200) = −120, and the other edges follow the
    // same way. The result may lie outside the scene and is not cut to it.
    EXPECT_NEAR(list[6].paintedBounds->left, -120, 1e-9);
    EXPECT_NEAR(list[6].paintedBounds->top, -90, 1e-9);
    EXPECT_NEAR(list[6].paintedBounds->right, -40, 1e-9);
    EXPECT_NEAR(list[6].paintedBounds->bottom, -30, 1e-9);
    for (const ScreenNode& n : list)
        EXPECT_TRUE(n.element) << qPrintable(n.name());

    // At 2.5 s the first layer's window has passed and the second's has begun.
    ASSERT_EQ(seekScenes(const_cast<tk::RenderBox&>(content()), 2.5), 1);
    // The seek has to be followed by a frame before the components show the new time.
    tester.pump();
    // Assigning replaces the old nodes, so references taken from the list above, such as `scene`,
    // must not be used from here on.
    list = nodes();
    EXPECT_EQ(named(list), u"*Scene@0, *Layer@1 out, *Rect@2 out, *Layer@1, *Circle@2, "
                           u"*Transform@1, *Rect@2"_qs);
    // The point (30, 30) lies only in the first rectangle, now out of time: nothing is picked.
    tk::RenderBox& box = const_cast<tk::RenderBox&>(content());
    // The point lies in the first rectangle's 200 by 150 area, so its place alone would pick it;
    // being out of time rules it out.
    EXPECT_TRUE(pickAt(list, box, tk::Offset{30, 30}).empty());
    // The circle around the middle is, with its layer and the scene to drill out to; the scene's
    // box is hit where it draws, though no tagged view holds it.
    const std::vector<int> picked = pickAt(list, box, tk::Offset{200, 150});
    // Circle, its layer, then the scene. The scene is non-visual and so not a target in its own
    // right, but it still appears as an enclosing node.
    EXPECT_EQ(picked, (std::vector<int>{4, 3, 0}));

    const Value doc = document();
    // Follows the seek, so the time is read from the scene and is not the time of the first frame.
    EXPECT_EQ(field(doc, u"at"_qs), Value(2.5));
    EXPECT_EQ(schemaProblems({doc}), QString());
}

// A preview fitted to its panel scales the scene's box: its components are where they show.
TEST_F(ScreenFactsTest, AScaledScenesComponentsAreMappedThroughTheScale)
{
    // show() cannot be used here, because the scaling has to sit between the keyed boundary and
    // the document.
    root = QuorlElementParser::fromString(
        u"*Scene duration:4s autoplay:false\n"
        "  *Circle r:0.1 color:#00ff00"_qs,
        {.sourcePath = u"pages/home.quorl"_qs});
    const QuorlElementRef scene = top();
    tk::Matrix4 half;
    half.scale(0.5, 0.5);
    // The transform is inside the boundary, so it counts towards the node rectangles; around the
    // boundary it would not show in coordinates relative to the content.
    tester.pumpView(
        tk::make<tk::RepaintBoundary>(
            {.key = contentKey,
             .child = tk::make<tk::Transform>(
                 {.transform = half,
                  .child = tk::make<tk::Builder>({.builder = [scene](tk::BuildContext&) {
                      return buildWidgetFromQuorlElement(scene);
                  }})})}),
        tk::Size{400, 300});
    tester.pumpAndSettle();
    const std::vector<ScreenNode> list = nodes();
    ASSERT_EQ(list.size(), 2u);
    // The full 400 by 300 scene at half size, anchored at the top left.
    EXPECT_EQ(list[0].rect, tk::Rect::fromLTWH(0, 0, 200, 150));
    // Radius 30 about (200, 150) in the box: 15 about (100, 75) on the screen.
    EXPECT_EQ(list[1].paintedBounds, tk::Rect::fromLTRB(85, 60, 115, 90));
    // The point is given as seen on the screen, after scaling, where the circle's centre has moved
    // to (100, 75).
    const std::vector<int> picked =
        pickAt(list, const_cast<tk::RenderBox&>(content()), tk::Offset{100, 75});
    // The circle first and the scene around it second, so hit testing and the collected rectangles
    // agree on the scale.
    EXPECT_EQ(picked, (std::vector<int>{1, 0}));
}

} // namespace
} // namespace quorl
