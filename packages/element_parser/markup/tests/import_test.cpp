/*
 * Covers how an entry document pulls in others: how a written import path becomes a loader path,
 * in which order the loader is asked, and what the imported documents leave in the entry's root.
 * The fixture keeps a table from path to text and serves it through a loader that logs each
 * request, so a test fills the table first and parses afterwards. The request log then shows the
 * loading order, the observer's lines show the reports, and the returned root shows the merged
 * parameters and macros. The coroutine entry is driven by moving the test clock by hand, and the
 * random graphs come from a fixed seed.
 */
#include "element_parser/markup/element_parser.h"

#include "async/task.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/root_element.h"

#include "element_parser/testing/markup_test_support.h"

#include <QHash>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::dumpTree;
using testing::RecordingObserver;

TEST(ImportPathTest, NormalisesAgainstTheImportersFolder)
{
    // Each row holds the importer, the path as written and the expected result. A relative path
    // starts in the importer's folder, so from quorl/pages the path ../../../card climbs two
    // folders to the top, drops the third step and gives card. A leading slash ignores the
    // importer's folder, and single dots and empty segments vanish.
    const std::tuple<const char16_t*, const char16_t*, const char16_t*> cases[] = {
        {u"quorl/pages/home.quorl", u"components/card", u"quorl/pages/components/card"},
        {u"quorl/pages/home.quorl", u"./card", u"quorl/pages/card"},
        {u"quorl/pages/home.quorl", u"../card", u"quorl/card"},
        {u"quorl/pages/home.quorl", u"../../../card", u"card"},
        {u"quorl/pages/home.quorl", u"/abs/card", u"/abs/card"},
        {u"quorl/pages/home.quorl", u"./a/./b//c", u"quorl/pages/a/b/c"},
        {u"main.quorl", u"card", u"card"},
        {u"main.quorl", u"../card", u"card"},
        {u"", u"card", u"card"},
    };
    for (const auto& [importer, written, expected] : cases) {
        // All rows share this one expectation, so the written path is streamed to tell which row
        // failed.
        EXPECT_EQ(normalizeImportPath(QString::fromUtf16(importer), QString::fromUtf16(written)),
                  QString::fromUtf16(expected))
            << QString::fromUtf16(written).toStdString();
    }
}

// Table keys are paths after normalising, exactly as the loader receives them. No extension is
// added, which is why imported documents are stored under names such as quorl/components/card.
class ImportTest : public testing::MarkupTest {
protected:
    // The returned function captures this, so it must not be called after the fixture is gone. It
    // has three outcomes: an error for the path broken, an empty optional for a path not in the
    // table, and the text otherwise.
    QuorlElementParser::ImportLoader loader()
    {
        return [this](const QString& path) -> Result<std::optional<QString>> {
            // Logged before the outcome is decided, so missing and failing paths appear in the log
            // as well.
            m_asked.append(path);
            if (path == u"broken")
                return fail(QStringLiteral("test.read"), QStringLiteral("cannot read broken"));
            // An empty optional means there is no such document, which is not a failure: the parse
            // goes on and the observer gets a "missing" line.
            if (!m_files.contains(path))
                return std::optional<QString>();
            return std::optional<QString>(m_files.value(path));
        };
    }
    // The entry text is taken straight from the table, not through the loader, so the entry does
    // not appear in m_asked unless some document imports it.
    std::shared_ptr<QuorlRootElement> parse(const QString& path)
    {
        Result<std::shared_ptr<QuorlRootElement>> root = QuorlElementParser::fromStringWithImports(
            m_files.value(path), path, loader(), {&m_observer, nullptr});
        // A fatal assertion cannot be used in a function that returns a value, so a failed parse
        // is recorded here and gives null. Callers check the root before using it.
        EXPECT_TRUE(root.has_value());
        return root ? *root : nullptr;
    }

    QHash<QString, QString> m_files;
    // A list rather than a set, so that a path requested twice would show up twice.
    QStringList m_asked;
    RecordingObserver m_observer;
};

TEST_F(ImportTest, RegistersEachPathOnceUntilLoaded)
{
    // The plain entry does not load imports, which leaves the registration to be done by hand
    // below.
    std::shared_ptr<QuorlRootElement> root =
        QuorlElementParser::fromString(QStringLiteral("import a b\nimport a"));
    // The unchecked cast holds because the text has nothing but import lines. The three written
    // paths a, b and a become x/a, x/b and x/a against the importer x/main.quorl, and the repeated
    // one is kept once.
    for (const QuorlElementRef& child : root->children())
        root->registerImports(static_cast<const QuorlImportElement&>(*child),
                              QStringLiteral("x/main.quorl"));
    EXPECT_EQ(root->neededImports(), QStringList({QStringLiteral("x/a"), QStringLiteral("x/b")}));
    EXPECT_TRUE(root->isNeededLoadingImports());
    // Marking one path as loaded removes only that path; loading stays needed until the last one
    // is marked.
    root->setImportAsLoaded(QStringLiteral("x/a"));
    EXPECT_TRUE(root->isNeededLoadingImports());
    root->setImportAsLoaded(QStringLiteral("x/b"));
    EXPECT_FALSE(root->isNeededLoadingImports());
    EXPECT_TRUE(root->neededImports().isEmpty());
}

