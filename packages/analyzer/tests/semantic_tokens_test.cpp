/*
 * Checks how Quorl text is cut into typed pieces at three levels: highlightQuorl on whole texts,
 * SemanticTokensProvider on an analysis plus its text, and spansOfTokens on tokens built by hand.
 * The helpers flatten spans and tokens into short strings, so that a failed comparison shows
 * readable lists. For highlighted texts two properties are tested side by side: the typed pieces
 * are the expected ones, and the spans joined together give the source back unchanged. Token lines
 * and columns count from zero, and an end column is the first one after the token.
 */
#include "analyzer/analysis_result.h"
#include "analyzer/quorl_highlight.h"
#include "analyzer/semantic_tokens.h"
#include "base/json.h"
#include "base/value.h"

#include "analyzer_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

// The typed pieces of a highlighted text as "text=class" words; plain text is left out.
QStringList typedPiecesOf(const QString& source)
{
    QStringList pieces;
    for (const QuorlHighlightSpan& span : highlightQuorl(source)) {
        // The type is optional and must be tested before it is read; colons, blanks and values
        // without a class have none.
        if (span.type)
            pieces << span.text + u'=' + semanticTokenTypeName(*span.type);
    }
    return pieces;
}

// Joins typed and plain spans alike. Comparing the result with the source shows text that was
// lost, doubled or moved, which typedPiecesOf cannot show for plain text.
QString joinedSpansOf(const QString& source)
{
    QString text;
    for (const QuorlHighlightSpan& span : highlightQuorl(source))
        text += span.text;
    return text;
}

// "line:from-to class" for each token, in the provider's order.
QStringList tokenWordsOf(const std::vector<SemanticToken>& tokens)
{
    QStringList words;
    for (const SemanticToken& token : tokens) {
        // Only the start line is written, so the words suit tokens that begin and end on one line.
        words << u"%1:%2-%3 %4"_s.arg(token.range.start.line)
                     .arg(token.range.start.column)
                     .arg(token.range.end.column)
                     .arg(semanticTokenTypeName(token.type));
    }
    return words;
}

class SemanticTokensTest : public testing::AnalyzerTest {};

