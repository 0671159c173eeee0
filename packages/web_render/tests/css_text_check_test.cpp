/*
 * Checks that a style value from markup cannot end its CSS declaration and bring in rules or HTML
 * of its own. This is tested on the text check alone, on whole compiles of the registered
 * builders, and on a hand-made node tree given to the final clean-up. The compile test works in
 * two passes: plain var() probes find the keys whose text reaches the output, and those keys are
 * then tried again with a hostile ending. The endings share the marker QUORLX, so a search for it
 * shows a leak.
 */
#include "web_render/css_text_check.h"

#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "web_render/compile.h"
#include "web_render/web_ambient.h"
#include "web_render/web_register.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace quorl::testing {
namespace {

TEST(CssTextCheckTest, RefusesTextsThatLeaveTheirDeclaration)
{
    // An accepted text comes back unchanged, so commas, quotes, brackets and percent signs must
    // pass. The null string passes as well and is not confused with a refusal.
    for (const QString& safe : {u"red"_qs, u"var(--a, #fff)"_qs, u"calc(100% - 2px)"_qs,
                                u"'Inter', sans-serif"_qs, u"1.2em"_qs, QString()})
        EXPECT_EQ(checkedCssText(safe), safe) << safe.toStdString();
    // A refusal is nullopt, not an empty text. It covers the characters that end a declaration or
    // block, a closing tag, and control characters, including the line break and U+007F.
    for (const QString& unsafe : {u"red;x:1"_qs, u"1px}body{"_qs, u"a{"_qs, u"</style>"_qs,
                                  u"red\nx"_qs, u"red\u0001"_qs, u"red\u007f"_qs})
        EXPECT_EQ(checkedCssText(unsafe), std::nullopt) << unsafe.toStdString();
}

// A style parameter: plain ("color:") or inside an object parameter ("#style fontSize:").
struct StyleKey {
    // Null for a key written on the builder's own line; otherwise the name of the nested # block
    // that holds it.
    const char16_t* object;
    const char16_t* name;
};

// The style parameters the builders read, plain and inside the objects that carry style values.
const StyleKey kStyleKeys[] = {
    {nullptr, u"color"},
    {nullptr, u"backgroundColor"},
    {nullptr, u"foregroundColor"},
    {nullptr, u"shadowColor"},
    {nullptr, u"hoverColor"},
    {nullptr, u"splashColor"},
    {nullptr, u"focusColor"},
    {nullptr, u"highlightColor"},
    {nullptr, u"iconColor"},
    {nullptr, u"textColor"},
    {nullptr, u"linkColor"},
    {nullptr, u"borderColor"},
    {nullptr, u"width"},
    {nullptr, u"height"},
    {nullptr, u"dimension"},
    {nullptr, u"spacing"},
    {nullptr, u"runSpacing"},
    {nullptr, u"mainAxisSpacing"},
    {nullptr, u"crossAxisSpacing"},
    {nullptr, u"gap"},
    {nullptr, u"fontFamily"},
    {nullptr, u"fontWeight"},
    {nullptr, u"fontSize"},
    {nullptr, u"minWidth"},
    {nullptr, u"maxWidth"},
    {nullptr, u"minHeight"},
    {nullptr, u"maxHeight"},
    {nullptr, u"top"},
    {nullptr, u"left"},
    {nullptr, u"right"},
    {nullptr, u"bottom"},
    {nullptr, u"start"},
    {nullptr, u"end"},
    {nullptr, u"size"},
    {nullptr, u"cursor"},
    {nullptr, u"radius"},
    {nullptr, u"borderRadius"},
    {nullptr, u"letterSpacing"},
    {nullptr, u"lineHeight"},
    {nullptr, u"textAlign"},
    {nullptr, u"itemExtent"},
    {nullptr, u"thickness"},
    {nullptr, u"indent"},
    {nullptr, u"strokeWidth"},
    {u"style", u"fontSize"},
    {u"style", u"color"},
    {u"style", u"fontFamily"},
    {u"style", u"fontWeight"},
    {u"style", u"backgroundColor"},
    {u"style", u"letterSpacing"},
    {u"textStyle", u"fontSize"},
    {u"textStyle", u"color"},
    {u"textStyle", u"fontFamily"},
    {u"decoration", u"color"},
    {u"border", u"color"},
    {u"constraints", u"minWidth"},
    {u"constraints", u"maxWidth"},
    {u"constraints", u"minHeight"},
    {u"constraints", u"maxHeight"},
    {u"padding", u"all"},
    {u"padding", u"left"},
    {u"margin", u"all"},
};

// What an author might write to break out of a declaration, after a text the builders pass on.
const char16_t* const kHostile[] = {
    u";outline:QUORLX",
    u"}body{outline:QUORLX",
    u"</style><i>QUORLX</i>",
    u"{QUORLX",
};

// One compiler, made in the constructor, serves every compile of a test.
class HostileStyleValuesTest : public WebTest {
protected:
    HostileStyleValuesTest()
    {
        WebCompilerOptions options;
        options.ambient = QuorlWebAmbient::build(inputsWithPrimaryColour()).value();
        m_compiler = std::make_unique<WebCompiler>(std::move(options));
    }