TEST_F(ImportTest, LoadsImportsDepthFirstAndAppliesTheirMacrosAndParameters)
{
    // The two paths resolve against quorl/: components/card gives quorl/components/card, and
    // ../shared/theme gives shared/theme, which is left out of the table on purpose to be reported
    // as missing.
    m_files.insert(QStringLiteral("quorl/main.quorl"),
                   QStringLiteral("import components/card ../shared/theme\n"
                                  "title: 'Main'\n"
                                  "Page\n"
                                  "  $Card 'hi'"));
    // The import ./button resolves against this document's own folder, giving
    // quorl/components/button, not against the entry's. The title clashes with the entry's, while
    // color is set only here.
    m_files.insert(QStringLiteral("quorl/components/card"), QStringLiteral("import ./button\n"
                                                                           "title: 'Card'\n"
                                                                           "color: 'red'\n"
                                                                           "Ignored\n"
                                                                           "@Card $t\n"
                                                                           "  Box\n"
                                                                           "    $Button $t"));
    m_files.insert(QStringLiteral("quorl/components/button"),
                   QStringLiteral("@Button $label\n  Text $label"));

    std::shared_ptr<QuorlRootElement> root = parse(QStringLiteral("quorl/main.quorl"));
    ASSERT_TRUE(root);
    // Both imports of the entry are requested before the nested one, although the sources are
    // reported with button directly after card.
    EXPECT_EQ(m_asked,
              QStringList({QStringLiteral("quorl/components/card"), QStringLiteral("shared/theme"),
                           QStringLiteral("quorl/components/button")}));
    // The two filtered lists are joined, so this fixes the order among the sources but not when
    // the missing document was reported relative to them.
    EXPECT_EQ(m_observer.linesStartingWith(QStringLiteral("source")) +
                  m_observer.linesStartingWith(QStringLiteral("missing")),
              QStringList({QStringLiteral("source quorl/main.quorl"),
                           QStringLiteral("source quorl/components/card"),
                           QStringLiteral("source quorl/components/button"),
                           QStringLiteral("missing shared/theme")}));
    EXPECT_TRUE(m_observer.linesStartingWith(QStringLiteral("unresolved")).isEmpty());
    // The entry's own title wins over the imported one, and color is filled in from the import.
    EXPECT_EQ(root->params().value(Value(u"title")), Value(u"Main"));
    EXPECT_EQ(root->params().value(Value(u"color")), Value(u"red"));

    // Child 0 is the import line; the title line became a parameter of the root and takes no place
    // among the children, so Page is child 1.
    QuorlElementRef page = root->children().at(1);
    QuorlElementRef card = page->childElements().at(0);
    EXPECT_EQ(card->kind(), QuorlElementKind::MacrosBuilt);
    EXPECT_EQ(card->params().value(Value(u"t")), Value(u"hi"));
    // The first step goes from the $Card expansion to its Box, the second from the Box to the
    // $Button expansion inside it.
    QuorlElementRef button = card->childElements().at(0)->childElements().at(0);
    EXPECT_EQ(button->kind(), QuorlElementKind::MacrosBuilt);
    EXPECT_EQ(button->childElements().at(0)->name(), QStringLiteral("Text"));

    // The imported definitions now live in this tree.
    for (const QuorlElementRef& child : root->children()) {
        // The entry defines no macros itself, so the definitions met here all came from imports.
        // Their whole subtrees must point at the entry's root, not at the root of the document
        // they were written in.
        if (child->kind() != QuorlElementKind::Macros)
            continue;
        forEachElementInSubtree(
            child, [&](QuorlElement& element) { EXPECT_EQ(element.root(), root.get()); });
    }
}

