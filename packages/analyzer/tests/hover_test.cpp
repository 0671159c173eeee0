/*
 * Checks what the hover resolver answers for a pointer position in a markup text. A source marks
 * the pointer with `^`; the fixture's hover() takes the mark out, parses the remaining text and
 * asks a new resolver at that offset. The answer names the thing under the pointer and carries a
 * macro or variable account, documentation or the parameter hit, depending on what stands there.
 * The last tests cover an empty catalogue, offsets outside the text and very long values.
 */
#include "analyzer/hover/quorl_hover_resolver.h"
#include "analyzer/project_catalogues.h"
#include "analyzer_test_support.h"
#include "base/value.h"
#include "language_test_support.h"
#include "vocabulary/builder_registry.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl::testing {
namespace {

class HoverTest : public AnalyzerTest {
protected:
    std::optional<HoverInfo>
    hover(const QString& source,
          std::shared_ptr<const QuorlThemeCatalog> catalog = languageThemeCatalog()) const
    {
        // The mark is removed before parsing, and both the parser and the resolver get the cleaned
        // text, so the offset fits both.
        const MarkedSource at = marked(source);
        // The resolver takes a function that supplies the catalogue, not the catalogue itself. The
        // lambda captures the shared pointer by value, which keeps the catalogue alive as long as
        // the resolver can ask for it.
        const QuorlHoverResolver resolver(m_registry, [catalog] { return catalog; });
        return resolver.resolve(parsed(at.text), at.text, at.offset);
    }

    std::shared_ptr<const BuilderRegistry> m_registry = languageVocabulary();
};

TEST_F(HoverTest, TitlesAndAccountsByWhatStandsThere)
{
    // The rows also fix which answer wins. A theme token on a `$Card` line answers as the token,
    // not as the macro. A variable is looked up from the parent, so `count:3` on Column is found,
    // while the same parameter on the line of `$count` itself is not. Macro lines are reported
    // from 1.
    struct Case {
        const char* name;
        QString source;
        QString element;
        std::optional<QString> info;
    };
    const QString theme = u"#6750A4  \u00b7  source: project\nOverride in data/theme/<mode>.json "
                          u"(wins), or change the Brand Kit."_s;
    const Case cases[] = {
        {"a theme token, the key reaching past the pointer", u"Text color:$theme.col^ors.primary"_s,
         u"$theme.colors.primary"_s, theme},
        {"a token inside a macro line", u"$Card color:$the^me.colors.primary"_s,
         u"$theme.colors.primary"_s, theme},
        {"a section", u"Text color:$theme.^colors"_s, u"$theme.colors"_s, u"(section)"_s},
        {"a key ending in a dot", u"Text color:$theme.colors.^"_s, u"$theme.colors."_s,
         u"not in the theme catalog"_s},
        {"a string key", u"Text $strings.ti^tle"_s, u"$strings.title"_s, u"string key"_s},
        {"a missing string key", u"Text $strings.no^pe"_s, u"$strings.nope"_s,
         u"not in the strings catalog"_s},
        {"a macro defined on line 0 reports line 1",
         u"@Card title:\"\" count:0\n  Text \"a\"\nColumn\n  $Ca^rd"_s, u"$Card"_s,
         u"Macro usage: $Card \u2192 defined at line 1\nParameters: title, count"_s},
        {"a macro without definition", u"Column\n  $Mi^ssing"_s, u"$Missing"_s,
         u"Macro usage: $Missing (definition not found)"_s},
        {"a macro definition", u"@Ca^rd title:\"\" count:0\n  Text \"a\""_s, u"@Card"_s,
         u"Macro definition: @Card\nParameters: title, count"_s},
        {"a variable from the parent", u"Column count:3\n  $cou^nt"_s, u"$count"_s,
         u"Variable: count = 3"_s},
        {"a variable set only on the element itself", u"Column\n  $cou^nt count:3"_s, u"$count"_s,
         u"Variable: count (not found in scope)"_s},
        {"a list value in its text form", u"Column items:[1, 2]\n  $ite^ms"_s, u"$items"_s,
         u"Variable: items = [1, 2]"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<HoverInfo> info = hover(c.source);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->element, c.element);
        // An answer fills one of two fields depending on its kind. The row compares whichever is
        // set, the macro account first.
        EXPECT_EQ(info->macroInfo ? info->macroInfo : info->variableInfo, c.info);
    }
}

TEST_F(HoverTest, ElementsAnswerWithDocumentationAndTheParameterUnderTheName)
{
    const std::optional<HoverInfo> column = hover(u"Col^umn spacing:4"_s);
    ASSERT_TRUE(column);
    // Both sides are cut to 120 characters, which ends inside the name of the first parameter. The
    // test thus fixes the order of the keys and the documentation without listing each parameter
    // of Column.
    EXPECT_EQ(
        compactJson(column->toJson()).left(120),
        uR"j({"element":"Column","content":[{"type":"doc","text":"Lays its children out in a vertical run."}],"params":[{"name":"spacing",)j"_s
            .left(120));
    EXPECT_FALSE(column->hoveredParam);

    // The hit area of a parameter runs from its name up to and including the position right after
    // the colon. One blank further, at the value, no parameter is reported.
    for (const QString& source :
         {u"Column spa^cing: 4"_s, u"Column spacing^: 4"_s, u"Column spacing:^ 4"_s}) {
        const std::optional<HoverInfo> info = hover(source);
        ASSERT_TRUE(info && info->hoveredParam) << source.toStdString();
        EXPECT_EQ(info->hoveredParam->name, u"spacing"_s);
    }
    const std::optional<HoverInfo> value = hover(u"Column spacing: ^4"_s);
    ASSERT_TRUE(value);
    EXPECT_FALSE(value->hoveredParam) << "the value is not the parameter";

    // An unknown element still answers, with its name, an empty parameter list and no `content`
    // key at all. The range ends at column 7, just past the last letter.
    const std::optional<HoverInfo> unknown = hover(u"Colu^mnn"_s);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(
        compactJson(unknown->toJson()),
        uR"j({"element":"Columnn","params":[],"range":{"start":{"line":0,"column":0},"end":{"line":0,"column":7}}})j"_s);

    // Import lines and `Chain` give no hover, even with the pointer in the middle of the word.
    for (const QString& source : {u"im^port \"a.quorl\""_s, u"Cha^in\n  Text \"a\""_s})
        EXPECT_FALSE(hover(source)) << source.toStdString();

    // A `#` line is a parameter of the element above written as a block, so the answer describes
    // the parameter's type and fields and names it as the one hovered.
    const std::optional<HoverInfo> object = hover(u"Text \"a\"\n  #st^yle fontSize:3"_s);
    ASSERT_TRUE(object);
    ASSERT_EQ(object->content.size(), 1u);
    EXPECT_EQ(object->content[0].text,
              u"Nested parameter: style (TextStyle?)\nFields: fontSize, fontWeight"_s);
    EXPECT_EQ(object->hoveredParam->name, u"style"_s);
}

// With no catalogue entries at all, the token is not called missing, as an unknown key in a filled
// catalogue would be. The resolver falls through to the element on that line.
TEST_F(HoverTest, AnEmptyCatalogueLetsTheElementAnswer)
{
    const std::optional<HoverInfo> info =
        hover(u"Text color:$theme.col^ors.primary"_s, QuorlThemeCatalog::empty());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->element, u"Text"_s);
}