TEST_F(SemanticTokensTest, ClassifiesEachPartOfALine)
{
    // Several rows set a rule beside input just outside it: #fff is a number but #ab nothing, -4 a
    // number but -a nothing, and a matched brace takes in its blanks while the unmatched {a b
    // stops at the first one. A value without a class, such as null, a lone $ or the address, is
    // simply absent from the pieces, so its parameter name stands there alone.
    const struct {
        const char* name;
        QString source;
        // Listed in text order. In the carriage return row the \r stays with the bare value,
        // giving "12\r", but not with the element name, giving "Row".
        QStringList pieces;
    } cases[] = {
        {"element, parameter and string",
         u"Text text:\"hi\"\n"_s,
         {u"Text=element"_s, u"text=parameter"_s, u"\"hi\"=string"_s}},
        {"a comment runs to the end of the line",
         u"Text text:\"a\" // note: \"x\"\n"_s,
         {u"Text=element"_s, u"text=parameter"_s, u"\"a\"=string"_s, u"// note: \"x\"=comment"_s}},
        {"// inside a quoted string is no comment",
         u"Text text:\"a // b\"\n"_s,
         {u"Text=element"_s, u"text=parameter"_s, u"\"a // b\"=string"_s}},
        {"// inside an address after a colon is no comment",
         u"Image src:https://example.org/a.png\n"_s,
         {u"Image=element"_s, u"src=parameter"_s}},
        {"a quoted value runs over its blanks",
         u"Text text:'a b' maxLines:2\n"_s,
         {u"Text=element"_s, u"text=parameter"_s, u"'a b'=string"_s, u"maxLines=parameter"_s,
          u"2=number"_s}},
        {"a braced value runs over its blanks and braces",
         u"Text text:{a ? {b} : c} x:1\n"_s,
         {u"Text=element"_s, u"text=parameter"_s, u"{a ? {b} : c}=expression"_s, u"x=parameter"_s,
          u"1=number"_s}},
        {"an unmatched brace makes the bare token an expression",
         u"Text text:{a b\n"_s,
         {u"Text=element"_s, u"text=parameter"_s, u"{a=expression"_s}},
        {"an unclosed quote makes a string to the end of the line",
         u"Text text:\"open a\n"_s,
         {u"Text=element"_s, u"text=parameter"_s, u"\"open a=string"_s}},
        {"a template string skips the quotes inside its ${...}",
         u"Text text:$\"a ${f(\"x\")} b\" y:1\n"_s,
         {u"Text=element"_s, u"text=parameter"_s, u"$\"a ${f(\"x\")} b\"=string"_s,
          u"y=parameter"_s, u"1=number"_s}},
        {"hex colours are numbers",
         u"Container color:#fff border:#a1b2c3\n"_s,
         {u"Container=element"_s, u"color=parameter"_s, u"#fff=number"_s, u"border=parameter"_s,
          u"#a1b2c3=number"_s}},
        {"a hash with fewer than three digits gives nothing",
         u"Container color:#ab\n"_s,
         {u"Container=element"_s, u"color=parameter"_s}},
        {"signs before digits are numbers, before letters nothing",
         u"Container x:-4 y:+2 z:-a\n"_s,
         {u"Container=element"_s, u"x=parameter"_s, u"-4=number"_s, u"y=parameter"_s,
          u"+2=number"_s, u"z=parameter"_s}},
        {"true and false are keywords, null is nothing",
         u"Switch value:true on:false v:null\n"_s,
         {u"Switch=element"_s, u"value=parameter"_s, u"true=keyword"_s, u"on=parameter"_s,
          u"false=keyword"_s, u"v=parameter"_s}},
        {"dollar values: capital is a macro, lower case a variable, alone nothing",
         u"Row a:$Card b:$items c:$\n"_s,
         {u"Row=element"_s, u"a=parameter"_s, u"$Card=macro"_s, u"b=parameter"_s,
          u"$items=variable"_s, u"c=parameter"_s}},
        {"a token that begins with a colon gives nothing", u"Row :x y\n"_s, {u"Row=element"_s}},
        {"a carriage return belongs to the last bare token",
         u"Text size:12\r\nRow\r\n"_s,
         {u"Text=element"_s, u"size=parameter"_s, u"12\r=number"_s, u"Row=element"_s}},
        {"element names by their first characters",
         u"import \"a.quorl\"\n@card\n  Text\n$Card x:1\nContainer\n  #style color:#fff\n"_s,
         {u"import=keyword"_s, u"\"a.quorl\"=string"_s, u"@card=macro"_s, u"Text=element"_s,
          u"$Card=macro"_s, u"x=parameter"_s, u"1=number"_s, u"Container=element"_s,
          u"#style=operator_"_s, u"color=parameter"_s, u"#fff=number"_s}},
        {"Macros and Chain are keywords, a lower-case $ call a variable",
         u"Macros\n  @Card\n    Text\nChain\n  Text\nRow\n  $x\n"_s,
         {u"Macros=keyword"_s, u"@Card=macro"_s, u"Text=element"_s, u"Chain=keyword"_s,
          u"Text=element"_s, u"Row=element"_s, u"$x=variable"_s}},
        {"parameter lines under an element are scanned from their indentation",
         u"Text\n  text:\"hi\"\n  // a comment\n"_s,
         {u"Text=element"_s, u"text=parameter"_s, u"\"hi\"=string"_s, u"// a comment=comment"_s}},
    };
    for (const auto& c : cases) {
        // Both comparisons are needed: the first ignores plain text, the second ignores types.
        EXPECT_EQ(typedPiecesOf(c.source), c.pieces) << c.name;
        EXPECT_EQ(joinedSpansOf(c.source), c.source) << c.name;
    }
}

TEST_F(SemanticTokensTest, SpansGiveEveryTextBack)
{
    // Awkward input on purpose: unclosed quotes and braces, tabs, \r\n breaks, lines of blanks
    // only, and characters outside ASCII. The emoji takes two UTF-16 units in a QString, so a
    // column counted in whole characters would cut the text after it in the wrong place.
    for (const QString& source :
         {u"Text text:\"x"_s, u"\t{{{\n}}} '\n$\"${\"\n"_s, u"Row\r\n  Text text:$'a ${b'\r\n"_s,
          u"  \n\n   //\n"_s, u"Column\n  Text text:\"ü ✓ 😀\" x:1\n"_s}) {
        EXPECT_EQ(joinedSpansOf(source), source) << source.toStdString();
    }
    EXPECT_TRUE(highlightQuorl(QString()).empty());
    // Plain text is not split at line breaks: three lines without a token come back as one untyped
    // span.
    EXPECT_EQ(highlightQuorl(u"\n  \n"_s),
              (std::vector<QuorlHighlightSpan>{{u"\n  \n"_s, std::nullopt}}));
}

