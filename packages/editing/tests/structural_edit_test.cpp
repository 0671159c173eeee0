// The golden table of structural edits: every case gives a source, one edit and either the exact
// text it produces or the exact error message.

#include "editing/edit_document.h"
#include "editing/keyframe_edit.h"
#include "editing/padding_directive.h"
#include "editing/source_line_scan.h"
#include "editing/structural_edit.h"
#include "editing/structural_edit_error.h"
#include "element_parser/markup/element.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorl {
namespace {

using Edit = std::function<Result<QString>(const QString& text)>;

// The offset of the first occurrence of `needle`: elements are addressed by where their name is.
qint64 at(const QString& text, const QString& needle)
{
    // A missing needle fails the expectation but does not stop the test: -1 is returned, and the
    // edit then runs with an offset that is no element. Where a word occurs more than once, cases
    // pass a longer needle, such as "Text 'a'", to pick the intended element.
    const qsizetype offset = text.indexOf(needle);
    EXPECT_GE(offset, 0) << "no " << needle.toStdString() << " in the source";
    return offset;
}

qint64 at(const QString& text, const char* needle)
{
    return at(text, QString::fromUtf8(needle));
}

// One row of the table. The offset is worked out inside the edit from the text it receives, so a
// row needs no hand-counted positions.
struct WriteCase {
    // Also becomes part of the test's name through the generator at the end of each suite, so it
    // must be letters and digits and differ from the others in its suite.
    const char* name;
    QString source;
    Edit edit;
    // The text the edit gives, or (when `error` is set) nothing.
    QString expected;
    // Left empty for a case that succeeds. A non-empty message switches the test to expecting a
    // failure, and the expected text is then ignored.
    QString error = {};
};

// GoogleTest finds this by argument type and prints the case name in reports instead of the raw
// bytes of the struct.
void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class StructuralWriteTest : public ::testing::TestWithParam<WriteCase> {};

// The same body serves the suites below; they differ in their tables and not in how a result is
// judged.
TEST_P(StructuralWriteTest, GivesTheGoldenTextOrError)
{
    const WriteCase& c = GetParam();
    const Result<QString> result = c.edit(c.source);
    // The message decides the branch, so an edit that succeeds where an error was expected stops
    // here and shows the text it gave. The kind is compared as well as the message, which keeps an
    // error from another layer from passing.
    if (!c.error.isEmpty()) {
        ASSERT_FALSE(result.has_value()) << "gave: " << result->toStdString();
        EXPECT_EQ(result.error().kind, kStructuralEditErrorKind);
        EXPECT_EQ(result.error().message, c.error);
        return;
    }
    ASSERT_TRUE(result.has_value()) << result.error().message.toStdString();
    EXPECT_EQ(*result, c.expected);
}

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// ---- Parameters

INSTANTIATE_TEST_SUITE_P(
    SetParam, StructuralWriteTest,
    ::testing::
        Values(WriteCase{"ReplacesTheValueInPlace", s("Text \"a\" size:12 color:red\n"),
                         [](const QString& t) {
                             // The span that gets replaced is the value "12" alone, so the order
                             // of the parameters and the rest of the line stay as written.
                             return QuorlStructuralEdit::setParam(t, at(t, "Text"), {s("size")},
                                                                  s("14"));
                         },
                         s("Text \"a\" size:14 color:red\n")},
               WriteCase{"AppendsAMissingParameter", s("Text \"a\"\n"),
                         [](const QString& t) {
                             // A parameter that is not there yet goes to the end of the element's
                             // line, after one blank and before the line feed.
                             return QuorlStructuralEdit::setParam(t, at(t, "Text"), {s("size")},
                                                                  s("14"));
                         },
                         s("Text \"a\" size:14\n")},
               WriteCase{"AppendsBeforeATrailingComment", s("Text 'a' // greeting\nRow\n"),
                         [](const QString& t) {
                             // The end of the line's content is what counts, not the end of the
                             // line: text placed after the two slashes would belong to the comment
                             // and not reach the element.
                             return QuorlStructuralEdit::setParam(t, at(t, "Text"), {s("size")},
                                                                  s("14"));
                         },
                         s("Text 'a' size:14 // greeting\nRow\n")},
               WriteCase{"KeepsTheBlankOfNameColonBlankValue", s("Box\n  width: 10\n  Text 'a'\n"),
                         [](const QString& t) {
                             // The value starts after the blank that follows the colon, so that
                             // blank survives. It also shows that a parameter on its own line
                             // below the header is found and changed there, not added to the
                             // header.
                             return QuorlStructuralEdit::setParam(t, at(t, "Box"), {s("width")},
                                                                  s("20"));
                         },
                         s("Box\n  width: 20\n  Text 'a'\n")},
               WriteCase{"ChangesTheValueTheParserKeeps", s("Text 'a' size:12\n  size: 13\n"),
                         [](const QString& t) {
                             // The parameter is written twice and the parser keeps the later one.
                             // Changing the 12 in the header would have no effect, so the 13 on
                             // the second line is the one replaced.
                             return QuorlStructuralEdit::setParam(t, at(t, "Text"), {s("size")},
                                                                  s("14"));
                         },
                         s("Text 'a' size:12\n  size: 14\n")},
               WriteCase{"KeepsAReactiveParameterReactive", s("State @count:0\n"),
                         [](const QString& t) {
                             // The path says "count" without the mark, yet it matches "@count".
                             // Because the value alone is replaced, the mark stays.
                             return QuorlStructuralEdit::setParam(t, at(t, "State"), {s("count")},
                                                                  s("5"));
                         },
                         s("State @count:5\n")},
               WriteCase{"AppendsAfterAnExpressionThatRunsOverLines",
                         s("Total value:{\n  a +\n  b\n}\nNext\n"),
                         [](const QString& t) {
                             // The brace opened on the first line closes on the fourth, so the
                             // element's line ends there. Appending at the first line feed would
                             // put the parameter inside the expression.
                             return QuorlStructuralEdit::setParam(t, at(t, "Total"), {s("size")},
                                                                  s("2"));
                         },
                         s("Total value:{\n  a +\n  b\n} size:2\nNext\n")},
               WriteCase{"ReplacesASingleQuotedValueWithBlanks", s("Text label:'a b' size:1\n"),
                         [](const QString& t) {
                             // The old value reaches to its closing quote. Stopping at the first
                             // blank would leave "b'" behind as a stray piece.
                             return QuorlStructuralEdit::setParam(t, at(t, "Text"), {s("label")},
                                                                  s("'c'"));
                         },
                         s("Text label:'c' size:1\n")},
               WriteCase{"InsertsBeforeTheCarriageReturnOfACrlfLine", s("Text 'a'\r\nRow\r\n"),
                         [](const QString& t) {
                             // The insertion point lies before both characters of the line ending;
                             // otherwise the carriage return would end up in the middle of the
                             // line.
                             return QuorlStructuralEdit::setParam(t, at(t, "Text"), {s("size")},
                                                                  s("14"));
                         },
                         s("Text 'a' size:14\r\nRow\r\n")},
               WriteCase{"CreatesAMissingBlockLineUnderTheHeader", s("Box color:red\n  Text 'a'\n"),
                         [](const QString& t) {
                             // Box has no padding line, so one is made directly under the header,
                             // ahead of the child and at the child's indentation.
                             return QuorlStructuralEdit::setParam(
                                 t, at(t, "Box"), {s("#padding"), s("left")}, s("8"));
                         },
                         s("Box color:red\n  #padding left:8\n  Text 'a'\n")},
               WriteCase{"CreatesBlockLinesWithTheFilesLineEnding", s("Box\r\n  Text 'a'\r\n"),
                         [](const QString& t) {
                             // The new line ends the way the file's lines do, so a file with
                             // two-character endings does not become mixed.
                             return QuorlStructuralEdit::setParam(
                                 t, at(t, "Box"), {s("#padding"), s("left")}, s("8"));
                         },
                         s("Box\r\n  #padding left:8\r\n  Text 'a'\r\n")},
               WriteCase{"CreatesNestedBlocksOneLevelAtATime", s("Field\n"),
                         [](const QString& t) {
                             // A missing outer block is created first, then the inner one two
                             // blanks deeper. The parameter goes on the innermost line: the
                             // decoration line holds nothing itself.
                             return QuorlStructuralEdit::setParam(
                                 t, at(t, "Field"), {s("#decoration"), s("#shadow"), s("blur")},
                                 s("2"));
                         },
                         s("Field\n  #decoration\n    #shadow blur:2\n")},
               WriteCase{"CreatesABlockAtTheEndOfADocumentWithoutFinalLineFeed", s("Box"),
                         [](const QString& t) {
                             // The source has no final line feed and the result has none either.
                             // setPadding, given the same source further down, ends its text with
                             // one.
                             return QuorlStructuralEdit::setParam(
                                 t, at(t, "Box"), {s("#padding"), s("top")}, s("4"));
                         },
                         s("Box\n  #padding top:4")},
               WriteCase{"SetsAParameterOfAnExistingBlock", s("Box\n  #padding left:8\n"),
                         [](const QString& t) {
                             // The block exists but lacks this parameter, so it is appended to the
                             // block's line and not to the header of Box.
                             return QuorlStructuralEdit::setParam(
                                 t, at(t, "Box"), {s("#padding"), s("top")}, s("4"));
                         },
                         s("Box\n  #padding left:8 top:4\n")},
               WriteCase{"FindsABlockTheParserAttachesAtFourSpaces",
                         s("Box\n    #padding left:8\n"),
                         [](const QString& t) {
                             // Four blanks are more than the usual step of two, but the parser
                             // still gives the block to Box. Looking for it at a fixed indentation
                             // would miss it and create a second padding line.
                             return QuorlStructuralEdit::setParam(
                                 t, at(t, "Box"), {s("#padding"), s("left")}, s("2"));
                         },
                         s("Box\n    #padding left:2\n")},
               WriteCase{"WritesTheValueAsGiven", s("Text 'a'\n"),
                         [](const QString& t) {
                             // The quotes are part of the value passed in. setParam adds none, so
                             // a caller with text that holds blanks has to quote it first.
                             return QuorlStructuralEdit::setParam(t, at(t, "Text"), {s("title")},
                                                                  s("\"two words\""));
                         },
                         s("Text 'a' title:\"two words\"\n")},
               WriteCase{"RefusesAnUnquotedBlank",
                         s("Text 'a'\n"),
                         [](const QString& t) {
                             // Unquoted, the second word would be read as something apart from the
                             // parameter, so the value is refused instead of being quoted on the
                             // caller's behalf.
                             return QuorlStructuralEdit::setParam(t, at(t, "Text"), {s("title")},
                                                                  s("two words"));
                         },
                         {},
                         s("not a single value: quotes and braces must close, and a space must be "
                           "quoted")},
               WriteCase{"RefusesAnEmptyValue",
                         s("Text 'a'\n"),
                         [](const QString& t) {
                             // Blanks alone count as empty.
                             return QuorlStructuralEdit::setParam(t, at(t, "Text"), {s("title")},
                                                                  s("  "));
                         },
                         {},
                         s("empty value: a parameter without a value does not parse")},
               WriteCase{"RefusesALineFeed",
                         s("Text 'a'\n"),
                         [](const QString& t) {
                             // A line feed would end the element's line in the middle of the
                             // value.
                             return QuorlStructuralEdit::setParam(t, at(t, "Text"), {s("title")},
                                                                  s("a\nb"));
                         },
                         {},
                         s("a value cannot contain a newline")},
               WriteCase{"RefusesAValueThatWouldStartAComment",
                         s("Text 'a'\n"),
                         [](const QString& t) {
                             // Outside quotes the two slashes start a comment and would cut the
                             // value short. The error is the same one an unquoted blank gives.
                             return QuorlStructuralEdit::setParam(t, at(t, "Text"), {s("src")},
                                                                  s("http://x.org/a.png"));
                         },
                         {},
                         s("not a single value: quotes and braces must close, and a space must be "
                           "quoted")},
               WriteCase{"RefusesAnEmptyPath",
                         s("Text 'a'\n"),
                         [](const QString& t) {
                             return QuorlStructuralEdit::setParam(t, at(t, "Text"), {}, s("1"));
                         },
                         {},
                         s("empty parameter path")},
               WriteCase{"RefusesAPathEndingAtABlock",
                         s("Text 'a'\n"),
                         [](const QString& t) {
                             // A path such as "#padding" names a line and not a value, so there is
                             // nothing to write the "1" to.
                             return QuorlStructuralEdit::setParam(t, at(t, "Text"), {s("#padding")},
                                                                  s("1"));
                         },
                         {},
                         s("a path must end at a parameter, not a block")},
               WriteCase{"RefusesAPlainSegmentBeforeTheLast",
                         s("Text 'a'\n"),
                         [](const QString& t) {
                             // A plain parameter cannot hold others: "style" would have to be a
                             // block for "size" to live inside it.
                             return QuorlStructuralEdit::setParam(t, at(t, "Text"),
                                                                  {s("style"), s("size")}, s("1"));
                         },
                         {},
                         s("every segment before the last must be a `#`-block")},
               WriteCase{"RefusesAnOffsetInsideTheName",
                         s("Text 'a'\n"),
                         [](const QString& t) {
                             // The offset must be the first character of the name. Offset 1 is the
                             // "e" of Text, and it is not rounded to the element around it.
                             return QuorlStructuralEdit::setParam(t, at(t, "Text") + 1, {s("size")},
                                                                  s("1"));
                         },
                         {},
                         s("no element at sourceOffset 1")},
               // -1 is the root's "no place" marker, not an element's offset.
               WriteCase{"RefusesANegativeOffset",
                         s(""),
                         [](const QString& t) {
                             return QuorlStructuralEdit::setParam(t, -1, {s("size")}, s("1"));
                         },
                         {},
                         s("no element at sourceOffset -1")},
               WriteCase{"RefusesTheRootAtItsParameterLine",
                         s("Text 'a'\n:"),
                         [](const QString& t) {
                             // The quoted text takes offsets 0 to 7 and the line feed 8, so the
                             // colon stands at 9. Its line carries parameters of the root, and the
                             // root cannot be addressed as an element.
                             return QuorlStructuralEdit::setParam(t, at(t, ":"), {s("size")},
                                                                  s("1"));
                         },
                         {},
                         s("no element at sourceOffset 9")},
               WriteCase{"RefusesANegativeOffsetInADocument",
                         s("Text 'a'\n"),
                         [](const QString& t) { return QuorlStructuralEdit::deleteElement(t, -1); },
                         {},
                         s("no element at sourceOffset -1")},
               WriteCase{"RefusesAPackedDocument",
                         s("#packed T:Text\n^0T 'a'"),
                         [](const QString& t) {
                             // The offset points at a real name; the document as a whole is
                             // refused because of its first line, before the element matters.
                             return QuorlStructuralEdit::setParam(t, at(t, "T 'a'"), {s("size")},
                                                                  s("1"));
                         },
                         {},
                         s("a packed document cannot be edited: unpack it first")}),
    [](const auto& info) { return std::string(info.param.name); });

// Removal has to leave text that still parses the same way for what remains, so these cases watch
// the blanks, the emptied lines and the marks around the removed parameter.
INSTANTIATE_TEST_SUITE_P(
    UnsetParam, StructuralWriteTest,
    ::testing::Values(
        WriteCase{"RemovesTheParameterAndItsBlank", s("Text 'a' size:12 color:red\n"),
                  [](const QString& t) {
                      // One of the two blanks around the parameter goes with it, so no double
                      // blank is left between the literal and the color.
                      return QuorlStructuralEdit::unsetParam(t, at(t, "Text"), {s("size")});
                  },
                  s("Text 'a' color:red\n")},
        WriteCase{
            "RemovesABlockLineLeftEmpty", s("Box\n  #padding left:8\n  Text 'a'\n"),
            [](const QString& t) {
                // Without its last parameter the padding line would say nothing, so the line is
                // removed together with its line feed.
                return QuorlStructuralEdit::unsetParam(t, at(t, "Box"), {s("#padding"), s("left")});
            },
            s("Box\n  Text 'a'\n")},
        WriteCase{
            "KeepsABlockLineWithOtherParameters", s("Box\n  #padding left:8 top:4\n"),
            [](const QString& t) {
                return QuorlStructuralEdit::unsetParam(t, at(t, "Box"), {s("#padding"), s("left")});
            },
            s("Box\n  #padding top:4\n")},
        WriteCase{"LeavesTheTextAloneWithoutTheParameter", s("Text 'a'\n"),
                  [](const QString& t) {
                      // A missing parameter is a success with the text unchanged, not an error, so
                      // a caller need not look first.
                      return QuorlStructuralEdit::unsetParam(t, at(t, "Text"), {s("size")});
                  },
                  s("Text 'a'\n")},
        WriteCase{"RemovesAParameterLineBelowTheHeader", s("Box\n  width: 10\n  Text 'a'\n"),
                  [](const QString& t) {
                      return QuorlStructuralEdit::unsetParam(t, at(t, "Box"), {s("width")});
                  },
                  s("Box\n  Text 'a'\n")},
        WriteCase{"RemovesEveryOccurrence", s("Text 'a' size:12\n  size: 13\n"),
                  [](const QString& t) {
                      // Removing the second one alone would bring the 12 in the header back into
                      // force. Both go, and the line that held the second is dropped because it is
                      // empty.
                      return QuorlStructuralEdit::unsetParam(t, at(t, "Text"), {s("size")});
                  },
                  s("Text 'a'\n")},
        WriteCase{"KeepsAContinuationLineReadableAsOne", s("Box\n  :key:value 'x'\n"),
                  [](const QString& t) {
                      // The leading colon marks the line as more parameters of Box, not as a
                      // child. It has to stay in front of the argument that is left.
                      return QuorlStructuralEdit::unsetParam(t, at(t, "Box"), {s("key")});
                  },
                  s("Box\n  :'x'\n")},
        WriteCase{"KeepsATrailingComment", s("Text 'a' size:1 // note\n"),
                  [](const QString& t) {
                      // The blank before the comment is kept, so the slashes do not run into the
                      // literal.
                      return QuorlStructuralEdit::unsetParam(t, at(t, "Text"), {s("size")});
                  },
                  s("Text 'a' // note\n")}),
    [](const auto& info) { return std::string(info.param.name); });

// Arguments are values written without a name, counted from zero. Literals are the quoted first
// argument of an element, and setTextLiteral does the quoting and escaping that setArgument leaves
// to its caller.
INSTANTIATE_TEST_SUITE_P(
    ArgumentsAndLiterals, StructuralWriteTest,
    ::testing::Values(
        WriteCase{"ReplacesAPositionalArgument", s("Image 'a.png' fit:cover\n"),
                  [](const QString& t) {
                      // Blanks around the new value are trimmed before it is written, so the line
                      // does not gain extra ones.
                      return QuorlStructuralEdit::setArgument(t, 0, at(t, "Image"), s(" 'b.png' "));
                  },
                  s("Image 'b.png' fit:cover\n")},
        WriteCase{"ReplacesAnArgumentWrittenAfterANamedParameter", s("Image fit:cover 'a.png'\n"),
                  [](const QString& t) {
                      // Named parameters do not take part in the count, so index 0 is the path
                      // even though "fit:cover" comes first.
                      return QuorlStructuralEdit::setArgument(t, 0, at(t, "Image"), s("'b.png'"));
                  },
                  s("Image fit:cover 'b.png'\n")},
        WriteCase{"RefusesAnIndexPastTheArguments",
                  s("Image 'a.png'\n"),
                  [](const QString& t) {
                      // The index starts at zero, so a line with one argument has no index 1. The
                      // value is not appended as a new argument.
                      return QuorlStructuralEdit::setArgument(t, 1, at(t, "Image"), s("'b.png'"));
                  },
                  {},
                  s("no argument #1 here: the line has 1")},
        WriteCase{"RefusesAnEmptyArgument",
                  s("Image 'a.png'\n"),
                  [](const QString& t) {
                      return QuorlStructuralEdit::setArgument(t, 0, at(t, "Image"), s(""));
                  },
                  {},
                  s("empty value: an argument without a value does not parse")},
        WriteCase{"EscapesDoubleQuotesOfTheLiteral", s("Text \"hi\" size:2\n"),
                  [](const QString& t) {
                      // The backslash is escaped as well as the quotes; a bare one would be read
                      // as the start of an escape together with the character after it.
                      return QuorlStructuralEdit::setTextLiteral(t, at(t, "Text"),
                                                                 s("say \"yes\" \\o/"));
                  },
                  s("Text \"say \\\"yes\\\" \\\\o/\" size:2\n")},
        WriteCase{"EscapesTheQuoteOfASingleQuotedLiteral", s("Text 'hi'\n"),
                  [](const QString& t) {
                      // The literal keeps the kind of quote it was written with, so the single
                      // quote needs a backslash and the double quotes do not.
                      return QuorlStructuralEdit::setTextLiteral(t, at(t, "Text"),
                                                                 s("it's \"ok\""));
                  },
                  s("Text 'it\\'s \"ok\"'\n")},
        WriteCase{"EscapesALineFeed", s("Text 'hi'\n"),
                  [](const QString& t) {
                      // A carriage return with its line feed counts as one break, like a bare line
                      // feed, so both are written as a backslash and an "n".
                      return QuorlStructuralEdit::setTextLiteral(t, at(t, "Text"), s("a\r\nb\nc"));
                  },
                  s("Text 'a\\nb\\nc'\n")},
        WriteCase{"RefusesAnElementWithoutLiteral",
                  s("Text size:12 'a'\n"),
                  [](const QString& t) {
                      // The quoted text is there, but a named parameter comes before it. An
                      // editable literal has to follow the name directly; readTextLiteral gives
                      // nothing for such a line either.
                      return QuorlStructuralEdit::setTextLiteral(t, at(t, "Text"), s("b"));
                  },
                  {},
                  s("element has no editable string literal")}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Tree

const QString kThree = s("Column\n  // first\n  Text 'a'\n  Text 'b'\n  Text 'c'");

// An element moves or goes as a run of whole lines: the comment lines right above it, its own
// line, and its subtree. A duplicate differs in that the comments above stay with the original and
// are not copied.
INSTANTIATE_TEST_SUITE_P(
    Tree, StructuralWriteTest,
    ::testing::Values(
        WriteCase{"ReorderMovesCommentsAndKeepsTheMissingFinalLineFeed", kThree,
                  [](const QString& t) {
                      // From index 0 to index 2: taking "a" out leaves "b" and "c", and position 2
                      // is then the end. Its comment travels along. The old last line gains a line
                      // feed and the new last line has none, so the text still ends as it did.
                      return QuorlStructuralEdit::reorderChildren(t, 0, at(t, "Column"), 2);
                  },
                  s("Column\n  Text 'b'\n  Text 'c'\n  // first\n  Text 'a'")},
        WriteCase{"ReorderWithEqualIndexesLeavesTheText", s("not even markup {"),
                  [](const QString& t) { return QuorlStructuralEdit::reorderChildren(t, 1, 0, 1); },
                  s("not even markup {")},
        WriteCase{"ReorderNeedsTwoChildren",
                  s("Column\n  Text 'a'\n"),
                  [](const QString& t) {
                      // With one child there is no order to change, and this is reported ahead of
                      // the index, which is also too large here.
                      return QuorlStructuralEdit::reorderChildren(t, 0, at(t, "Column"), 1);
                  },
                  {},
                  s("element has fewer than two reorderable children")},
        WriteCase{"ReorderChecksItsIndexes",
                  kThree,
                  [](const QString& t) {
                      // Three children allow the indexes 0 to 2, so 3 is refused and not taken to
                      // mean the end.
                      return QuorlStructuralEdit::reorderChildren(t, 0, at(t, "Column"), 3);
                  },
                  {},
                  s("index out of range (from=0 to=3, n=3)")},
        WriteCase{"ReparentCountsTheMovedElementAmongTheChildren", kThree,
                  [](const QString& t) {
                      // The index is read while the moved element is still in its old place: a is
                      // 0, b is 1, c is 2. Index 2 means "before c", which gives b, a, c. Read
                      // after the removal, the same 2 would have put it last.
                      return QuorlStructuralEdit::reparent(t, 2, at(t, "Column"),
                                                           at(t, "Text 'a'"));
                  },
                  s("Column\n  Text 'b'\n  // first\n  Text 'a'\n  Text 'c'")},
        WriteCase{"ReparentIntoARowWrapsATextFieldInExpanded",
                  s("Column\n  Row\n    Text 'x'\n  TextField hint:'h'\n"),
                  [](const QString& t) {
                      // Row has one child, so index 1 is its end. The field gets a wrapper line at
                      // the child's indentation of four and moves to six itself.
                      return QuorlStructuralEdit::reparent(t, 1, at(t, "Row"), at(t, "TextField"));
                  },
                  s("Column\n  Row\n    Text 'x'\n    Expanded\n      TextField hint:'h'\n")},
        WriteCase{"ReparentIntoARowLeavesATextAsItIs",
                  s("Column\n  Row\n    Text 'x'\n  Text 'y'\n"),
                  [](const QString& t) {
                      // The wrapper depends on the kind of element: a Text goes in directly, here
                      // ahead of the existing child.
                      return QuorlStructuralEdit::reparent(t, 0, at(t, "Row"), at(t, "Text 'y'"));
                  },
                  s("Column\n  Row\n    Text 'y'\n    Text 'x'\n")},
        WriteCase{"ReparentRemovesTheWrapperItLeftEmpty",
                  s("Row\n  Expanded\n    Text 'a'\n  Text 'b'\n"),
                  [](const QString& t) {
                      // Row has two children, the wrapper and "b", so index 2 is the end. Once "a"
                      // has left, its Expanded holds nothing and is removed in the same edit.
                      return QuorlStructuralEdit::reparent(t, 2, at(t, "Row"), at(t, "Text 'a'"));
                  },
                  s("Row\n  Text 'b'\n  Text 'a'\n")},
        WriteCase{"ReparentLeavesAnUnrelatedSpacerAlone",
                  s("Column\n  Expanded\n  Box\n  Text 'a'\n"),
                  [](const QString& t) {
                      // The Expanded was empty before the move and did not hold the moved element,
                      // so it may be there on purpose and stays. Box had no children; its first
                      // one is indented two blanks deeper than Box.
                      return QuorlStructuralEdit::reparent(t, 0, at(t, "Box"), at(t, "Text 'a'"));
                  },
                  s("Column\n  Expanded\n  Box\n    Text 'a'\n")},
        WriteCase{"ReparentRefusesItsOwnSubtree",
                  s("Column\n  Row\n    Text 'a'\n"),
                  [](const QString& t) {
                      // Text lies inside Row. Moving Row there would cut the whole branch off from
                      // the document.
                      return QuorlStructuralEdit::reparent(t, 0, at(t, "Text"), at(t, "Row"));
                  },
                  {},
                  s("cannot reparent an element into itself or its own subtree")},
        WriteCase{"ReparentChecksTheIndex",
                  s("Column\n  Row\n  Text 'a'\n"),
                  [](const QString& t) {
                      // Row has no children yet, so 0 is the one index it accepts.
                      return QuorlStructuralEdit::reparent(t, 1, at(t, "Row"), at(t, "Text"));
                  },
                  {},
                  s("index out of range (index=1, childCount=0)")},
        WriteCase{
            "ReparentNamesAMissingParent",
            s("Column\n  Text 'a'\n"),
            [](const QString& t) { return QuorlStructuralEdit::reparent(t, 0, 3, at(t, "Text")); },
            {},
            s("no parent element at sourceOffset 3")},
        WriteCase{"DuplicatePlacesTheCopyAfterTheSubtree",
                  s("Column\n  // note\n  Row gap:2\n    Text 'a'\n  Text 'b'\n"),
                  [](const QString& t) { return QuorlStructuralEdit::duplicate(t, at(t, "Row")); },
                  s("Column\n  // note\n  Row gap:2\n    Text 'a'\n  Row gap:2\n    Text 'a'\n"
                    "  Text 'b'\n")},
        WriteCase{"DuplicateOfTheLastElementWithoutFinalLineFeed", s("Column\n  Text 'a'"),
                  [](const QString& t) { return QuorlStructuralEdit::duplicate(t, at(t, "Text")); },
                  s("Column\n  Text 'a'\n  Text 'a'")},
        WriteCase{"DuplicateIntoIndentsUnderTheNewParent",
                  s("Column\n  Text 'a'\n  Row\n    Icon\n"),
                  [](const QString& t) {
                      // The original stays at two blanks while the copy is indented to four, one
                      // step below Row, and takes place 0 ahead of the icon.
                      return QuorlStructuralEdit::duplicateInto(t, 0, at(t, "Text"), at(t, "Row"));
                  },
                  s("Column\n  Text 'a'\n  Row\n    Text 'a'\n    Icon\n")},
        WriteCase{"DuplicateIntoAParentWithoutChildrenAtTheEnd", s("Column\n  Text 'a'\nBox"),
                  [](const QString& t) {
                      // Box is the last line and has no line feed, so one is added before the copy
                      // can go on a line of its own. The result ends with a line feed, unlike
                      // duplicate on the last element.
                      return QuorlStructuralEdit::duplicateInto(t, 0, at(t, "Text"), at(t, "Box"));
                  },
                  s("Column\n  Text 'a'\nBox\n  Text 'a'\n")},
        WriteCase{
            "DeleteTakesCommentsAboveAndTheSubtree",
            s("Column\n  // the row\n  Row\n    #padding all 8\n    Text 'a'\n  Text 'b'\n"),
            [](const QString& t) { return QuorlStructuralEdit::deleteElement(t, at(t, "Row")); },
            s("Column\n  Text 'b'\n")},
        WriteCase{"DeleteRemovesAChainOfWrappersLeftEmpty",
                  s("Column\n  Flexible\n    Expanded\n      Text 'a'\n  Text 'b'\n"),
                  [](const QString& t) {
                      // Removing the text empties Expanded, and removing that empties Flexible, so
                      // the clean-up climbs until it meets a parent that still has a child.
                      return QuorlStructuralEdit::deleteElement(t, at(t, "Text 'a'"));
                  },
                  s("Column\n  Text 'b'\n")},
        WriteCase{"DeleteLeavesAnUnrelatedSpacerAlone",
                  s("Column\n  Expanded\n  Text 'a'\n  Text 'b'\n"),
                  [](const QString& t) {
                      // The clean-up starts from the parent of the deleted element. A sibling that
                      // was empty already is not touched.
                      return QuorlStructuralEdit::deleteElement(t, at(t, "Text 'a'"));
                  },
                  s("Column\n  Expanded\n  Text 'b'\n")},
        WriteCase{
            "DeleteKeepsTheLinesOfAParameterLineAfterChildren", s("Column\n  Text 'a'\n  gap: 8\n"),
            [](const QString& t) { return QuorlStructuralEdit::deleteElement(t, at(t, "Text")); },
            s("Column\n  gap: 8\n")},
        WriteCase{
            "DeleteOfAMultiLineExpressionTakesAllItsLines",
            s("Column\n  Total value:{\n  a +\n  b\n}\n  Text 'b'\n"),
            [](const QString& t) { return QuorlStructuralEdit::deleteElement(t, at(t, "Total")); },
            s("Column\n  Text 'b'\n")},
        WriteCase{"DeleteInACrlfFile", s("Column\r\n  Text 'a'\r\n  Text 'b'\r\n"),
                  [](const QString& t) {
                      // The line goes with both characters of its ending, so no lone carriage
                      // return stays behind.
                      return QuorlStructuralEdit::deleteElement(t, at(t, "Text 'a'"));
                  },
                  s("Column\r\n  Text 'b'\r\n")},
        WriteCase{
            "BlankLinesInsideTheSubtreeGoWithIt", s("Column\n\n  Text 'a'\nRow\n"),
            [](const QString& t) { return QuorlStructuralEdit::deleteElement(t, at(t, "Column")); },
            s("Row\n")}),
    [](const auto& info) { return std::string(info.param.name); });

// The position belongs to a Positioned line around the element. If the parent is one, its line is
// rewritten; otherwise a new one is put around the element.
INSTANTIATE_TEST_SUITE_P(
    StackPosition, StructuralWriteTest,
    ::testing::Values(
        WriteCase{"RewritesThePositionedParent",
                  s("Stack\n  Positioned left:0 top:0 width:100 right:3\n    Box\n"),
                  [](const QString& t) {
                      // The arguments are left, then top. 10.26 is rounded to 10.3 and the whole
                      // number 5 is written without a decimal. The width stays, while "right" is
                      // dropped now that the left side sets the place.
                      return QuorlStructuralEdit::setStackPosition(t, at(t, "Box"), 10.26, 5);
                  },
                  s("Stack\n  Positioned left:10.3 top:5 width:100\n    Box\n")},
        WriteCase{"KeepsTheParentsOtherParameters",
                  s("Stack\n  Positioned key:'k' left:1 height:{h}\n    #padding all 2\n    Box\n"),
                  [](const QString& t) {
                      // 3.96 rounds to one decimal as "4.0", unlike a whole number, which gets
                      // none. The new position comes first and the key follows it. The height is
                      // dropped: it is an expression here, where the width kept in the case above
                      // was a plain number. The padding line below is left alone.
                      return QuorlStructuralEdit::setStackPosition(t, at(t, "Box"), 3.96, 0.5);
                  },
                  s("Stack\n  Positioned left:4.0 top:0.5 key:'k'\n    #padding all 2\n    Box\n")},
        WriteCase{"WrapsAnElementWithoutPositionedParent", s("Stack\n  Box\n    Text 'a'\n"),
                  [](const QString& t) {
                      // The new line takes the indentation Box had, and Box moves two blanks
                      // deeper together with its child, so the subtree keeps its shape.
                      return QuorlStructuralEdit::setStackPosition(t, at(t, "Box"), 10.26, 5);
                  },
                  s("Stack\n  Positioned left:10.3 top:5\n    Box\n      Text 'a'\n")}),
    [](const auto& info) { return std::string(info.param.name); });

// The directive is passed without the word "#padding", which the edit writes itself. A parent has
// one such line, so an existing one is replaced as a whole and not merged.
INSTANTIATE_TEST_SUITE_P(
    Padding, StructuralWriteTest,
    ::testing::Values(
        WriteCase{"ReplacesThePaddingLineInPlace", s("Box\n  #padding all 8\n  Text 'a'\n"),
                  [](const QString& t) {
                      // Nothing of "all 8" survives: the sides that the new directive leaves out
                      // do not keep their old values.
                      return QuorlStructuralEdit::setPadding(t, s("only top:8"), at(t, "Box"));
                  },
                  s("Box\n  #padding only top:8\n  Text 'a'\n")},
        WriteCase{"AddsThePaddingLineAfterTheHeader", s("Box color:red\n  Text 'a'\n"),
                  [](const QString& t) {
                      // Without a padding line, the new one goes between the header and the first
                      // child.
                      return QuorlStructuralEdit::setPadding(t, s("all 4"), at(t, "Box"));
                  },
                  s("Box color:red\n  #padding all 4\n  Text 'a'\n")},
        WriteCase{"AddsThePaddingLineAtTheEndOfADocument", s("Box"),
                  [](const QString& t) {
                      // The text had no final line feed and ends with one after this edit.
                      return QuorlStructuralEdit::setPadding(t, s("all 4"), at(t, "Box"));
                  },
                  s("Box\n  #padding all 4\n")}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Keyframes

const QString kScene = s("Scene\n"
                         "  *Track prop:x\n"
                         "    *Keyframe at:0 v:0\n"
                         "  *Track prop:y speed:2\n"
                         "    *Keyframe v:1\n"
                         "  *Track prop:z maxspeed:2\n"
                         "    *Keyframe at:1 v:2\n");

INSTANTIATE_TEST_SUITE_P(
    Keyframes, StructuralWriteTest,
    ::testing::Values(
        WriteCase{"MoveWritesTheSecondsText", kScene,
                  [](const QString& t) { return QuorlKeyframeEdit::moveTo(t, 2, 1.5); },
                  s("Scene\n  *Track prop:x\n    *Keyframe at:1.5 v:0\n  *Track prop:y speed:2\n"
                    "    *Keyframe v:1\n  *Track prop:z maxspeed:2\n    *Keyframe at:1 v:2\n")},
        WriteCase{"MoveToZeroWritesZero", kScene,
                  [](const QString& t) { return QuorlKeyframeEdit::moveTo(t, 6, 0); },
                  s("Scene\n  *Track prop:x\n    *Keyframe at:0 v:0\n  *Track prop:y speed:2\n"
                    "    *Keyframe v:1\n  *Track prop:z maxspeed:2\n    *Keyframe at:0 v:2\n")},
        WriteCase{"MoveRefusesANegativeMoment",
                  kScene,
                  [](const QString& t) { return QuorlKeyframeEdit::moveTo(t, 2, -0.5); },
                  {},
                  s("a keyframe cannot stand before zero (got -0.5)")},
        WriteCase{"MoveRefusesAKeyOnAPath",
                  kScene,
                  [](const QString& t) { return QuorlKeyframeEdit::moveTo(t, 4, 1); },
                  {},
                  s("this key belongs to a track with speed: — its moment comes from the path; "
                    "change v, pause or arc instead")},
        WriteCase{"AKeyOnAPathTakesAValue", kScene,
                  [](const QString& t) { return QuorlKeyframeEdit::setValue(t, 4, s("3")); },
                  s("Scene\n  *Track prop:x\n    *Keyframe at:0 v:0\n  *Track prop:y speed:2\n"
                    "    *Keyframe v:3\n  *Track prop:z maxspeed:2\n    *Keyframe at:1 v:2\n")},
        WriteCase{"AKeyOnAPathTakesCurvePauseAndArc", s("*Track speed:2\n  *Keyframe v:1\n"),
                  [](const QString& t) -> Result<QString> {
                      TRY_ASSIGN(curved, QuorlKeyframeEdit::setCurve(t, s("easeIn"), 1));
                      TRY_ASSIGN(paused, QuorlKeyframeEdit::setPause(curved, 1, 0.25));
                      // A third has no finite decimal form, so it is written with six decimals as
                      // -0.333333. A negative arc is accepted, whereas a negative pause is
                      // refused.
                      return QuorlKeyframeEdit::setArc(paused, 1, -1.0 / 3.0);
                  },
                  s("*Track speed:2\n  *Keyframe v:1 curve:easeIn pause:0.25 arc:-0.333333\n")},
        WriteCase{"PauseRefusesANegativeNumber",
                  kScene,
                  [](const QString& t) { return QuorlKeyframeEdit::setPause(t, 2, -1); },
                  {},
                  s("a pause cannot be negative (got -1.0)")},
        WriteCase{"ALineThatIsNoKeyframeIsNamed",
                  kScene,
                  [](const QString& t) { return QuorlKeyframeEdit::setArc(t, 1, 1); },
                  {},
                  s("line 1 is not a `*Keyframe` (it reads \"*Track\")")},
        WriteCase{"TheEmptyLineAfterTheLastLineFeedReadsEmpty",
                  kScene,
                  [](const QString& t) { return QuorlKeyframeEdit::setArc(t, 7, 1); },
                  {},
                  s("line 7 is not a `*Keyframe` (it reads \"\")")},
        WriteCase{"ALinePastTheEnd",
                  kScene,
                  [](const QString& t) { return QuorlKeyframeEdit::setArc(t, 8, 1); },
                  {},
                  s("line 8 is past the end of the file")},
        WriteCase{"ANegativeLine",
                  kScene,
                  [](const QString& t) { return QuorlKeyframeEdit::setArc(t, -1, 1); },
                  {},
                  s("line -1 is before the start of the file")}),
    [](const auto& info) { return std::string(info.param.name); });

// At the start the innermost wrapper is the one that is empty; removing it empties the one above,
// and so on up the chain. With 60 levels and a limit of 50 removals the ten outermost stay, so a
// caller with a deeper chain has to call again.
TEST(RemoveEmptyWrappers, RemovesAtMostFiftyOfAChainPerCall)
{
    QString text;
    for (int depth = 0; depth < 60; ++depth)
        text += QString(depth * 2, u' ') + QStringLiteral("Expanded\n");
    const Result<QString> result = QuorlStructuralEdit::removeEmptyWrappers(text);
    ASSERT_TRUE(result.has_value());
    QString expected;
    // What is left are the depths 0 to 9 with their indentation unchanged, since the chain is
    // taken away from the inside.
    for (int depth = 0; depth < 10; ++depth)
        expected += QString(depth * 2, u' ') + QStringLiteral("Expanded\n");
    EXPECT_EQ(*result, expected);
}

TEST(RemoveEmptyWrappers, RemovesEveryEmptyWrapperOfTheDocument)
{
    // Being empty means having no child elements: Positioned goes although it has a parameter and
    // a padding line below it. Flexible holds a text and stays. Unlike delete and reparent, this
    // call covers wrappers that were empty all along.
    const Result<QString> result = QuorlStructuralEdit::removeEmptyWrappers(
        s("Column\n  Expanded\n  Text 'a'\n  Positioned left:0\n    #padding all 2\n"
          "  Flexible\n    Text 'b'\n"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, s("Column\n  Text 'a'\n  Flexible\n    Text 'b'\n"));
}

// ---- Reading

// Lines the parser reads on past their end, or reads without taking the first word as the name:
// a parameter is either written where the parser gives it to the element, or refused.
TEST(SetParamFollowsTheParser, OnLinesThatLeaveSomethingOpen)
{
    // The parser reads on past the end of the line to find the closing mark, so there is no place
    // at the end of the line where a parameter would still belong to the element.
    const QString open = s("the element's line leaves a quote, a brace or a bracket open");
    // The name and what follows it are read as one thing, so text added after the name would not
    // be a parameter of that element.
    const QString nameless =
        s("the element's name runs into an argument list, a brace or a string");
    // Nothing looks open or glued here, but reading the edited line back does not show the
    // parameter on the element.
    const QString unread = s("the element's line is not read the way it is written: the parameter "
                             "would not reach the element");
    struct Case {
        const char* name;
        const char* source;
        const char* element;
        const char* expected; // nullptr: refused with `error`
        QString error;
    };
    // An open quote or bracket is not refused as such. In "Text 'a' label:" with an open quote,
    // the parameter is put ahead of the open value, because behind it the text would become part
    // of the string. In "Text width:" with an open quote, the parameter to change is itself the
    // open value and holds the later lines, so the edit is refused. A line can also suffer from
    // the one above: "HH(" takes in the Box line, while the closed "HH(a)" leaves it alone.
    const Case cases[] = {
        {"name glued to an open brace", "Text{ x\nNext 1", "Text", nullptr, open},
        {"quote inside the name", "Te\"xt 1\nNext 1", "Te", nullptr, open},
        {"quote after a first character quote", "'a' b\nNext 1", "'a'", nullptr, open},
        {"open template string", "Box$'a\nNext 1", "Box", nullptr, open},
        {"open value that holds later lines", "Text width:'abc\n  B\nC", "Text", nullptr, open},
        {"name glued to an argument list", "Box(a)", "Box", nullptr, nameless},
        {"block glued to a brace", "@M{x}\n  Text", "@M", nullptr, nameless},
        {"key in the name's place", "[:{x}\n  Text", "[", nullptr, nameless},
        {"argument list left open above", "HH(\nBox 1", "Box", nullptr, nameless},
        {"empty argument list eats the key", "( $H()", "(", nullptr, unread},
        {"stray colons", "X a::", "X", "X a:: width:7", {}},
        {"open value later on the line",
         "Text 'a' label:\"abc\nB",
         "Text",
         "Text 'a' width:7 label:\"abc\nB",
         {}},
        {"open value glued to a word", "Text a(b", "Text", "Text width:7 a(b", {}},
        {"closed template string", "Box$'a'", "Box", "Box$'a' width:7", {}},
        {"argument list closed above", "HH(a)\nBox 1", "Box", "HH(a)\nBox 1 width:7", {}},
    };
    for (const Case& c : cases) {
        const QString source = s(c.source);
        const qint64 offset = at(source, c.element);
        const Result<QString> edited =
            QuorlStructuralEdit::setParam(source, offset, {s("width")}, s("7"));
        // The error branch has to leave the loop body with continue, as there is no edited text to
        // parse.
        if (!c.expected) {
            ASSERT_FALSE(edited.has_value()) << c.name << " gave: " << edited->toStdString();
            EXPECT_EQ(edited.error().message, c.error) << c.name;
            continue;
        }
        ASSERT_TRUE(edited.has_value()) << c.name << ": " << edited.error().message.toStdString();
        EXPECT_EQ(*edited, s(c.expected)) << c.name;
        // Comparing text is not enough for these lines, since the parser might read the expected
        // text differently. The result is parsed again and must give the element a width of 7 as
        // an integer.
        const Result<EditDocument> parsed = EditDocument::parse(*edited);
        ASSERT_TRUE(parsed.has_value()) << c.name;
        // The offset taken from the source still fits the edited text because the insertions come
        // after the element's name.
        const std::shared_ptr<QuorlElement> element = parsed->findByOffset(offset);
        ASSERT_NE(element, nullptr) << c.name;
        EXPECT_EQ(element->params().value(Value(s("width"))), Value(std::int64_t(7))) << c.name;
    }
}

TEST(StructuralRead, ParametersAsTheParserSeesThem)
{
    // One element with its parameters spread over the forms the reader has to join: the header,
    // lines below it, a line that starts with a colon, a reactive one, nested blocks, and a child
    // that must not be mixed in.
    const QString text = s("Field label:'Name' required:true // the field\n"
                           "  #decoration border:outline\n"
                           "    #shadow blur:2\n"
                           "  hint: 'Type here'\n"
                           "  :'positional'\n"
                           "  @reactive: 3\n"
                           "  Text 'child'\n");
    const qint64 field = at(text, "Field");
    // Values come back as written, with their quotes, so they can be given to setParam again
    // unchanged.
    EXPECT_EQ(QuorlStructuralEdit::readParam(text, field, {s("label")}).value(), s("'Name'"));
    EXPECT_EQ(QuorlStructuralEdit::readParam(text, field, {s("hint")}).value(), s("'Type here'"));
    // Looked up without its mark, though the full list below gives the same parameter as
    // "@reactive".
    EXPECT_EQ(QuorlStructuralEdit::readParam(text, field, {s("reactive")}).value(), s("3"));
    EXPECT_EQ(
        QuorlStructuralEdit::readParam(text, field, {s("#decoration"), s("#shadow"), s("blur")})
            .value(),
        s("2"));
    // A missing parameter, or a path through a missing block, is a success without a value. An
    // error is left for an offset that is no element.
    EXPECT_EQ(QuorlStructuralEdit::readParam(text, field, {s("missing")}).value(), std::nullopt);
    EXPECT_EQ(QuorlStructuralEdit::readParam(text, field, {s("#padding"), s("left")}).value(),
              std::nullopt);
    EXPECT_TRUE(QuorlStructuralEdit::readParams(text, {s("#padding")}, field).value().empty());

    const QuorlStructuralEdit::RawParams params =
        QuorlStructuralEdit::readParams(text, {}, field).value();
    // The order is that of the text. The parameters of the blocks are not listed here; they are
    // reached through a path. The trailing comment and the child leave no trace.
    const QuorlStructuralEdit::RawParams expected{{s("label"), s("'Name'")},
                                                  {s("required"), s("true")},
                                                  {s("hint"), s("'Type here'")},
                                                  {s("@reactive"), s("3")}};
    EXPECT_EQ(params, expected);
    // The value after the lone colon has no name, so it counts as an argument and is missing from
    // the parameters above.
    EXPECT_EQ(QuorlStructuralEdit::readArguments(text, field).value(),
              QStringList{s("'positional'")});
    // Lists the blocks one level down: the shadow is found by asking for the decoration's blocks,
    // not here.
    EXPECT_EQ(QuorlStructuralEdit::readBlocks(text, {}, field).value(),
              QStringList{s("#decoration")});
    EXPECT_EQ(QuorlStructuralEdit::readBlocks(text, {s("#decoration")}, field).value(),
              QStringList{s("#shadow")});
}

TEST(StructuralRead, ArgumentsOfAnImageLine)
{
    const QString image = s("Image \"a b.png\" fit:cover\n");
    // The blank inside the quotes does not split the path into two arguments.
    EXPECT_EQ(QuorlStructuralEdit::readArguments(image, 0).value(), QStringList{s("\"a b.png\"")});
    EXPECT_TRUE(QuorlStructuralEdit::readArguments(s("Image\n"), 0).value().isEmpty());
    // A caller that counted "child" would use an index one too high for setArgument.
    EXPECT_EQ(QuorlStructuralEdit::readArguments(s("Column child gap:2\n"), 0).value(),
              QStringList{})
        << "the child marker is no argument";
}

TEST(StructuralRead, TextLiteralAndTranslationKey)
{
    // A text shows either a literal or a translation key, so no row sets both, and a row with
    // neither stands for text that cannot be edited in either way.
    struct Case {
        const char* source;
        std::optional<QString> literal;
        std::optional<QString> key;
    };
    // Reading turns a backslash with "n" into a line feed but leaves one with "t" as two
    // characters. A key is found in the call form, with blanks allowed around the dot and the
    // brackets, and in the member form, where "strings.title" gives "title". "strings.locale" has
    // the member form too but gives no key. In the last row the literal comes after a parameter
    // and is not taken.
    const Case cases[] = {
        {"Text \"say \\\"hi\\\"\"", s("say \"hi\""), std::nullopt},
        {"Text 'it\\'s'", s("it's"), std::nullopt},
        {"Text 'a\\nb\\tc'", s("a\nb\\tc"), std::nullopt},
        {"Text {strings.t(\"k\")}", std::nullopt, s("k")},
        {"Text {strings . t ( 'k\\'s' )}", std::nullopt, s("k's")},
        {"Text {strings.title}", std::nullopt, s("title")},
        {"Text {strings.locale}", std::nullopt, std::nullopt},
        {"Text size:2 'late'", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const QString text = s(c.source);
        // The sources begin with the element's name, so offset 0 addresses it. Both readers run on
        // each row, which shows that one finds nothing where the other does.
        EXPECT_EQ(QuorlStructuralEdit::readTextLiteral(text, 0).value(), c.literal) << c.source;
        EXPECT_EQ(QuorlStructuralEdit::readTextTranslationKey(text, 0).value(), c.key) << c.source;
    }
}

TEST(StructuralRead, PaddingLine)
{
    // Gives the directive without the block's name and without the comment, in the form setPadding
    // accepts.
    EXPECT_EQ(QuorlStructuralEdit::readPadding(s("Box\n  #padding all 8 // x\n"), 0).value(),
              s("all 8"));
    EXPECT_EQ(QuorlStructuralEdit::readPadding(s("Box\n  Text 'a'\n"), 0).value(), std::nullopt);
}

TEST(StructuralRead, FailsForAnOffsetThatIsNoElement)
{
    // Offset 2 lies inside the name. Reading refuses it with the same message as the edits do.
    const Result<std::optional<QString>> result =
        QuorlStructuralEdit::readParam(s("Text 'a'\n"), 2, {s("size")});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, s("no element at sourceOffset 2"));
    // The text form puts the kind of error in front; the message itself does not carry it.
    EXPECT_EQ(errorTextForm(result.error()),
              s("StructuralEditError: no element at sourceOffset 2"));
}

TEST(WholeValue, TellsOneValueFromSeveral)
{
    struct Case {
        const char* value;
        bool whole;
    };
    // A value is whole if the parser would read it as one piece. Blanks are fine inside quotes,
    // brackets or a template, and a brace inside a string closes nothing, as in the third row. An
    // argument list followed by a body counts as one value despite the blank between them. Text
    // after a closing quote, a brace too many, the open quote in "don't", a bare colon or comma
    // and two slashes each end the value early or leave it open.
    const Case cases[] = {
        {"\"a b\"", true},     {"'a b'", true},
        {"{\"}\"}", true},     {"$\"n ${a + 1}\"", true},
        {"[1, [2, 3]]", true}, {"(a, b) {go(a)}", true},
        {"12px", true},        {"@query", true},
        {"a b", false},        {"\"a\" b", false},
        {"\"a\"b", false},     {"{a}}", false},
        {"\"abc", false},      {"{a", false},
        {"don't", false},      {"a//b", false},
        {"a:b", false},        {"a,b", false},
        {"a\tb", false},       {"a^b", false},
        {":x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isWholeValue(s(c.value)), c.whole) << c.value;
}

// ---- Padding directive and seconds

TEST(PaddingDirective, ParsesAndFormatsBackInTheShortestForm)
{
    struct Case {
        const char* directive;
        const char* formatted;
    };
    // The four numbers of fromLTRB are left, top, right and bottom. Formatting picks the shortest
    // form that fits: four equal sides give "all", equal opposite sides give "symmetric" with both
    // axes written even when one is 0, and other insets list their sides. 2.25 is written with one
    // decimal as 2.3. In the last row the second "left" replaces the first, and a "top" that is no
    // number is ignored.
    const Case cases[] = {
        {"all 8", "all 8"},
        {"symmetric horizontal:12 vertical:4", "symmetric horizontal:12 vertical:4"},
        {"fromLTRB 1 2 3 4", "only left:1 top:2 right:3 bottom:4"},
        {"only top:4", "only top:4"},
        {"fromLTRB 4 4 4 4", "all 4"},
        {"only left:2 right:2", "symmetric horizontal:2 vertical:0"},
        {"  all   2.25  ", "all 2.3"},
        {"only left:3.96 left:1 top:x", "only left:1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatPaddingDirective(parsePaddingDirective(s(c.directive))), s(c.formatted))
            << c.directive;
    // An unreadable number, an unknown word and a missing directive give default insets, not an
    // error.
    EXPECT_EQ(parsePaddingDirective(s("all x")), EdgeInsets{});
    EXPECT_EQ(parsePaddingDirective(s("margin 8")), EdgeInsets{});
    EXPECT_EQ(parsePaddingDirective(std::nullopt), EdgeInsets{});
}

TEST(KeyframeSeconds, FormatsWithAtMostSixDecimals)
{
    EXPECT_EQ(QuorlKeyframeEdit::formatSeconds(2.0), s("2"));
    EXPECT_EQ(QuorlKeyframeEdit::formatSeconds(1.5), s("1.5"));
    // The seventh decimal rounds the sixth up from 6 to 7.
    EXPECT_EQ(QuorlKeyframeEdit::formatSeconds(0.1234567), s("0.123457"));
    // Rounded to six decimals this is 0.100000, and the zeros at the end are then cut.
    EXPECT_EQ(QuorlKeyframeEdit::formatSeconds(0.1000001), s("0.1"));
}

} // namespace
} // namespace quorl