// An import of an import hands its parameters and macros to the top root of the chain at once, so
// it comes before the import in between, and that one no longer stands between it and the entry.
TEST_F(ImportTest, ANestedImportAppliesToTheTopRootOfTheChain)
{
    // The entry imports only middle, yet it uses a macro from inner, so this also shows that
    // macros reach the entry through a chain.
    m_files.insert(QStringLiteral("main.quorl"), QStringLiteral("import middle\n"
                                                                "title: 'Main'\n"
                                                                "Page\n"
                                                                "  $FromMiddle\n"
                                                                "  $FromInner"));
    m_files.insert(QStringLiteral("middle"), QStringLiteral("import inner\n"
                                                            "title: 'Middle'\n"
                                                            "shared: 'middle'\n"
                                                            "only: 'middle'\n"
                                                            "@FromMiddle\n"
                                                            "  $FromInner"));
    m_files.insert(QStringLiteral("inner"), QStringLiteral("shared: 'inner'\n"
                                                           "deep: 'inner'\n"
                                                           "@FromInner\n"
                                                           "  Text 'inner'"));
    std::shared_ptr<QuorlRootElement> root = parse(QStringLiteral("main.quorl"));
    ASSERT_TRUE(root);
    QStringList keys;
    for (const auto& [key, value] : root->params())
        keys << key.toString() + u'=' + value.toString();
    // The first value set for a key stays. The entry gives title, then inner adds shared and deep,
    // and middle comes last: its title and shared are already taken, so it adds only the key named
    // only.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("title=Main"), QStringLiteral("shared=inner"),
                                 QStringLiteral("deep=inner"), QStringLiteral("only=middle")}));
    QStringList macros;
    for (const QuorlElementRef& child : root->children()) {
        if (child->kind() == QuorlElementKind::Macros)
            macros << child->name();
    }
    EXPECT_EQ(macros, (QStringList{QStringLiteral("@FromInner"), QStringLiteral("@FromMiddle")}));
    EXPECT_TRUE(m_observer.linesStartingWith(QStringLiteral("unresolved")).isEmpty());
    const QuorlElementRef page = root->children().at(1);
    // Checked first because the loop below would pass without testing anything if Page had no
    // children.
    ASSERT_EQ(page->childElements().size(), 2u);
    for (const QuorlElementRef& use : page->childElements())
        EXPECT_EQ(use->kind(), QuorlElementKind::MacrosBuilt);
}

TEST_F(ImportTest, AnImportCycleLoadsEachDocumentOnce)
{
    // The entry's text was handed over directly, so when lib imports main.quorl the loader is
    // asked for it once. The import of lib found in there is already known, and the cycle ends
    // after two requests.
    m_files.insert(QStringLiteral("main.quorl"), QStringLiteral("import lib\n$A"));
    m_files.insert(QStringLiteral("lib"), QStringLiteral("import main.quorl\n@A\n  Text"));
    std::shared_ptr<QuorlRootElement> root = parse(QStringLiteral("main.quorl"));
    ASSERT_TRUE(root);
    EXPECT_EQ(m_asked, QStringList({QStringLiteral("lib"), QStringLiteral("main.quorl")}));
    EXPECT_EQ(root->children().at(1)->kind(), QuorlElementKind::MacrosBuilt);
}

TEST_F(ImportTest, AFailingLoaderFailsTheParse)
{
    m_files.insert(QStringLiteral("main.quorl"), QStringLiteral("import broken\nPage"));
    // Calls the parser directly because parse() would record the expected failure as a test
    // failure. The loader's message must come through unchanged.
    Result<std::shared_ptr<QuorlRootElement>> root = QuorlElementParser::fromStringWithImports(
        m_files.value(QStringLiteral("main.quorl")), QStringLiteral("main.quorl"), loader());
    ASSERT_FALSE(root.has_value());
    EXPECT_EQ(root.error().message, QStringLiteral("cannot read broken"));
}

TEST_F(ImportTest, AChildDocumentSeesTheMacrosOfItsParent)
{
    // The child is given a raw pointer to this root, so the shared pointer has to stay alive for
    // as long as the child is used.
    std::shared_ptr<QuorlRootElement> parent =
        QuorlElementParser::fromString(QStringLiteral("@Card\n  Text 'from parent'"));
    Result<std::shared_ptr<QuorlRootElement>> child = QuorlElementParser::fromStringWithImports(
        QStringLiteral("$Card"), QStringLiteral("child.quorl"), loader(),
        {&m_observer, parent.get()});
    ASSERT_TRUE(child.has_value());
    EXPECT_EQ((*child)->parentRoot(), parent.get());
    EXPECT_EQ((*child)->children().front()->kind(), QuorlElementKind::MacrosBuilt);
    // The two roots have separate budget objects, so the child does not draw on its parent's.
    EXPECT_NE((*child)->expansionBudget(), parent->expansionBudget());
}

// ---- The asynchronous entry

Task<Result<std::optional<QString>>> loadLater(QHash<QString, QString> files, QString path)
{
    // The table and the path are taken by value because the coroutine is suspended here;
    // references to the caller's arguments could be dangling when it resumes.
    auto waiting = delay(Duration::fromMilliseconds(10));
    co_await std::move(waiting);
    if (!files.contains(path))
        co_return std::optional<QString>();
    co_return std::optional<QString>(files.value(path));
}

