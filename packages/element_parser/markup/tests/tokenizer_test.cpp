#include "element_parser/markup/tokenizer.h"

#include "element_parser/testing/markup_test_support.h"
#include "testing/support/test_names.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

QString terminatorText(std::int32_t terminator)
{
    switch (terminator) {
    case QuorlContentIterator::kNoChar:
        return QStringLiteral("-");
    case u'\n':
        return QStringLiteral("LF");
    case u'\r':
        return QStringLiteral("CR");
    case u' ':
        return QStringLiteral("SP");
    default: {
        char32_t character = char32_t(terminator);
        return QString::fromUcs4(&character, 1);
    }
    }
}

// One token as "text/terminator" with state flags: e (in expression), s (in string),
// p (in parentheses), b<n> (bracket depth). An absent token is "_".
QString describeToken(const QuorlContentIterator& iterator, QStringView token)
{
    QString text = token.isNull() ? QStringLiteral("_") : token.toString();
    text.replace(u'\n', QStringLiteral("\\n"));
    QString described = text + u'/' + terminatorText(iterator.terminator());
    if (iterator.inExpression())
        described += u'e';
    if (iterator.inString())
        described += u's';
    if (iterator.inParentheses())
        described += u'p';
    if (iterator.bracketDepth() > 0)
        described += u'b' + QString::number(iterator.bracketDepth());
    return described;
}

// Every line that yields a token, as "depth: token token ...", lines joined by " | ".
QString trace(const QString& text, QuorlParseObserver* observer = nullptr)
{
    QuorlContentIterator iterator(text);
    iterator.observer = observer;
    QStringList lines;
    while (!iterator.inputEnded()) {
        Result<std::int64_t> depth = iterator.readNewLineDepth();
        EXPECT_TRUE(depth.has_value());
        QStringList tokens;
        bool anyToken = false;
        do {
            QStringView token = iterator.readNextToken();
            anyToken = anyToken || !token.isNull();
            tokens.append(describeToken(iterator, token));
        } while (!iterator.lineEnded());
        if (anyToken)
            lines.append(QString::number(*depth) + QStringLiteral(": ") + tokens.join(u' '));
    }
    return lines.join(QStringLiteral(" | "));
}

struct TraceCase {
    const char* name;
    const char16_t* text;
    const char16_t* expected;
};

const TraceCase kTraceCases[] = {
    {"empty input yields no line", u"", u""},
    {"blank and space-only lines are skipped", u"Text\n\n   \nRow", u"0: Text/LF | 0: Row/-"},
    {"two spaces make one level", u"Column\n    Text", u"0: Column/LF | 2: Text/-"},
    {"an odd space is dropped", u"   Text", u"1: Text/-"},
    {"a tab starts the first token", u"  \tText", u"1: \tText/-"},
    {"an indented comment line yields nothing", u"  // note\nText", u"0: Text/-"},
    {"a trailing comment yields nothing more", u"Text a // note", u"0: Text/SP a/SP _/-"},
    {"a comment ends at its line break", u"Text a// note\nRow", u"0: Text/SP a/LF | 0: Row/-"},
    {"a single slash is text", u"import ../card a/b", u"0: import/SP ../card/SP a/b/-"},
    {"a slash at the end of the input is kept", u"Box a/", u"0: Box/SP a//-"},
    {"packed lines carry their depth", u"^2Text^3Row", u"2: Text/^ | 3: Row/-"},
    {"caret ends a line in the normal state", u"a^b", u"0: a/^ | 0: b/-"},
    {"caret is an operator inside braces", u"T {a^b}", u"0: T/SP _/{e a/^e b/- _/-"},
    {"key and value", u"width:200", u"0: width/: 200/-"},
    {"key and value before a line break", u"width:200\nX", u"0: width/: 200/LF | 0: X/-"},
    {"a quoted literal with a space is one token", u"Text \"a b\"", u"0: Text/SP \"a b\"/-"},
    {"an escaped quote does not end a literal", u"Text 'it\\'s' x", u"0: Text/SP 'it\\'s'/SP x/-"},
    {"a literal may span lines", u"Text 'a\nb' c", u"0: Text/SP 'a\\nb'/SP c/-"},
    {"a literal goes on after its closing quote", u"Text 'a'b c", u"0: Text/SP 'a'b/SP c/-"},
    {"an unclosed literal runs to the end", u"Text 'abc\nRow", u"0: Text/SP 'abc\\nRow/-"},
    {"brace expression tokens", u"Text {a + b}", u"0: Text/SP _/{e a/-e _/+e _/-e b/- _/-"},
    {"expressions span lines", u"Text {a\nb}\nRow", u"0: Text/SP _/{e a/-e b/- _/LF | 0: Row/-"},
    {"inner braces nest", u"T {f({x})}", u"0: T/SP _/{e f/(e _/{e x/}e _/)e _/- _/-"},
    {"interpolated string with single quotes", u"Text $'n = ${count}'",
     u"0: Text/SP $/'s n = /{es count/}s _/- _/-"},
    {"interpolated string with double quotes", u"Text $\"n = ${count}\"",
     u"0: Text/SP $/\"s n = /{es count/}s _/- _/-"},
    {"a dollar that opens nothing stays text", u"Text $'$5'", u"0: Text/SP $/'s $5/- _/-"},
    {"a string inside an expression", u"T {$'a${b}'}",
     u"0: T/SP _/{e _/\"s a/{es b/}s _/\"e _/- _/-"},
    {"a quoted literal inside an interpolation", u"T $'${a == \"x\"}'",
     u"0: T/SP $/'s _/{es a/-es _/=es _/=es _/-es \"x\"/-es _/}s _/- _/-"},
    {"collection literal", u"items:[1, [2, 3]]",
     u"0: items/: [/-b1 1/,b1 _/SPb1 [/-b2 2/,b2 _/SPb2 3/]b1 _/] _/-"},
    {"argument names in parentheses", u"onTap:(item, index)",
     u"0: onTap/: _/-p item/,p _/SPp index/- _/-"},
    {"carriage return line feed", u"A\r\nB", u"0: A/CR | 0: B/-"},
    {"surrogate pairs stay whole", u"Text \U0001F600x", u"0: Text/SP \U0001F600x/-"},
};

