/*
 * Checks how a code block marked as Quorl becomes coloured runs, with a fake span function in
 * place of the real analyzer. The span function splits the code into pieces with an optional token
 * type, and the highlighter gives each typed piece a colour from the dark or the light palette.
 * Pieces without a type keep no colour of their own. The last test also goes through the hook,
 * which holds the span function and takes the language, the code and the dark flag on each call.
 */
#include "editor_core/quorl_code_highlighter.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Stands in for the analyzer: "Text" is an element, "text" a parameter, quoted text a string.
std::vector<QuorlHighlightSpan> fakeHighlight(const QString& code)
{
    // The match is exact, closing newline included, so a test that wants six typed pieces has to
    // pass this very text.
    if (code == u"Text text: \"hi\"\n")
        return {{QStringLiteral("Text"), SemanticTokenType::element},
                {QStringLiteral(" "), std::nullopt},
                {QStringLiteral("text"), SemanticTokenType::parameter},
                {QStringLiteral(": "), std::nullopt},
                {QStringLiteral("\"hi\""), SemanticTokenType::string},
                {QStringLiteral("\n"), std::nullopt}};
    // Other code comes back whole as one piece without a type, which is enough for tests that just
    // need some result.
    return {{code, std::nullopt}};
}

// Glues the runs together again, so a lost, doubled or reordered character shows as a difference
// from the source text.
QString joined(const QuorlHighlightedCode& code)
{
    QString text;
    for (const QuorlCodeRun& run : code.runs)
        text += run.text;
    return text;
}

TEST(QuorlCodeHighlighter, HighlightsQuorlInAnyCaseOnly)
{
    const QString code = QStringLiteral("Text text: \"hi\"\n");
    for (const char16_t* language : {u"quorl", u"Quorl", u"QUORL"})
        EXPECT_TRUE(quorlCodeHighlighter(language, code, true, fakeHighlight).has_value());
    // "quorl-lang" shows that the whole language name is compared, not just its start. No value
    // means that this highlighter does not handle the language.
    for (const char16_t* language : {u"quorl-lang", u"", u"dart"})
        EXPECT_FALSE(quorlCodeHighlighter(language, code, true, fakeHighlight).has_value());
}

TEST(QuorlCodeHighlighter, RunsKeepTheTextAndOnlyTheColoursFollowThePalette)
{
    const QString code = QStringLiteral("Text text: \"hi\"\n");
    const std::optional<QuorlHighlightedCode> dark =
        quorlCodeHighlighter(u"quorl", code, true, fakeHighlight);
    const std::optional<QuorlHighlightedCode> light =
        quorlCodeHighlighter(u"quorl", code, false, fakeHighlight);
    ASSERT_TRUE(dark && light);
    EXPECT_EQ(joined(*dark), code);
    EXPECT_EQ(joined(*light), code);
    EXPECT_EQ(dark->background, 0xFF1E1E1Eu);
    EXPECT_EQ(dark->foreground, 0xFFD4D4D4u);
    EXPECT_EQ(light->background, 0xFFF6F6F8u);
    EXPECT_EQ(light->foreground, 0xFF1F1F1Fu);
    // One entry per piece of the fake: element, space, parameter, colon with space, string,
    // newline. The pieces without a type expect nullopt rather than the foreground colour.
    const std::vector<std::optional<Argb>> darkColours{0xFF569CD6,   std::nullopt, 0xFF9CDCFE,
                                                       std::nullopt, 0xFFCE9178,   std::nullopt};
    const std::vector<std::optional<Argb>> lightColours{0xFF0451A5,   std::nullopt, 0xFF001080,
                                                        std::nullopt, 0xFFA31515,   std::nullopt};
    // Stops the test on a wrong count, since the loop below indexes the runs by this size.
    ASSERT_EQ(dark->runs.size(), darkColours.size());
    for (std::size_t i = 0; i < darkColours.size(); ++i) {
        EXPECT_EQ(dark->runs[i].color, darkColours[i]) << i;
        EXPECT_EQ(light->runs[i].color, lightColours[i]) << i;
        EXPECT_EQ(dark->runs[i].text, light->runs[i].text);
    }
}

TEST(QuorlCodeHighlighter, EveryTokenClassHasItsColourInBothPalettes)
{
    struct Case {
        SemanticTokenType type;
        Argb dark;
        Argb light;
    };
    const Case cases[] = {
        {SemanticTokenType::element, 0xFF569CD6, 0xFF0451A5},
        {SemanticTokenType::parameter, 0xFF9CDCFE, 0xFF001080},
        {SemanticTokenType::variable, 0xFF4EC9B0, 0xFF1B6E84},
        {SemanticTokenType::macro, 0xFFC586C0, 0xFFAF00DB},
        {SemanticTokenType::string, 0xFFCE9178, 0xFFA31515},
        {SemanticTokenType::number, 0xFFB5CEA8, 0xFF098658},
        {SemanticTokenType::keyword, 0xFFC586C0, 0xFFAF00DB},
        {SemanticTokenType::operator_, 0xFFD4D4D4, 0xFF3B3B3B},
        {SemanticTokenType::comment, 0xFF6A9955, 0xFF008000},
        {SemanticTokenType::expression, 0xFFDCDCAA, 0xFF795E26},
    };
    // Macro and keyword share their colours, and the dark operator colour equals the dark
    // foreground, yet an operator run still carries its colour explicitly.
    for (const Case& c : cases) {
        // Types the whole text as the class under test, so the colour to check is in run 0. It
        // captures c by reference and is used only within this pass of the loop.
        const QuorlSpanHighlighter one = [&](const QString& code) {
            return std::vector<QuorlHighlightSpan>{{code, c.type}};
        };
        EXPECT_EQ(quorlCodeHighlighter(u"quorl", QStringLiteral("x"), true, one)->runs[0].color,
                  c.dark);
        EXPECT_EQ(quorlCodeHighlighter(u"quorl", QStringLiteral("x"), false, one)->runs[0].color,
                  c.light);
    }
}

TEST(QuorlCodeHighlighter, NeverFails)
{
    // For empty code the fake would return one piece with empty text, so the empty list shows that
    // no run is made of it.
    EXPECT_TRUE(quorlCodeHighlighter(u"quorl", QString(), true, fakeHighlight)->runs.empty());
    // Without a span function the text still comes back, as one run without a colour, so a caller
    // can show it plain.
    const std::optional<QuorlHighlightedCode> unanalysed =
        quorlCodeHighlighter(u"quorl", QStringLiteral("??"), false, {});
    ASSERT_TRUE(unanalysed.has_value());
    EXPECT_EQ(unanalysed->runs, (std::vector<QuorlCodeRun>{{QStringLiteral("??"), std::nullopt}}));

    const CodeHighlighterHook hook = makeQuorlCodeHighlighter(fakeHighlight);
    EXPECT_FALSE(hook(QStringLiteral("js"), QStringLiteral("x"), true).has_value());
    EXPECT_EQ(hook(QStringLiteral("quorl"), QStringLiteral("x"), true)->runs.size(), 1u);
}

} // namespace
} // namespace quorl