TEST_F(ImportTest, AsyncEntryAwaitsTheLoaderBetweenDocuments)
{
    // The documents form a chain from the entry to a to b. Each load waits 10 ms, and b is known
    // only after a has been read, so the parse needs two steps of the clock.
    m_files.insert(QStringLiteral("main.quorl"), QStringLiteral("import a\n$A\n$Missing"));
    m_files.insert(QStringLiteral("a"), QStringLiteral("import b\n@A\n  $B"));
    m_files.insert(QStringLiteral("b"), QStringLiteral("@B\n  Text 'b'"));
    QHash<QString, QString> files = m_files;
    // Declared before the task, so it outlives the continuation that writes to it by reference.
    std::optional<Result<std::shared_ptr<QuorlRootElement>>> result;
    auto task = QuorlElementParser::asyncFromString(
                    m_files.value(QStringLiteral("main.quorl")), QStringLiteral("main.quorl"),
                    [files](QString path) { return loadLater(files, std::move(path)); },
                    {&m_observer, nullptr})
                    .then([&](Result<std::shared_ptr<QuorlRootElement>> root) { result = root; });
    EXPECT_FALSE(result.has_value());
    // Lets a arrive, which only starts the wait for b; the result must still be empty.
    m_clock->advanceMillis(10);
    EXPECT_FALSE(result.has_value());
    m_clock->advanceMillis(10);
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->has_value());
    // The first dereference opens the optional, the second the Result. In the dump, $B spans 14-16
    // because in its own document the import line takes 0-8, @A takes 9-11, and a line break and
    // two spaces follow. @B stands before @A since the nested import is applied first.
    std::shared_ptr<QuorlRootElement> root = **result;
    // Offsets are those of each element's own document.
    EXPECT_EQ(dumpTree(*root),
              QStringLiteral("root [root]\n"
                             "  import [import] params: {0: \"a\"} @0-8\n"
                             "  expansion [Macros] @9-11\n"
                             "    expansion [Macros] @14-16 in a\n"
                             "      single [Text] params: {0: \"b\"} @5-13 in b\n"
                             "  use [$Missing] @12-20\n"
                             "  macro [@B] @0-2 in b\n"
                             "    single [Text] params: {0: \"b\"} @5-13 in b\n"
                             "  macro [@A] @9-11 in a\n"
                             "    expansion [Macros] @14-16 in a\n"
                             "      single [Text] params: {0: \"b\"} @5-13 in b\n"));
    // Reported by each pass that left it unresolved: the pass that resolved $A, and the last.
    EXPECT_EQ(m_observer.linesStartingWith(QStringLiteral("unresolved")),
              QStringList(
                  {QStringLiteral("unresolved $Missing"), QStringLiteral("unresolved $Missing")}));
}

TEST_F(ImportTest, RandomImportGraphsParseWithoutFailing)
{
    // Pieces are joined without separators, so they form broken lines, unclosed brackets, repeated
    // definitions and documents that import themselves or each other. No piece defines a macro for
    // $C.
    const QStringList pieces = {
        QStringLiteral("\n"),
        QStringLiteral("  "),
        QStringLiteral("import a "),
        QStringLiteral("import b "),
        QStringLiteral("import ./c "),
        QStringLiteral("@A\n  Box child\n"),
        QStringLiteral("@B $x\n  $A $x\n"),
        QStringLiteral("$A\n  Row\n  Col\n"),
        QStringLiteral("$B 1"),
        QStringLiteral("$C"),
        QStringLiteral("t: 'x'"),
        QStringLiteral("#o k:1"),
        QStringLiteral("{"),
        QStringLiteral("["),
        QStringLiteral("Chain\n  $A\n  $B\n"),
    };
    // The fixed seed produces the same documents on every run, so a failing round can be repeated.
    std::uint64_t state = 99;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Keeps the upper 31 bits, because the low bits of this kind of generator repeat after
        // short periods.
        return std::uint32_t(state >> 33);
    };
    auto randomDocument = [&] {
        QString text;
        // Gives 0 to 11 pieces, so empty documents are among the inputs.
        int length = int(next() % 12);
        for (int i = 0; i < length; ++i)
            text += pieces[qsizetype(next() % std::uint32_t(pieces.size()))];
        return text;
    };
    for (int round = 0; round < 400; ++round) {
        m_files.clear();
        for (const char16_t* name : {u"main.quorl", u"a", u"b", u"c"})
            m_files.insert(QString::fromUtf16(name), randomDocument());
        std::shared_ptr<QuorlRootElement> root = parse(QStringLiteral("main.quorl"));
        ASSERT_TRUE(root);
        // The text is not compared; the call walks the finished tree, which has to hold together
        // even for malformed input.
        testing::dumpTree(*root);
    }
}

} // namespace
} // namespace quorl
