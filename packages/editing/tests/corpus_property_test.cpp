// Properties of the structural edits over the markup fixture corpus: for every element of every
// document, each edit gives a text that parses back with the change in it, and leaves every line
// outside the lines the edit is about byte for byte as it was.

#include "editing/structural_edit.h"

#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "testing/support/test_names.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace quorl {
namespace {

const QString kCorpus = QStringLiteral(MARKUP_CORPUS_DIR);
// A header that leaves a literal or an expression open takes no lines below it.
const QString kOpenLineRefusal =
    QStringLiteral("the element's line leaves a quote, a brace or a bracket open");

// Gives an empty string when the file cannot be opened. SetUp then fails on its check for empty
// text, so an unreadable fixture does not pass unnoticed.
QString readCorpusFile(const QString& name)
{
    QFile file(kCorpus + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The names are relative to the corpus directory and become the test parameters. A directory walk
// promises no order, so they are sorted to keep the order of the tests stable.
QStringList corpusFiles()
{
    QStringList names;
    QDirIterator it(kCorpus, {QStringLiteral("*.quorl")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(it.next().mid(kCorpus.size() + 1));
    names.sort();
    return names;
}

int lineOf(const QString& text, qint64 offset)
{
    // A line ends at its line feed: an offset just past the last line feed is on the line before.
    if (offset > 0 && offset == text.size() && text.endsWith(u'\n'))
        --offset;
    return int(QStringView(text).left(offset).count(u'\n'));
}

// What the test knows of one element, worked out from the parser alone.
struct CorpusElement {
    qint64 offset = 0;
    QString name;
    int line = 0;
    // The last line of the element's own lines (its header and the lines that add to it).
    int headerLastLine = 0;
    // The first line of the comment lines directly above it (its own line without any).
    int blockFirstLine = 0;
    // The last line of its subtree.
    int lastLine = 0;
    // Source offsets of the children in the parser's order. The tests use them to find the
    // children's own entries.
    std::vector<qint64> children;
};

bool isCopy(const QuorlElement& element)
{
    return element.clonedFrom() != nullptr;
}

// The last line written below the element: its own lines, then every following line indented
// deeper than its line (two spaces a level, as the parser counts), blank and comment lines
// passed over.
int blockLastLine(const QStringList& lines, int line, int headerLastLine)
{
    auto depthOf = [&](int i) {
        // The integer division rounds an odd indent down: three spaces count as depth 1, the same
        // as two.
        int spaces = 0;
        while (spaces < lines[i].size() && lines[i][spaces] == u' ')
            ++spaces;
        return spaces / 2;
    };
    int last = headerLastLine;
    for (int i = headerLastLine + 1; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QStringLiteral("//")))
            continue;
        if (depthOf(i) <= depthOf(line))
            break;
        last = i;
    }
    return last;
}

int firstCommentLineAbove(const QStringList& lines, int line)
{
    while (line > 0 && lines[line - 1].trimmed().startsWith(QStringLiteral("//")))
        --line;
    return line;
}

// Lists the written elements with parents before their children. The walk uses a stack, so
// children are pushed in reverse for the first one to be popped first. The tests also run it on
// edited text, to count the elements an edit added or removed.
std::vector<CorpusElement> elementsOf(const QString& text)
{
    const std::shared_ptr<QuorlRootElement> root =
        QuorlElementParser::fromString(text, {nullptr, QStringLiteral("<corpus>")});
    const QStringList lines = text.split(u'\n');
    std::vector<CorpusElement> found;
    std::vector<QuorlElementRef> pending = root->childElements();
    std::reverse(pending.begin(), pending.end());
    // Macro expansion copies elements with their positions; the first at an offset is the one
    // written there.
    QSet<qint64> seen;
    while (!pending.empty()) {
        QuorlElementRef element = std::move(pending.back());
        pending.pop_back();
        std::vector<QuorlElementRef> children = element->childElements();
        // An element that fails this test gets no entry, but its children are still pushed below
        // and judged on their own.
        if (!isCopy(*element) && element->sourceOffset() >= 0 &&
            !seen.contains(element->sourceOffset())) {
            seen.insert(element->sourceOffset());
            CorpusElement entry;
            entry.offset = element->sourceOffset();
            entry.name = element->name();
            entry.line = lineOf(text, entry.offset);
            entry.headerLastLine = lineOf(text, element->headerEndOffset());
            entry.blockFirstLine = firstCommentLineAbove(lines, entry.line);
            entry.lastLine = blockLastLine(lines, entry.line, entry.headerLastLine);
            // Only children written below it count (not a macro use's expanded copies).
            for (const QuorlElementRef& child : children) {
                const int childLine = lineOf(text, child->sourceOffset());
                if (childLine > entry.line && childLine <= entry.lastLine)
                    entry.children.push_back(child->sourceOffset());
            }
            found.push_back(std::move(entry));
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(std::move(*it));
    }
    return found;
}

// Lines of `before` outside [first, last) are in `after` unchanged: those above in the same
// place, those below at the same distance from the end.
void expectOnlyLinesChanged(const QString& before, const QString& after, int first, int last,
                            const std::string& what)
{
    const QStringList old = before.split(u'\n');
    const QStringList now = after.split(u'\n');
    ASSERT_LE(first, last) << what;
    ASSERT_LE(last, old.size()) << what;
    const qsizetype below = old.size() - last;
    // Guards the indexing below: the new text must have room for both kept parts without overlap.
    ASSERT_GE(now.size(), first + below) << what;
    for (int i = 0; i < first; ++i)
        ASSERT_EQ(now[i], old[i]) << what << ": line " << i << " above the edit changed";
    for (qsizetype k = 1; k <= below; ++k)
        ASSERT_EQ(now[now.size() - k], old[old.size() - k])
            << what << ": line " << old.size() - k << " below the edit changed";
}

// Each corpus file is one parameter. Each test applies its edit to the unchanged `text` for one
// element at a time, so no edit sees the result of another and the offsets in `elements` stay
// valid.
class CorpusPropertyTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        text = readCorpusFile(GetParam());
        ASSERT_FALSE(text.isEmpty());
        elements = elementsOf(text);
        ASSERT_FALSE(elements.empty());
        packed = text.startsWith(QStringLiteral("#packed"));
    }

    std::string where(const CorpusElement& element, const char* edit) const
    {
        return GetParam().toStdString() + ": " + edit + " of " + element.name.toStdString() +
               " on line " + std::to_string(element.line);
    }

    // The edit's text; in a packed document every edit is refused instead.
    std::optional<QString> expectApplied(const Result<QString>& result, const std::string& what)
    {
        if (packed) {
            EXPECT_FALSE(result.has_value()) << what;
            return std::nullopt;
        }
        // The streamed message is evaluated only when the check fails, so error() is not called on
        // a success.
        EXPECT_TRUE(result.has_value()) << what << ": " << result.error().message.toStdString();
        if (!result)
            return std::nullopt;
        return *result;
    }

    QString text;
    std::vector<CorpusElement> elements;
    bool packed = false;
};

TEST_P(CorpusPropertyTest, SettingAParameterChangesOnlyTheElementsLines)
{
    for (const CorpusElement& element : elements) {
        const std::string what = where(element, "setParam");
        const std::optional<QString> edited = expectApplied(
            QuorlStructuralEdit::setParam(text, element.offset, {QStringLiteral("qa")},
                                          QStringLiteral("'x y'")),
            what);
        if (!edited)
            continue;
        expectOnlyLinesChanged(text, *edited, element.line, element.headerLastLine + 1, what);
        // A failed read and an absent parameter both become nullopt here, and either one fails the
        // comparison with the text.
        EXPECT_EQ(QuorlStructuralEdit::readParam(*edited, element.offset, {QStringLiteral("qa")})
                      .value_or(std::nullopt),
                  QStringLiteral("'x y'"))
            << what;
        // An equal count shows that the edited line still parses and that the new value was not
        // read as an element of its own.
        EXPECT_EQ(elementsOf(*edited).size(), elements.size()) << what;
    }
}

TEST_P(CorpusPropertyTest, SettingABlockParameterAddsOneLineBelowTheHeader)
{
    for (const CorpusElement& element : elements) {
        const std::string what = where(element, "setParam in a block");
        const QStringList path{QStringLiteral("#qb"), QStringLiteral("qc")};
        const Result<QString> result =
            QuorlStructuralEdit::setParam(text, element.offset, path, QStringLiteral("{a + 1}"));
        // This refusal is accepted for any document, so it has to be sorted out before
        // expectApplied, which reports every error in an unpacked document as a failure.
        if (!result && result.error().message == kOpenLineRefusal)
            continue;
        const std::optional<QString> edited = expectApplied(result, what);
        if (!edited)
            continue;
        expectOnlyLinesChanged(text, *edited, element.line, element.headerLastLine + 1, what);
        // The range check above allows any number of new lines, so the count of line feeds is
        // checked on its own.
        EXPECT_EQ(edited->count(u'\n'), text.count(u'\n') + 1) << what;
        EXPECT_EQ(
            QuorlStructuralEdit::readParam(*edited, element.offset, path).value_or(std::nullopt),
            QStringLiteral("{a + 1}"))
            << what;
    }
}

TEST_P(CorpusPropertyTest, UnsettingAParameterTakesOnlyIt)
{
    for (const CorpusElement& element : elements) {
        const std::string what = where(element, "unsetParam");
        const Result<QuorlStructuralEdit::RawParams> params =
            QuorlStructuralEdit::readParams(text, {}, element.offset);
        ASSERT_TRUE(params.has_value()) << what;
        // An element without parameters has nothing to take away. The others lose the first one
        // they list.
        if (params->empty())
            continue;
        const QString name = params->front().first;
        const std::optional<QString> edited =
            expectApplied(QuorlStructuralEdit::unsetParam(text, element.offset, {name}), what);
        if (!edited)
            continue;
        expectOnlyLinesChanged(text, *edited, element.line, element.headerLastLine + 1, what);
        // The fallback is a text and not nullopt, so that a failed read is not mistaken for a
        // parameter that is gone.
        EXPECT_EQ(QuorlStructuralEdit::readParam(*edited, element.offset, {name})
                      .value_or(QStringLiteral("failed")),
                  std::nullopt)
            << what;
    }
}

TEST_P(CorpusPropertyTest, ATextLiteralReadsBackAsWritten)
{
    // Holds characters that a literal must escape or carry unharmed: a non-ASCII letter, both
    // kinds of quote, a backslash and a line feed.
    const QString content = QStringLiteral("é \"x\" \\ 'y'\nz");
    for (const CorpusElement& element : elements) {
        const std::string what = where(element, "setTextLiteral");
        const Result<std::optional<QString>> literal =
            QuorlStructuralEdit::readTextLiteral(text, element.offset);
        ASSERT_TRUE(literal.has_value()) << what;
        // A successful read without a value means the element has no text literal, which is no
        // error.
        if (!literal->has_value())
            continue;
        const std::optional<QString> edited =
            expectApplied(QuorlStructuralEdit::setTextLiteral(text, element.offset, content), what);
        if (!edited)
            continue;
        expectOnlyLinesChanged(text, *edited, element.line, element.headerLastLine + 1, what);
        EXPECT_EQ(
            QuorlStructuralEdit::readTextLiteral(*edited, element.offset).value_or(std::nullopt),
            content)
            << what;
    }
}

TEST_P(CorpusPropertyTest, DuplicatingInsertsACopyAfterTheSubtree)
{
    for (const CorpusElement& element : elements) {
        const std::string what = where(element, "duplicate");
        const std::optional<QString> edited =
            expectApplied(QuorlStructuralEdit::duplicate(text, element.offset), what);
        if (!edited)
            continue;
        expectOnlyLinesChanged(text, *edited, element.lastLine + 1, element.lastLine + 1, what);
        const QStringList old = text.split(u'\n');
        const QStringList now = edited->split(u'\n');
        for (int i = element.line; i <= element.lastLine; ++i)
            EXPECT_EQ(now[element.lastLine + 1 + i - element.line], old[i]) << what;
    }
}

TEST_P(CorpusPropertyTest, DeletingTakesTheSubtreeAndTheCommentsAbove)
{
    for (const CorpusElement& element : elements) {
        const std::string what = where(element, "delete");
        const std::optional<QString> edited =
            expectApplied(QuorlStructuralEdit::deleteElement(text, element.offset), what);
        if (!edited)
            continue;
        expectOnlyLinesChanged(text, *edited, element.blockFirstLine, element.lastLine + 1, what);
        // The count falls by one or more, since the elements nested in the deleted one go with it.
        EXPECT_LT(elementsOf(*edited).size(), elements.size()) << what;
    }
}

TEST_P(CorpusPropertyTest, ReorderingPermutesTheChildrensLines)
{
    for (const CorpusElement& element : elements) {
        if (element.children.size() < 2)
            continue;
        const std::string what = where(element, "reorderChildren");
        // Passes the first and the last index of the children, the two ends of the list.
        const std::optional<QString> edited =
            expectApplied(QuorlStructuralEdit::reorderChildren(text, 0, element.offset,
                                                               int(element.children.size()) - 1),
                          what);
        if (!edited)
            continue;
        expectOnlyLinesChanged(text, *edited, element.line + 1, element.lastLine + 1, what);
        QStringList old = text.split(u'\n').mid(element.line + 1, element.lastLine - element.line);
        QStringList now =
            edited->split(u'\n').mid(element.line + 1, element.lastLine - element.line);
        // Sorting both slices compares them without regard to order: no line may be lost, doubled
        // or indented anew. Which order results is not checked here.
        old.sort();
        now.sort();
        EXPECT_EQ(now, old) << what;
    }
}

TEST_P(CorpusPropertyTest, WrappingInAPositionedIndentsTheSubtree)
{
    for (const CorpusElement& element : elements) {
        const std::string what = where(element, "setStackPosition");
        const std::optional<QString> edited = expectApplied(
            QuorlStructuralEdit::setStackPosition(text, element.offset, 1.25, 2), what);
        if (!edited)
            continue;
        expectOnlyLinesChanged(text, *edited, element.line, element.lastLine + 1, what);
        // The wrapper is the one extra element. The subtree keeps its elements and only its
        // indentation may change.
        EXPECT_EQ(elementsOf(*edited).size(), elements.size() + 1) << what;
    }
}

TEST_P(CorpusPropertyTest, ReparentingUnderThePreviousSiblingMovesOnlyTheSubtree)
{
    for (const CorpusElement& parent : elements) {
        for (std::size_t i = 1; i < parent.children.size(); ++i) {
            auto sibling = std::find_if(elements.begin(), elements.end(), [&](const auto& e) {
                return e.offset == parent.children[i - 1];
            });
            auto moved = std::find_if(elements.begin(), elements.end(), [&](const auto& e) {
                return e.offset == parent.children[i];
            });
            // The move is tried only if the moved block, with its comments, starts below the
            // sibling's subtree. Otherwise the two share lines, and moving one would touch the
            // other.
            if (sibling == elements.end() || moved == elements.end() ||
                moved->blockFirstLine <= sibling->lastLine)
                continue;
            const std::string what = where(*moved, "reparent");
            const std::optional<QString> edited =
                expectApplied(QuorlStructuralEdit::reparent(text, int(sibling->children.size()),
                                                            sibling->offset, moved->offset),
                              what);
            if (!edited)
                continue;
            // The range starts at the sibling, which becomes the new parent, and ends with the
            // moved subtree. The old parent's line and everything after the subtree must stay.
            expectOnlyLinesChanged(text, *edited, sibling->line, moved->lastLine + 1, what);
            // The move may indent lines anew but neither adds nor drops one.
            EXPECT_EQ(edited->count(u'\n'), text.count(u'\n')) << what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusPropertyTest, ::testing::ValuesIn(corpusFiles()),
                         [](const auto& info) { return quorl::testing::testNameOf(info.param); });

} // namespace
} // namespace quorl