TEST_F(HoverTest, BadInputGivesNoneOrAnAnswer)
{
    const QuorlHoverResolver resolver(m_registry, nullptr);
    const QString text = u"Text \"\U0001F600\"\r\n  $x"_s;
    const AnalysisResult result = parsed(text);
    // The offsets lie before the text, at its ends and beyond it, and 7 falls between the two
    // halves of the emoji's surrogate pair. The answers are ignored; the calls just have to
    // return.
    for (int offset : {-1, 0, 7, int(text.size()), int(text.size()) + 3})
        (void)resolver.resolve(result, text, offset);
    EXPECT_FALSE(resolver.resolve(parsed(QString()), QString(), 0));
    // With no known builders, the name is still taken from the parsed text.
    const QuorlHoverResolver empty(std::make_shared<BuilderRegistry>(), nullptr);
    const std::optional<HoverInfo> info = empty.resolve(parsed(u"Text"_s), u"Text"_s, 1);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->element, u"Text"_s);
}

TEST_F(HoverTest, ALargeValueIsCutInItsTooltip)
{
    // The joined numbers take 2890 digits and 999 separators of two characters, so about 4900
    // characters have to shrink to a tooltip of under 600 that ends in an ellipsis.
    QString items;
    for (int i = 0; i < 1000; ++i)
        items += (i ? u", "_s : QString()) + QString::number(i);
    const std::optional<HoverInfo> info = hover(u"Column items:["_s + items + u"]\n  $ite^ms"_s);
    ASSERT_TRUE(info && info->variableInfo);
    EXPECT_TRUE(info->variableInfo->endsWith(u"\u2026"_s));
    EXPECT_LT(info->variableInfo->size(), 600);
}

} // namespace
} // namespace quorl::testing