void PrintTo(const TraceCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class ContentIteratorTraceTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(ContentIteratorTraceTest, CutsLinesAndTokens)
{
    const TraceCase& testCase = GetParam();
    EXPECT_EQ(trace(QString::fromUtf16(testCase.text)), QString::fromUtf16(testCase.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, ContentIteratorTraceTest, ::testing::ValuesIn(kTraceCases),
                         quorl::testing::NameFromCase{});

TEST(ContentIteratorTest, ReportsOddIndentationAndTabsWithTheirPositions)
{
    testing::RecordingObserver observer;
    EXPECT_EQ(trace(QStringLiteral("A\n   B\n  \tC"), &observer),
              QStringLiteral("0: A/LF | 1: B/LF | 1: \tC/-"));
    EXPECT_EQ(observer.lines, QStringList({QStringLiteral("odd 5 3"), QStringLiteral("tab 9")}));
}

TEST(ContentIteratorTest, RefusesANewLineBeforeTheCurrentOneIsRead)
{
    QuorlContentIterator iterator(QStringLiteral("A b\nC"));
    ASSERT_TRUE(iterator.readNewLineDepth().has_value());
    Result<std::int64_t> again = iterator.readNewLineDepth();
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().message, QStringLiteral("ReadLine not completed"));
}

TEST(ContentIteratorTest, TokensAreSlicesAtTheirPositions)
{
    QuorlContentIterator iterator(QStringLiteral("  Box \U0001F600 'x y'"));
    ASSERT_EQ(*iterator.readNewLineDepth(), 1);
    EXPECT_EQ(iterator.position(), 2);
    EXPECT_EQ(iterator.lineStartChar(), u'B');
    EXPECT_EQ(iterator.readNextToken(), u"Box");
    EXPECT_EQ(iterator.tokenStart(), 2);
    EXPECT_EQ(iterator.readNextToken().toString(), QStringLiteral("\U0001F600"));
    EXPECT_EQ(iterator.tokenStart(), 6);
    EXPECT_EQ(iterator.readNextToken(), u"'x y'");
    EXPECT_EQ(iterator.tokenStart(), 9);
    EXPECT_TRUE(iterator.lineEnded());
    EXPECT_TRUE(iterator.inputEnded());
}

TEST(ContentIteratorTest, ACommentThatEndsTheInputEndsIt)
{
    QuorlContentIterator iterator(QStringLiteral("A\n  // last"));
    ASSERT_TRUE(iterator.readNewLineDepth().has_value());
    while (!iterator.lineEnded())
        iterator.readNextToken();
    ASSERT_TRUE(iterator.readNewLineDepth().has_value());
    EXPECT_TRUE(iterator.inputEnded());
    EXPECT_EQ(iterator.position(), -1);
    EXPECT_TRUE(iterator.readNextToken().isNull());
}

} // namespace
} // namespace quorl