    // The markup of one builder with the given style keys (by index) set to their values.
    static QString markupFor(const QString& builder, const std::map<std::size_t, QString>& values)
    {
        QString line = builder;
        // Object keys are gathered first, so several keys of one object share a single # line. For
        // Text with color red and style fontSize 2, the result is the line Text color:'red', then
        // #style fontSize:'2', then the child.
        std::map<QString, QString> objects;
        for (const auto& [index, value] : values) {
            const StyleKey& styleKey = kStyleKeys[index];
            // The value is put between single quotes without escaping, so it must not contain one
            // itself; the probes and hostile texts do not.
            const QString entry =
                u' ' + QString::fromUtf16(styleKey.name) + QStringLiteral(":'") + value + u'\'';
            if (styleKey.object)
                objects[QString::fromUtf16(styleKey.object)] += entry;
            else
                line += entry;
        }
        for (const auto& [object, entries] : objects)
            line += QStringLiteral("\n  #") + object + entries;
        // A child is added so that a builder that draws around its content has something to draw
        // around.
        return line + QStringLiteral("\n  AnimatedOpacity opacity:1");
    }

    RenderPlan compile(const QString& markup)
    {
        m_root = QuorlElementParser::fromString(markup);
        Result<RenderPlan> plan = m_compiler->compilePlanRoot(m_root);
        // The markup is printed on failure, and the loop goes on with a default plan.
        EXPECT_TRUE(plan.has_value()) << markup.toStdString();
        return plan ? std::move(*plan) : RenderPlan();
    }

    // Gives each key its own text: 1 becomes var(--qp1x) and 12 becomes var(--qp12x). Neither
    // contains the other, so finding one in the output names exactly one key.
    static QString probe(std::size_t index)
    {
        return QStringLiteral("var(--qp") + QString::number(index) + QStringLiteral("x)");
    }