TEST_F(SemanticTokensTest, ElementTokensComeFirstThenTheScannedOnesLineByLine)
{
    const QString source = u"Column\n  Text text:\"hi\" // x\n"_s;
    const AnalysisResult analysis = AnalyzingParser::parse(source);
    const std::vector<SemanticToken> tokens =
        SemanticTokensProvider::instance().getTokens(analysis, source);
    EXPECT_EQ(tokenWordsOf(tokens),
              (QStringList{u"0:0-6 element"_s, u"1:2-6 element"_s, u"1:7-11 parameter"_s,
                           u"1:12-16 string"_s, u"1:17-21 comment"_s}));
    // Element tokens keep their offsets; the scanned ones carry none.
    ASSERT_EQ(tokens.size(), 5u);
    // "Column" and its line break take 7 characters and the indentation 2 more, so Text starts at
    // offset 9 and ends at 13.
    EXPECT_EQ(tokens[1].range.start.offset, 9);
    EXPECT_EQ(tokens[1].range.end.offset, 13);
    // Code that places scanned tokens must therefore go by line and column; their offset of 0 says
    // nothing about where they are.
    EXPECT_EQ(tokens[2].range.start.offset, 0);
    EXPECT_EQ(tokens[2].range.end.offset, 0);
}

TEST_F(SemanticTokensTest, ALineWhoseElementTokenEndsPastItGivesNoScannedTokens)
{
    // The analysis and the text disagree, as they do while the text is being typed.
    const AnalysisResult analysis = AnalyzingParser::parse(u"Container\n"_s);
    const std::vector<SemanticToken> tokens =
        SemanticTokensProvider::instance().getTokens(analysis, u"Row x:1\n"_s);
    // The Container token ends at column 9, but the line "Row x:1" has only 7 characters. The
    // element token is still returned as it was analysed, while x and 1 are left out.
    EXPECT_EQ(tokenWordsOf(tokens), QStringList{u"0:0-9 element"_s});
}

TEST(QuorlHighlightSpansTest, PlacesTokensByLineAndColumnAndTheEarlierWiderOneWins)
{
    const QString source = u"abcdef\nxy\n"_s;
    const auto token = [](int line, int from, int to, SemanticTokenType type) {
        // The offset is 0 in both positions whatever the line, so a case can pass only if
        // spansOfTokens works out places from line and column.
        return SemanticToken{{{0, line, from}, {0, line, to}}, type};
    };
    const struct {
        const char* name;
        std::vector<SemanticToken> tokens;
        std::vector<QuorlHighlightSpan> spans;
    } cases[] = {
        {"of two tokens at one start the longer is painted",
         {token(0, 1, 2, SemanticTokenType::number), token(0, 1, 4, SemanticTokenType::string)},
         {{u"a"_s, std::nullopt},
          {u"bcd"_s, SemanticTokenType::string},
          {u"ef\nxy\n"_s, std::nullopt}}},
        {"a token starting inside a placed one is dropped",
         {token(0, 0, 3, SemanticTokenType::element), token(0, 2, 5, SemanticTokenType::comment)},
         {{u"abc"_s, SemanticTokenType::element}, {u"def\nxy\n"_s, std::nullopt}}},
        {"a column past its line stops at the next line's start",
         {token(1, 0, 40, SemanticTokenType::comment)},
         {{u"abcdef\n"_s, std::nullopt}, {u"xy\n"_s, SemanticTokenType::comment}}},
        {"lines outside the text and empty tokens give nothing",
         {token(7, 0, 1, SemanticTokenType::element), token(-1, 0, 1, SemanticTokenType::element),
          token(0, 3, 3, SemanticTokenType::element)},
         {{source, std::nullopt}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spansOfTokens(source, c.tokens), c.spans) << c.name;
}

TEST_F(SemanticTokensTest, SerialisesRangeLinesColumnsAndTheTypeName)
{
    // Each position is offset, line, column. The offsets 40 and 49 must not show up in the JSON,
    // which carries only lines and columns.
    const SemanticToken token{{{40, 3, 2}, {49, 3, 11}}, SemanticTokenType::operator_};
    const Result<QString> json = encodeJson(token.toJson());
    ASSERT_TRUE(json.has_value());
    // The whole text is compared, so the order of the keys is fixed as well; the type is written
    // as operator_, with its underscore.
    EXPECT_EQ(*json, u"{\"range\":{\"start\":{\"line\":3,\"column\":2},\"end\":{\"line\":3,"
                     u"\"column\":11}},\"type\":\"operator_\"}"_s);
}

} // namespace
} // namespace quorl
