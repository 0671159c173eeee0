/*
 * Drives QuorlContentIterator over short texts and compares what it reads with an expected trace.
 * The order of calls matters: readNewLineDepth() opens a line, readNextToken() is repeated until
 * lineEnded(), and only then may the next line be opened. Two tracers follow that loop: trace()
 * gives a compact form with depths, tokens and terminators, while exactTrace() writes one row per
 * read with offsets, quote and nesting state. Each has its own table of cases. A few single tests
 * cover positions, observer reports and a call out of order.
 */
#include "element_parser/markup/tokenizer.h"

#include "element_parser/testing/markup_test_support.h"
#include "testing/support/test_names.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cstdlib>
#include <random>

namespace quorl {
namespace {

QString terminatorText(std::int32_t terminator)
{
    // The terminator is the character that ended the token, or kNoChar when nothing is reported.
    // Line breaks and spaces get names because they would be unreadable in an expected string. A
    // minus sign would print like kNoChar here; the exact trace tells them apart by writing 2d.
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
        // The terminator is a whole code point, so one past the 16-bit range has to become a
        // surrogate pair; fromUcs4 does that.
        char32_t character = char32_t(terminator);
        return QString::fromUcs4(&character, 1);
    }
    }
}

// One token as "text/terminator" with state flags: e (in expression), s (in string),
// p (in parentheses), b<n> (bracket depth). An absent token is "_".
QString describeToken(const QuorlContentIterator& iterator, QStringView token)
{
    // Null and empty are different: null means that the read met a separator or an end with no
    // token before it.
    QString text = token.isNull() ? QStringLiteral("_") : token.toString();
    // Keeps a literal that spans lines on one line of the expected text, so 'a, a line break and
    // b' shows as 'a\nb'.
    text.replace(u'\n', QStringLiteral("\\n"));
    // The flags are read after the token, so they describe the state the read left behind. In
    // "Text {a + b}" the read that meets the brace already prints _/{e, and b prints no e because
    // its read also consumed the closing brace.
    QString described = text + u'/' + terminatorText(iterator.terminator());
    if (iterator.inExpression())
        described += u'e';
    if (iterator.inString())
        described += u's';
    if (iterator.inParentheses())
        described += u'p';
    // The depth counts open collection brackets: in "items:[1, [2, 3]]" the 1 is read at b1 and
    // the 2 at b2. Brackets inside a brace expression do not count.
    if (iterator.bracketDepth() > 0)
        described += u'b' + QString::number(iterator.bracketDepth());
    return described;
}