    std::unique_ptr<WebCompiler> m_compiler;
};

// Every builder is given every style key; the keys whose text reaches the page's CSS (a "var()"
// text passes every writer that takes text) are given each hostile text after it. Nothing of the
// hostile part may reach the page, and each refusal is a warning.
TEST_F(HostileStyleValuesTest, NoStyleKeyOfAnyBuilderCarriesTextOutOfItsDeclaration)
{
    // The names come from the default register, so a builder added there is covered without a
    // change here.
    const WebRegister builders = WebRegister::defaults();
    int written = 0;
    for (const QString& builder : builders.names()) {
        std::map<std::size_t, QString> probes;
        for (std::size_t index = 0; index < std::size(kStyleKeys); ++index)
            probes[index] = probe(index);
        // All keys are set at once, so one compile per builder is enough to find the ones it
        // writes.
        const RenderPlan probed = compile(markupFor(builder, probes));
        for (std::size_t index = 0; index < std::size(kStyleKeys); ++index) {
            // A probe found in neither the HTML nor the CSS means that this builder did not print
            // the key, so a hostile text in it would test nothing.
            if (!(probed.html.contains(probe(index)) || probed.css.contains(probe(index))))
                continue;
            // Counts pairs of builder and key, so a key written by three builders adds three.
            ++written;
            for (const char16_t* hostile : kHostile) {
                // The probe in front has already reached the output, so a refusal now is due to
                // the ending that follows it.
                const QString value = probe(index) + QString::fromUtf16(hostile);
                // Just this key is set, so a leak or a warning can be traced to it.
                const QString markup = markupFor(builder, {{index, value}});
                SCOPED_TRACE(markup.toStdString());
                const RenderPlan plan = compile(markup);
                EXPECT_FALSE(plan.html.contains(u"QUORLX")) << plan.html.toStdString();
                EXPECT_FALSE(plan.css.contains(u"QUORLX")) << plan.css.toStdString();
                bool warned = false;
                for (const CompileWarning& warning : plan.warnings) {
                    // The warning has to quote the marker; an unrelated warning about the same
                    // builder does not count.
                    warned = warned || (warning.code == u"web_unsupported_value" &&
                                        warning.message.contains(u"QUORLX"));
                }
                EXPECT_TRUE(warned);
            }
        }
    }
    // The probe must find the writers, or the test checks nothing.
    EXPECT_GE(written, 15);
}

// A declaration that a writer set without the check is still refused before the page is written.
TEST_F(HostileStyleValuesTest, TheCompilerDropsUncheckedDeclarations)
{
    const RenderPlan plan =
        compile(u"Markdown '# Title'\n  #style fontSize:'1em} body { display:none'"_qs);
    EXPECT_FALSE(plan.css.contains(u"display:none"));
    EXPECT_FALSE(plan.html.contains(u"display:none"));
    ASSERT_FALSE(plan.warnings.empty());
    EXPECT_EQ(plan.warnings.front().code, u"web_unsupported_value"_qs);
    // The warning names the builder and quotes the whole value, so the author can find it in the
    // markup.
    EXPECT_TRUE(plan.warnings.front().message.startsWith(u"Markdown: «1em} body { display:none»"))
        << plan.warnings.front().message.toStdString();

    WebNodeArena nodes;
    WebNode* node = nodes.make(u"div"_qs);
    node->styles.set(u"color"_qs, u"red"_qs);
    // Four bad values follow in four different places: a style, a media style, a data attribute
    // and the style of a child. The colour above them is the one that must survive.
    node->styles.set(u"font-size"_qs, u"1em}body{display:none"_qs);
    node->mediaStyles.at(u"(max-width: 600px)"_qs).set(u"gap"_qs, u"1px;x:y"_qs);
    node->attributes.set(u"data-hover-bg"_qs, u"red;x:y"_qs);
    WebNode* child = nodes.make(u"span"_qs);
    child->styles.set(u"top"_qs, u"0</style>"_qs);
    node->children.push_back(child);
    // Kept across both calls below, since it is what lets the second call skip nodes.
    QSet<const WebNode*> checked;
    QStringList refused;
    dropUnsafeDeclarations(*node, checked, [&](const QString& text) { refused.append(text); });
    // The dump shows that the child was visited as well and that both nodes stay in the tree; the
    // refused declarations are gone, not the elements.
    EXPECT_EQ(dumpWebTree(*node), u"div {color: red}\n  span\n"_qs);
    // The media query keeps its entry and loses just the declaration inside it.
    EXPECT_TRUE(node->mediaStyles.find(u"(max-width: 600px)")->empty());
    EXPECT_EQ(refused.size(), 4);
    // A node checked once is passed over.
    child->styles.set(u"top"_qs, u"0;x"_qs);
    // The child now holds a new bad value, yet the count stays at 4. Styles must therefore be
    // final before a node is checked, because later changes are not looked at with the same set.
    dropUnsafeDeclarations(*node, checked, [&](const QString& text) { refused.append(text); });
    EXPECT_EQ(refused.size(), 4);
}

} // namespace
} // namespace quorl::testing