// Every line that yields a token, as "depth: token token ...", lines joined by " | ".
QString trace(const QString& text, QuorlParseObserver* observer = nullptr)
{
    // Tokens are views into text, so the iterator has to live as long as they are used.
    QuorlContentIterator iterator(text);
    iterator.observer = observer;
    QStringList lines;
    while (!iterator.inputEnded()) {
        Result<std::int64_t> depth = iterator.readNewLineDepth();
        // Holds because the inner loop reads each line to its end before the next one is opened.
        EXPECT_TRUE(depth.has_value());
        QStringList tokens;
        // Lines whose reads are all absent are left out, such as a final empty line. An absent
        // read beside a real token stays, as in "Text a // note", which ends in _/-.
        bool anyToken = false;
        // The test has to come after the read. When a later line is opened, lineEnded() still
        // tells of the line before, and only the first token read clears it; a loop that tested
        // first would skip the line.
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

// A case for the compact trace, with one rule of the tokenizer in each.
struct TraceCase {
    const char* name;
    const char16_t* text;
    // In the form of trace(): depth, then each read as token, slash, terminator and flags.
    const char16_t* expected;
};

// Indentation is halved and rounded down, so three spaces give level 1 and four give level 2.
// Separators that follow each other yield absent reads: in "[1, [2" the comma ends 1 and the space
// after it gives _/SP. An interpolated string opened inside an expression reports a double quote
// as its terminator even when the text has a single one, as the case with $'a${b}' shows.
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

// Makes GoogleTest name the case in a failure instead of printing the bytes of the struct; it must
// stay in the namespace of TraceCase.
void PrintTo(const TraceCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

// No state is shared between cases, so TestWithParam is used directly, without a fixture of its
// own.
class ContentIteratorTraceTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(ContentIteratorTraceTest, CutsLinesAndTokens)
{
    const TraceCase& testCase = GetParam();
    EXPECT_EQ(trace(QString::fromUtf16(testCase.text)), QString::fromUtf16(testCase.expected));
}

// The generated name suffixes have to be unique within the suite, or GoogleTest rejects it.
INSTANTIATE_TEST_SUITE_P(Cases, ContentIteratorTraceTest, ::testing::ValuesIn(kTraceCases),
                         quorl::testing::NameFromCase{});

TEST(ContentIteratorTest, ReportsOddIndentationAndTabsWithTheirPositions)
{
    // B stands at offset 5 after three spaces, which gives "odd 5 3" with the offset first. The
    // tab stands at offset 9 after two spaces: the level stays 1 and the tab becomes part of the
    // token.
    testing::RecordingObserver observer;
    EXPECT_EQ(trace(QStringLiteral("A\n   B\n  \tC"), &observer),
              QStringLiteral("0: A/LF | 1: B/LF | 1: \tC/-"));
    EXPECT_EQ(observer.lines, QStringList({QStringLiteral("odd 5 3"), QStringLiteral("tab 9")}));
}

TEST(ContentIteratorTest, RefusesANewLineBeforeTheCurrentOneIsRead)
{
    QuorlContentIterator iterator(QStringLiteral("A b\nC"));
    ASSERT_TRUE(iterator.readNewLineDepth().has_value());
    // No token of "A b" has been read yet, so opening the next line would lose both. The iterator
    // answers with an error instead of skipping them.
    Result<std::int64_t> again = iterator.readNewLineDepth();
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().message, QStringLiteral("ReadLine not completed"));
}

TEST(ContentIteratorTest, TokensAreSlicesAtTheirPositions)
{
    // Offsets count UTF-16 units. Box starts at 2, the emoji takes 6 and 7 as a surrogate pair,
    // and the literal therefore starts at 9.
    QuorlContentIterator iterator(QStringLiteral("  Box \U0001F600 'x y'"));
    ASSERT_EQ(*iterator.readNewLineDepth(), 1);
    // Opening a line moves past its indentation only; the first character can be looked at through
    // lineStartChar() without being consumed.
    EXPECT_EQ(iterator.position(), 2);
    EXPECT_EQ(iterator.lineStartChar(), u'B');
    EXPECT_EQ(iterator.readNextToken(), u"Box");
    EXPECT_EQ(iterator.tokenStart(), 2);
    EXPECT_EQ(iterator.readNextToken().toString(), QStringLiteral("\U0001F600"));
    EXPECT_EQ(iterator.tokenStart(), 6);
    // The quotes stay in the token, which is a plain slice of the text; taking them off is left to
    // whoever reads it.
    EXPECT_EQ(iterator.readNextToken(), u"'x y'");
    EXPECT_EQ(iterator.tokenStart(), 9);
    // The closing quote is the last character, so this one read ends the line and the input
    // together.
    EXPECT_TRUE(iterator.lineEnded());
    EXPECT_TRUE(iterator.inputEnded());
}

TEST(ContentIteratorTest, ACommentThatEndsTheInputEndsIt)
{
    QuorlContentIterator iterator(QStringLiteral("A\n  // last"));
    ASSERT_TRUE(iterator.readNewLineDepth().has_value());
    // Testing before the read works here because this is the first line, for which no earlier line
    // end is still set.
    while (!iterator.lineEnded())
        iterator.readNextToken();
    // The line holds nothing but a comment, so the call still succeeds and only inputEnded() tells
    // that no line came.
    ASSERT_TRUE(iterator.readNewLineDepth().has_value());
    EXPECT_TRUE(iterator.inputEnded());
    // A comment with text after its slashes leaves the position at -1 when it reaches the end.
    // Where the input stops right at the two slashes, the exact cases show the length of the text
    // instead.
    EXPECT_EQ(iterator.position(), -1);
    // Reading past the end is allowed and gives an absent token.
    EXPECT_TRUE(iterator.readNextToken().isNull());
}

// ---- Exact trace: every value the iterator reports, after every read

// The code point at `position`, as the iterator reads it (a surrogate pair is one character).
std::int32_t codePointAt(const QString& text, std::int64_t position)
{
    // Covers both ways the iterator can stand outside the text: -1, and the length of the text at
    // its end.
    if (position < 0 || position >= text.size())
        return QuorlContentIterator::kNoChar;
    const QChar unit = text.at(position);
    // Both halves are needed to form a pair, and the bound is checked before the second is read. A
    // lone surrogate falls through and counts as a character by itself, as in "T a" followed by
    // d83d at the end of the input.
    if (unit.isHighSurrogate() && position + 1 < text.size() &&
        text.at(position + 1).isLowSurrogate())
        return std::int32_t(QChar::surrogateToUcs4(unit, text.at(position + 1)));
    return unit.unicode();
}

QString characterText(std::int32_t character)
{
    // Characters are written in hexadecimal, which keeps the trace in ASCII and shows spaces and
    // breaks: a space is 20, an opening brace 7b, a line feed a.
    return character == QuorlContentIterator::kNoChar ? QStringLiteral("-")
                                                      : QString::number(character, 16);
}

// The state after a read: position (and the current character where it is not the one at the
// position), then the expression, string, parentheses and bracket state, the line and input ends.
QString describeState(const QuorlContentIterator& iterator)
{
    // The position after a read is that of the terminator, not the one after it: "T $'abc${x"
    // reads abc from 4 and then stands at 8, on the brace.
    QString described = QStringLiteral("@") + QString::number(iterator.position());
    // Printed only on a mismatch, so an expected row without it also asserts that the current
    // character is the one at the position.
    if (iterator.currentChar() != codePointAt(iterator.text(), iterator.position()))
        described += QStringLiteral("c") + characterText(iterator.currentChar());
    // The number counts braces nested inside the expression, not the one that opened it: "{a" is
    // e0 and "${ {a" is e1. The "!" marks a depth left over once the expression is closed, so that
    // such a leftover would show up as a difference.
    if (iterator.inExpression() || iterator.braceDepth() != 0)
        described += QStringLiteral(" e") + QString::number(iterator.braceDepth()) +
                     (iterator.inExpression() ? QString() : QStringLiteral("!"));
    // Both this and the expression part appear while an interpolation is open, as "e0 s27" does
    // inside $'${. The "!" marks a quote character still set although no string is open.
    if (iterator.inString() || iterator.quoteChar() != QuorlContentIterator::kNoChar)
        described += QStringLiteral(" s") + characterText(iterator.quoteChar()) +
                     (iterator.inString() ? QString() : QStringLiteral("!"));
    if (iterator.inParentheses())
        described += QStringLiteral(" p");
    if (iterator.bracketDepth() != 0)
        described += QStringLiteral(" b") + QString::number(iterator.bracketDepth());
    if (iterator.lineEnded())
        described += QStringLiteral(" L");
    if (iterator.inputEnded())
        described += QStringLiteral(" E");
    return described;
}

// The token in ASCII: line breaks escaped, every other unit past ASCII as its hexadecimal value.
QString escapedToken(QStringView token)
{
    // An absent token must not look like an empty one, which would print nothing in front of the
    // @.
    if (token.isNull())
        return QStringLiteral("_");
    QString escaped;
    // Goes by UTF-16 unit, not by character, so an emoji shows both halves, <d83d><de00>, and a
    // lone surrogate stays visible. A letter such as the e with diaeresis gives <eb>.
    for (QChar unit : token) {
        if (unit == u'\n')
            escaped += QStringLiteral("\\n");
        else if (unit == u'\r')
            escaped += QStringLiteral("\\r");
        else if (unit == u'\t')
            escaped += QStringLiteral("\\t");
        else if (unit.unicode() >= 0x7f)
            escaped += QStringLiteral("<") + QString::number(unit.unicode(), 16) + u'>';
        else
            escaped += unit;
    }
    return escaped;
}

// One line per read: "D<depth> ls<first char> i<indent spaces> <state>" for a new line,
// "<token>@<start> t<terminator> <state>" for a token ("_" for an absent one); the observer's
// reports follow.
QString exactTrace(const QString& text)
{
    // Set up before the iterator that holds its address, and therefore destroyed after it.
    testing::RecordingObserver observer;
    QuorlContentIterator iterator(text);
    iterator.observer = &observer;
    QStringList reads;
    // Bounds the lines and tokens read together. An iterator that stopped moving forward would
    // then give a wrong trace, not a test that never ends.
    int budget = 10000;
    while (!iterator.inputEnded() && --budget > 0) {
        Result<std::int64_t> depth = iterator.readNewLineDepth();
        if (!depth) {
            // The error takes the place of the row for the line, and the trace stops there because
            // no line was opened to read tokens from.
            reads.append(QStringLiteral("error ") + depth.error().message);
            break;
        }
        // From the second line on, this row shows L although its line has just begun: the flag
        // belongs to the line before and lasts until the next token read.
        reads.append(QStringLiteral("D") + QString::number(*depth) + QStringLiteral(" ls") +
                     characterText(iterator.lineStartChar()) + QStringLiteral(" i") +
                     QString::number(iterator.indentSpaces()) + u' ' + describeState(iterator));
        // At least one read is made for each line, even an empty last one. "A" gives one row for
        // the line and one for the token, A@0 t- @1 L E.
        do {
            QStringView token = iterator.readNextToken();
            // An absent token has no start and prints _@-1, while position and state are still
            // reported.
            reads.append(QStringLiteral("  ") + escapedToken(token) + u'@' +
                         QString::number(iterator.tokenStart()) + QStringLiteral(" t") +
                         characterText(iterator.terminator()) + u' ' + describeState(iterator));
        } while (!iterator.lineEnded() && --budget > 0);
    }
    // Reports are added after all reads, so their order among themselves is checked but not the
    // read during which each was made.
    for (const QString& line : observer.lines)
        reads.append(QStringLiteral("observer ") + line);
    return reads.join(u'\n');
}

// Like TraceCase, but with rows as exactTrace() writes them.
struct ExactCase {
    const char* name;
    // UTF-16, so that a case can hold surrogates written as single units, even half a pair. Such
    // literals are split into pieces, because a hex escape would otherwise run on into the letters
    // or digits that follow.
    const char16_t* text;
    // Plain char is enough: the trace writes every unit past ASCII in hexadecimal.
    const char* expected;
};

// A depth may be written as a number, with or without a caret: ^2A is at 2 and 007D at 7.
// Indentation takes precedence, so two spaces and 12A give 1, and a huge number is held at
// 1099511627776, which is 2 to the power of 40. A brace that starts a line opens no expression:
// {a} is one token of text, and "{b", a break and "c}" are two lines. Inside an interpolated
// string a backslash does not protect the quote, so $'e\'f' ends after e\.
const ExactCase kExactCases[] = {
    {"comment markers inside literals and strings stay text",
     u"Text \"a // b\" c // note\nRow 'x//y' $'u // v' {a // b}\nEnd",
     "D0 ls54 i0 @0\n"
     "  Text@0 t20 @4\n"
     "  \"a // b\"@5 t20 @13\n"
     "  c@14 t20 @15\n"
     "  _@-1 ta @23 L\n"
     "D0 ls52 i0 @24 L\n"
     "  Row@24 t20 @27\n"
     "  'x//y'@28 t20 @34\n"
     "  $@35 t27 @36 s27\n"
     "  u // v@37 t- @43\n"
     "  _@-1 t20 @44\n"
     "  _@-1 t7b @45 e0\n"
     "  a@46 t- @47 e0\n"
     "  _@-1 t2f @48 e0\n"
     "  _@-1 t2f @49 e0\n"
     "  _@-1 t- @50 e0\n"
     "  b@51 t- @52\n"
     "  _@-1 ta @53 L\n"
     "D0 ls45 i0 @54 L\n"
     "  End@54 t- @57 L E"},
    {"comment lines between lines and at the end", u"// top\nA // x\n  // y\n\nB //\n  //",
     "D0 ls41 i0 @7 L\n"
     "  A@7 t20 @8\n"
     "  _@-1 ta @13 L\n"
     "D0 ls42 i0 @22 L\n"
     "  B@22 t20 @23\n"
     "  _@-1 ta @26 L\n"
     "D0 ls42 i0 @31 L E\n"
     "  _@-1 t- @31 L E"},
    {"a slash before a comment and at a line end", u"A/b//c\nD e/\nF",
     "D0 ls41 i0 @0\n"
     "  A/b@0 ta @6 L\n"
     "D0 ls44 i0 @7 L\n"
     "  D@7 t20 @8\n"
     "  e/@9 ta @11 L\n"
     "D0 ls46 i0 @12 L\n"
     "  F@12 t- @13 L E"},
    {"slashes and spaces in indentation", u"  / A\n /A\n/ /B\n // C\n  /x",
     "D0 ls41 i3 @4\n"
     "  A@4 ta @5 L\n"
     "D0 ls41 i1 @8 L\n"
     "  A@8 ta @9 L\n"
     "D0 ls42 i1 @13 L\n"
     "  B@13 ta @14 L\n"
     "D0 ls78 i2 @24 L\n"
     "  x@24 t- @25 L E\n"
     "observer odd 4 3\n"
     "observer odd 8 1\n"
     "observer odd 13 1"},
    {"packed lines and written depths", u"^2A b^3C^^10D^ 4E^12F:1",
     "D2 ls41 i0 @2\n"
     "  A@2 t20 @3\n"
     "  b@4 t5e @5 L\n"
     "D3 ls43 i0 @7 L\n"
     "  C@7 t5e @8 L\n"
     "D10 ls44 i0 @12 L\n"
     "  D@12 t5e @13 L\n"
     "D0 ls45 i1 @16 L\n"
     "  E@16 t5e @17 L\n"
     "D12 ls46 i0 @20 L\n"
     "  F@20 t3a @21\n"
     "  1@22 t- @23 L E\n"
     "observer odd 16 1"},
    {"digits after indentation are skipped", u"  12A b\n3 C\n007D",
     "D1 ls41 i2 @4\n"
     "  A@4 t20 @5\n"
     "  b@6 ta @7 L\n"
     "D0 ls43 i1 @10 L\n"
     "  C@10 ta @11 L\n"
     "D7 ls44 i0 @15 L\n"
     "  D@15 t- @16 L E\n"
     "observer odd 10 1"},
    {"a huge written depth is capped", u"^99999999999999999999A",
     "D1099511627776 ls41 i0 @21\n"
     "  A@21 t- @22 L E"},
    {"dollar quotes inside expressions", u"T {$\"x\" + $'y${z}'} w",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  _@-1 t7b @2 e0\n"
     "  _@-1 t22 @4 s22\n"
     "  x@5 t22 @6 e0\n"
     "  _@-1 t- @7 e0\n"
     "  _@-1 t2b @8 e0\n"
     "  _@-1 t- @9 e0\n"
     "  _@-1 t22 @11 s27\n"
     "  y@12 t7b @14 e0 s27\n"
     "  z@15 t7d @16 s27\n"
     "  _@-1 t22 @17 e0\n"
     "  _@-1 t- @18\n"
     "  _@-1 t20 @19\n"
     "  w@20 t- @21 L E"},
    {"nested interpolations", u"T $'a${b + $\"c${d}e\"}f' g\nH",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  $@2 t27 @3 s27\n"
     "  a@4 t7b @6 e0 s27\n"
     "  b@7 t- @8 e0 s27\n"
     "  _@-1 t2b @9 e0 s27\n"
     "  _@-1 t- @10 e0 s27\n"
     "  _@-1 t22 @12 s22\n"
     "  c@13 t7b @15 e0 s22\n"
     "  d@16 t7d @17 s22\n"
     "  e@18 t22 @19 e0 s27\n"
     "  _@-1 t7d @20 s27\n"
     "  f@21 t- @22\n"
     "  _@-1 t20 @23\n"
     "  g@24 ta @25 L\n"
     "D0 ls48 i0 @26 L\n"
     "  H@26 t- @27 L E"},
    {"interpolation with braces and operators", u"T $\"${ {a: 1}[k] } and ${f(x, y)}!\" z",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  $@2 t22 @3 s22\n"
     "  _@-1 t7b @5 e0 s22\n"
     "  _@-1 t- @6 e0 s22\n"
     "  _@-1 t7b @7 e1 s22\n"
     "  a@8 t3a @9 e1 s22\n"
     "  _@-1 t- @10 e1 s22\n"
     "  1@11 t7d @12 e0 s22\n"
     "  _@-1 t5b @13 e0 s22\n"
     "  k@14 t5d @15 e0 s22\n"
     "  _@-1 t- @16 e0 s22\n"
     "  _@-1 t7d @17 s22\n"
     "   and @18 t7b @24 e0 s22\n"
     "  f@25 t28 @26 e0 s22\n"
     "  x@27 t2c @28 e0 s22\n"
     "  _@-1 t- @29 e0 s22\n"
     "  y@30 t29 @31 e0 s22\n"
     "  _@-1 t7d @32 s22\n"
     "  !@33 t- @34\n"
     "  _@-1 t20 @35\n"
     "  z@36 t- @37 L E"},
    {"brackets and parentheses in expressions", u"T {a[1] + (b * [2, 3])} x",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  _@-1 t7b @2 e0\n"
     "  a@3 t5b @4 e0\n"
     "  1@5 t5d @6 e0\n"
     "  _@-1 t- @7 e0\n"
     "  _@-1 t2b @8 e0\n"
     "  _@-1 t- @9 e0\n"
     "  _@-1 t28 @10 e0\n"
     "  b@11 t- @12 e0\n"
     "  _@-1 t2a @13 e0\n"
     "  _@-1 t- @14 e0\n"
     "  _@-1 t5b @15 e0\n"
     "  2@16 t2c @17 e0\n"
     "  _@-1 t- @18 e0\n"
     "  3@19 t5d @20 e0\n"
     "  _@-1 t29 @21 e0\n"
     "  _@-1 t- @22\n"
     "  _@-1 t20 @23\n"
     "  x@24 t- @25 L E"},
    {"collection brackets", u"items:[[1],[2, a[3]]] x:[a b] y:a[b] z:]",
     "D0 ls69 i0 @0\n"
     "  items@0 t3a @5\n"
     "  [@6 t- @6 b1\n"
     "  [@7 t- @7 b2\n"
     "  1@8 t5d @9 b1\n"
     "  _@-1 t2c @10 b1\n"
     "  [@11 t- @11 b2\n"
     "  2@12 t2c @13 b2\n"
     "  _@-1 t20 @14 b2\n"
     "  a[3@15 t5d @18 b1\n"
     "  _@-1 t5d @19\n"
     "  ]@20 t20 @21\n"
     "  x@22 t3a @23\n"
     "  [@24 t- @24 b1\n"
     "  a@25 t20 @26 b1\n"
     "  b@27 t5d @28\n"
     "  _@-1 t20 @29\n"
     "  y@30 t3a @31\n"
     "  a[b]@32 t20 @36\n"
     "  z@37 t3a @38\n"
     "  ]@39 t- @40 L E"},
    {"parentheses around arguments", u"onTap:(a, b) {f(a)} (c) d) e",
     "D0 ls6f i0 @0\n"
     "  onTap@0 t3a @5\n"
     "  _@-1 t- @6 p\n"
     "  a@7 t2c @8 p\n"
     "  _@-1 t20 @9 p\n"
     "  b@10 t- @11\n"
     "  _@-1 t20 @12\n"
     "  _@-1 t7b @13 e0\n"
     "  f@14 t28 @15 e0\n"
     "  a@16 t29 @17 e0\n"
     "  _@-1 t- @18\n"
     "  _@-1 t20 @19\n"
     "  _@-1 t- @20 p\n"
     "  c@21 t- @22\n"
     "  _@-1 t20 @23\n"
     "  d)@24 t20 @26\n"
     "  e@27 t- @28 L E"},
    {"surrogate pairs in every state",
     u"T \xD83D"
     u"\xDE00 '\xD83D"
     u"\xDE00' {\xD83D"
     u"\xDE00 + x} $'\xD83D"
     u"\xDE00${y}\xD83D"
     u"\xDE00' a\xD83D"
     u"\xDE00"
     u"b",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  <d83d><de00>@2 t20 @4\n"
     "  '<d83d><de00>'@5 t20 @9\n"
     "  _@-1 t7b @10 e0\n"
     "  <d83d><de00>@11 t- @13 e0\n"
     "  _@-1 t2b @14 e0\n"
     "  _@-1 t- @15 e0\n"
     "  x@16 t- @17\n"
     "  _@-1 t20 @18\n"
     "  $@19 t27 @20 s27\n"
     "  <d83d><de00>@21 t7b @24 e0 s27\n"
     "  y@25 t7d @26 s27\n"
     "  <d83d><de00>@27 t- @29\n"
     "  _@-1 t20 @30\n"
     "  a<d83d><de00>b@31 t- @35 L E"},
    {"a lone high surrogate at the end", u"T a\xD83D",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  a<d83d>@2 t- @4 L E"},
    {"lone surrogates inside tokens",
     u"T a\xD83D"
     u"b \xDE00"
     u"c {\xD83D} '\xD83D'",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  a<d83d>b@2 t20 @5\n"
     "  <de00>c@6 t20 @8\n"
     "  _@-1 t7b @9 e0\n"
     "  <d83d>@10 t- @11\n"
     "  _@-1 t20 @12\n"
     "  '<d83d>'@13 t- @16 L E"},
    {"an unterminated literal", u"T 'abc\nRow",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  'abc\\nRow@2 t- @10 L E"},
    {"an unterminated expression", u"T {a + \nb",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  _@-1 t7b @2 e0\n"
     "  a@3 t- @4 e0\n"
     "  _@-1 t2b @5 e0\n"
     "  _@-1 t- @6 e0\n"
     "  _@-1 t- @7 e0\n"
     "  b@8 t- @9 e0 L E"},
    {"an unterminated interpolation", u"T $'abc${x",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  $@2 t27 @3 s27\n"
     "  abc@4 t7b @8 e0 s27\n"
     "  x@9 t- @10 e0 s27 L E"},
    {"an unterminated interpolated string", u"T $'abc\nRow x",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  $@2 t27 @3 s27\n"
     "  abc\\nRow x@4 t- @13 s27 L E"},
    {"held-back characters at the end of the input", u"A /",
     "D0 ls41 i0 @0\n"
     "  A@0 t20 @1\n"
     "  /@2 t- @3 L E"},
    {"a dollar at the end of the input", u"A $",
     "D0 ls41 i0 @0\n"
     "  A@0 t20 @1\n"
     "  $@2 t- @3 L E"},
    {"a dollar at the end of an expression", u"T {a $",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  _@-1 t7b @2 e0\n"
     "  a@3 t- @4 e0\n"
     "  $@5 t- @6 e0 L E"},
    {"a dollar at the end of a string", u"T $'a$",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  $@2 t27 @3 s27\n"
     "  a$@4 t- @6 s27 L E"},
    {"a dollar that opens nothing", u"A $b c $'x$y $' $\"q\" {a $ b}",
     "D0 ls41 i0 @0\n"
     "  A@0 t20 @1\n"
     "  $b@2 t20 @4\n"
     "  c@5 t20 @6\n"
     "  $@7 t27 @8 s27\n"
     "  x$y $@9 t- @14\n"
     "  _@-1 t20 @15\n"
     "  $@16 t22 @17 s22\n"
     "  q@18 t- @19\n"
     "  _@-1 t20 @20\n"
     "  _@-1 t7b @21 e0\n"
     "  a@22 t- @23 e0\n"
     "  $@24 t- @25 e0\n"
     "  b@26 t- @27\n"
     "  _@-1 t- @28 L E"},
    {"an escape at the end of a literal", u"T 'a\\",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  'a@2 t- @5 L E"},
    {"escapes in literals and strings", u"T 'a\\'b' \"c\\\"d\" $'e\\'f' g",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  'a\\'b'@2 t20 @8\n"
     "  \"c\\\"d\"@9 t20 @15\n"
     "  $@16 t27 @17 s27\n"
     "  e\\@18 t- @20\n"
     "  f' g@21 t- @25 L E"},
    {"literals inside expressions", u"T {a == 'x y' + \"z\"} $'${'q'}' w",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  _@-1 t7b @2 e0\n"
     "  a@3 t- @4 e0\n"
     "  _@-1 t3d @5 e0\n"
     "  _@-1 t3d @6 e0\n"
     "  _@-1 t- @7 e0\n"
     "  'x y'@8 t- @13 e0\n"
     "  _@-1 t2b @14 e0\n"
     "  _@-1 t- @15 e0\n"
     "  \"z\"@16 t- @19\n"
     "  _@-1 t20 @20\n"
     "  $@21 t27 @22 s27\n"
     "  _@-1 t7b @24 e0 s27\n"
     "  'q'@25 t- @27 e0 s27\n"
     "  _@-1 t7d @28 s27\n"
     "  _@-1 t- @29\n"
     "  _@-1 t20 @30\n"
     "  w@31 t- @32 L E"},
    {"a literal goes on after its quote inside an expression", u"T {'a'b c}",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  _@-1 t7b @2 e0\n"
     "  'a'b@3 t- @7 e0\n"
     "  c@8 t- @9\n"
     "  _@-1 t- @10 L E"},
    {"carriage returns and line feeds", u"A b\r\n  C\r\n\r\nD\rE",
     "D0 ls41 i0 @0\n"
     "  A@0 t20 @1\n"
     "  b@2 td @3 L\n"
     "D1 ls43 i2 @7 L\n"
     "  C@7 td @8 L\n"
     "D0 ls44 i0 @12 L\n"
     "  D@12 td @13 L\n"
     "D0 ls45 i0 @14 L\n"
     "  E@14 t- @15 L E"},
    {"line breaks inside strings and expressions", u"T $'a\nb' {c\r\nd} e\nF",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  $@2 t27 @3 s27\n"
     "  a\\nb@4 t- @7\n"
     "  _@-1 t20 @8\n"
     "  _@-1 t7b @9 e0\n"
     "  c@10 t- @11 e0\n"
     "  _@-1 t- @12 e0\n"
     "  d@13 t- @14\n"
     "  _@-1 t20 @15\n"
     "  e@16 ta @17 L\n"
     "D0 ls46 i0 @18 L\n"
     "  F@18 t- @19 L E"},
    {"tabs and odd indentation", u"\tA\n   B\n  \t C\n     D\n \n  E",
     "D0 ls9 i0 @0\n"
     "  \\tA@0 ta @2 L\n"
     "D1 ls42 i3 @6 L\n"
     "  B@6 ta @7 L\n"
     "D1 ls9 i2 @10 L\n"
     "  \\t@10 t20 @11\n"
     "  C@12 ta @13 L\n"
     "D2 ls44 i5 @19 L\n"
     "  D@19 ta @20 L\n"
     "D1 ls45 i2 @25 L\n"
     "  E@25 t- @26 L E\n"
     "observer tab 0\n"
     "observer odd 6 3\n"
     "observer tab 10\n"
     "observer odd 19 5"},
    {"every expression operator", u"T {!a%b&c*d-e/f:g;h<i=j>k?l|m~n^o,p(q)r[s]t}",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  _@-1 t7b @2 e0\n"
     "  _@-1 t21 @3 e0\n"
     "  a@4 t25 @5 e0\n"
     "  b@6 t26 @7 e0\n"
     "  c@8 t2a @9 e0\n"
     "  d@10 t2d @11 e0\n"
     "  e@12 t2f @13 e0\n"
     "  f@14 t3a @15 e0\n"
     "  g@16 t3b @17 e0\n"
     "  h@18 t3c @19 e0\n"
     "  i@20 t3d @21 e0\n"
     "  j@22 t3e @23 e0\n"
     "  k@24 t3f @25 e0\n"
     "  l@26 t7c @27 e0\n"
     "  m@28 t7e @29 e0\n"
     "  n@30 t5e @31 e0\n"
     "  o@32 t2c @33 e0\n"
     "  p@34 t28 @35 e0\n"
     "  q@36 t29 @37 e0\n"
     "  r@38 t5b @39 e0\n"
     "  s@40 t5d @41 e0\n"
     "  t@42 t- @43\n"
     "  _@-1 t- @44 L E"},
    {"word characters", u"a.b#c@d_e f0.5 #x @y",
     "D0 ls61 i0 @0\n"
     "  a.b#c@d_e@0 t20 @9\n"
     "  f0.5@10 t20 @14\n"
     "  #x@15 t20 @17\n"
     "  @y@18 t- @20 L E"},
    {"separators in the normal state", u"A: b , c:d,e :f  g",
     "D0 ls41 i0 @0\n"
     "  A@0 t3a @1\n"
     "  _@-1 t20 @2\n"
     "  b@3 t20 @4\n"
     "  _@-1 t2c @5\n"
     "  _@-1 t20 @6\n"
     "  c@7 t3a @8\n"
     "  d@9 t2c @10\n"
     "  e@11 t20 @12\n"
     "  _@-1 t3a @13\n"
     "  f@14 t20 @15\n"
     "  _@-1 t20 @16\n"
     "  g@17 t- @18 L E"},
    {"closing characters without an opening one", u"A } ) ] b",
     "D0 ls41 i0 @0\n"
     "  A@0 t20 @1\n"
     "  }@2 t20 @3\n"
     "  )@4 t20 @5\n"
     "  ]@6 t20 @7\n"
     "  b@8 t- @9 L E"},
    {"a bracket inside a word", u"a[b] c [d",
     "D0 ls61 i0 @0\n"
     "  a[b]@0 t20 @4\n"
     "  c@5 t20 @6\n"
     "  [@7 t- @7 b1\n"
     "  d@8 t- @9 b1 L E"},
    {"a brace at the start of a line", u"{a}\n{b\nc}",
     "D0 ls7b i0 @0\n"
     "  {a}@0 ta @3 L\n"
     "D0 ls7b i0 @4 L\n"
     "  {b@4 ta @6 L\n"
     "D0 ls63 i0 @7 L\n"
     "  c}@7 t- @9 L E"},
    {"a closing brace ends a string expression", u"T $'${a}}b'",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  $@2 t27 @3 s27\n"
     "  _@-1 t7b @5 e0 s27\n"
     "  a@6 t7d @7 s27\n"
     "  }b@8 t- @10\n"
     "  _@-1 t- @11 L E"},
    {"an expression opens inside parentheses", u"f:(a) {b} (c {d})",
     "D0 ls66 i0 @0\n"
     "  f@0 t3a @1\n"
     "  _@-1 t- @2 p\n"
     "  a@3 t- @4\n"
     "  _@-1 t20 @5\n"
     "  _@-1 t7b @6 e0\n"
     "  b@7 t- @8\n"
     "  _@-1 t20 @9\n"
     "  _@-1 t- @10 p\n"
     "  c@11 t20 @12 p\n"
     "  _@-1 t7b @13 e0 p\n"
     "  d@14 t- @15 p\n"
     "  _@-1 t- @16\n"
     "  _@-1 t- @17 L E"},
    {"caret inside strings, literals and brackets", u"T $'a^b' 'c^d' [e^f] g",
     "D0 ls54 i0 @0\n"
     "  T@0 t20 @1\n"
     "  $@2 t27 @3 s27\n"
     "  a^b@4 t- @7\n"
     "  _@-1 t20 @8\n"
     "  'c^d'@9 t20 @14\n"
     "  [@15 t- @15 b1\n"
     "  e@16 t5e @17 L\n"
     "D0 ls66 i0 @18 L\n"
     "  f]@18 t20 @20\n"
     "  g@21 t- @22 L E"},
    {"only spaces", u"   ",
     "D1 ls- i0 @3 E\n"
     "  _@-1 t- @3 L E"},
    {"only a line break", u"\n",
     "D0 ls- i0 @1 E\n"
     "  _@-1 t- @1 L E"},
    {"a single word", u"A",
     "D0 ls41 i0 @0\n"
     "  A@0 t- @1 L E"},
    {"non-ascii letters", u"T\u00EBxt na\u00EFve:\u00FC {\u00E9 + \u00DF}",
     "D0 ls54 i0 @0\n"
     "  T<eb>xt@0 t20 @4\n"
     "  na<ef>ve@5 t3a @10\n"
     "  <fc>@11 t20 @12\n"
     "  _@-1 t7b @13 e0\n"
     "  <e9>@14 t- @15 e0\n"
     "  _@-1 t2b @16 e0\n"
     "  _@-1 t- @17 e0\n"
     "  <df>@18 t- @19\n"
     "  _@-1 t- @20 L E"},
};

// Failures name the case; without this overload they would show only the bytes of its three
// pointers.
void PrintTo(const ExactCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

// Separate from the compact suite because the parameter type differs: a suite takes one type of
// parameter.
class ContentIteratorExactTraceTest : public ::testing::TestWithParam<ExactCase> {};

// Pins every token, terminator, position and state of inputs that mix the rules of several states,
// so that a faster reading loop is held to exactly the same results.
TEST_P(ContentIteratorExactTraceTest, ReportsExactlyTheSameReadsAndStates)
{
    const ExactCase& testCase = GetParam();
    // The whole trace is compared as one string, so a single changed offset or flag fails the
    // case, as does an additional read or observer report.
    EXPECT_EQ(exactTrace(QString::fromUtf16(testCase.text)), QString::fromUtf8(testCase.expected));
}

// Each entry of the table becomes a test of its own, so a new case needs nothing but a new entry
// with a name of its own.
INSTANTIATE_TEST_SUITE_P(Cases, ContentIteratorExactTraceTest, ::testing::ValuesIn(kExactCases),
                         quorl::testing::NameFromCase{});

} // namespace
} // namespace quorl
