// The editor's analyses run the text checks that need no engine on a worker thread. After every
// kind of edit a person makes, over the repository's markup documents, their findings must be
// exactly those of the same analysis run on one thread: the same findings, in the same order,
// with the same English and Russian texts.

#include "analyzer/document_analyzer.h"

#include "analyzer/analyzing_observer.h"
#include "analyzer/project_catalogues.h"
#include "analyzer/refactoring/component_extractor.h"
#include "async/task.h"
#include "vocabulary/builder_registry.h"

#include "analyzer_test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

// The repository's pages: the test corpora of every package and the documents the application
// ships, in a fixed order. The vocabulary's element descriptors are left out: they describe
// elements rather than show them, and their thousands of lines would take minutes under the
// sanitizers.
QStringList corpusFiles()
{
    // Four levels up from the test data lies the folder that holds `packages` and `app`. cleanPath
    // folds the ".." parts away, so the paths below are plain ones.
    const QString root = QDir::cleanPath(QStringLiteral(ANALYZER_TESTDATA_DIR) + u"/../../../.."_s);
    QStringList files;
    for (const QString& top : {u"packages"_s, u"app"_s}) {
        QDirIterator walk(root + u'/' + top, {u"*.quorl"_s}, QDir::Files,
                          QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString file = walk.next();
            if (!file.contains(u"/vocabulary/assets/"_s))
                files << file;
        }
    }
    // A directory walk promises no order. One random generator serves the whole run, so another
    // order of files would give each of them different edits.
    files.sort();
    return files;
}

// A file that cannot be opened records a failure and reads as empty text; the caller goes on.
QString readText(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The packaged element vocabulary, all of its files joined (their imports are the files
// themselves).
std::shared_ptr<const BuilderRegistry> packagedVocabulary()
{
    // Joined into one text because the registry is built from a single source. Import lines are
    // dropped, since what they name is already in that text.
    QString joined;
    QDirIterator walk(QStringLiteral(VOCABULARY_ASSETS_DIR "/builders"), {u"*.quorl"_s},
                      QDir::Files);
    QStringList files;
    while (walk.hasNext())
        files << walk.next();
    // Sorted so that the joined text is the same on each run, whatever order the directory gives.
    files.sort();
    for (const QString& path : files) {
        for (const QString& line : readText(path).split(u'\n')) {
            if (!line.startsWith(u"import "))
                joined += line + u'\n';
        }
        // A blank line keeps the end of one file apart from the start of the next.
        joined += u'\n';
    }
    Result<std::shared_ptr<BuilderRegistry>> registry = BuilderRegistry::fromQuorl(joined);
    EXPECT_TRUE(registry.has_value()) << (registry ? "" : registry.error().message.toStdString());
    // The failure is already recorded above; the fixture vocabulary merely lets the tests run on
    // instead of dereferencing an error.
    return registry ? *registry : testing::fixtureVocabulary();
}

// Catalogues that some of the corpus's references miss, so that the catalogue checks find.
QuorlDocumentAnalyzer::Options editorOptions(bool textChecksOnWorker)
{
    // Built once, on the first call, and shared by both analyzers of the fixture, so a difference
    // between them cannot come from the vocabulary.
    static const std::shared_ptr<const BuilderRegistry> vocabulary = packagedVocabulary();
    QuorlDocumentAnalyzer::Options options;
    options.registry = vocabulary;
    options.validators = defaultValidatorChain(ComponentExtractor::shared());
    // The one option that differs between the two analyzers compared below; anything else set here
    // must stay equal for both.
    options.textChecksOnWorker = textChecksOnWorker;
    options.projectKinds = [] { return QSet<QString>{u"website"_s}; };
    auto theme = std::make_shared<const QuorlThemeCatalog>(
        QHash<QString, ThemeToken>{{u"colors.primary"_s, ThemeToken{u"#ff0000"_s, u"project"_s}}},
        QSet<QString>{u"colors"_s}, QStringList{u"home.title"_s});
    auto assets = std::make_shared<const QuorlAssetCatalog>(QSet<QString>{u"images/logo.png"_s});
    auto fonts = std::make_shared<const QuorlFontCatalog>(
        QSet<QString>{u"Inter"_s}, QHash<QString, QStringList>{{u"Inter"_s, {u"latin"_s}}},
        QStringList{u"latin"_s, u"cyrillic"_s});
    // The callbacks hold the catalogues by shared pointer, so these live as long as the analyzer
    // that keeps the options.
    options.themeCatalog = [theme] { return theme; };
    options.assetCatalog = [assets] { return assets; };
    options.fontCatalog = [fonts] { return fonts; };
    return options;
}

// ---- Edits, as a person makes them; each keeps the text when it has nowhere to apply.

struct Lines {
    // Splitting and joining give back the same text. An empty text splits into one empty line, so
    // the list starts with at least one entry, which first(), last() and the indexed edits below
    // rely on. A final line break shows up as an empty last line.
    QStringList lines;
    explicit Lines(const QString& text)
        : lines(text.split(u'\n'))
    {}
    [[nodiscard]] QString text() const { return lines.join(u'\n'); }
};

using Random = std::mt19937;

// An index from 0 to count - 1. For a count of zero it returns 0, which is no valid index, so
// callers rule out empty input first.
int pick(Random& random, qsizetype count)
{
    return count <= 0 ? 0 : int(std::uniform_int_distribution<qsizetype>(0, count - 1)(random));
}

QString insertCharacter(const QString& text, Random& random)
{
    // Largely characters with a meaning in the markup: a lone quote or brace can change how the
    // rest of the text is read, and a line break splits a line in two.
    static const QString characters = u"a{}\"'$@:( \n"_s;
    QString edited = text;
    // One more place than there are characters, so the end of the text can be hit and an empty
    // text has a place too.
    edited.insert(pick(random, text.size() + 1), characters[pick(random, characters.size())]);
    return edited;
}

QString deleteCharacter(const QString& text, Random& random)
{
    if (text.isEmpty())
        return text;
    QString edited = text;
    // When the character is a line break, two lines become one.
    edited.remove(pick(random, text.size()), 1);
    return edited;
}

QString deleteLine(const QString& text, Random& random)
{
    Lines lines(text);
    // Deleting the single line of a one-line text leaves the empty text, which the next edit again
    // sees as one empty line.
    lines.lines.removeAt(pick(random, lines.lines.size()));
    return lines.text();
}

QString duplicateLine(const QString& text, Random& random)
{
    Lines lines(text);
    const int at = pick(random, lines.lines.size());
    // The copy goes in front of the line it repeats, so a duplicated element stands right beside
    // its twin.
    lines.lines.insert(at, lines.lines.at(at));
    return lines.text();
}

QString indentLine(const QString& text, Random& random)
{
    Lines lines(text);
    // Two spaces are one step of nesting in the test sources, so the line may move under another
    // parent.
    lines.lines[pick(random, lines.lines.size())].prepend(u"  "_s);
    return lines.text();
}

QString dedentLine(const QString& text, Random& random)
{
    Lines lines(text);
    QString& line = lines.lines[pick(random, lines.lines.size())];
    // Takes off up to two spaces; a line that starts with none leaves the text unchanged.
    if (line.startsWith(u' '))
        line.remove(0, line.startsWith(u"  ") ? 2 : 1);
    return lines.text();
}

// A name written more than once (an id, a declared variable, a macro's id) changed in one place,
// so that what referred to it no longer does.
QString renameAReferredName(const QString& text, Random& random)
{
    // Words of three characters or more, wherever they stand, so "id" is left out while names of
    // elements and parameters can be chosen as well as variables.
    static const QRegularExpression word(u"[A-Za-z_][A-Za-z0-9_]{2,}"_s);
    QHash<QString, QList<qsizetype>> places;
    for (QRegularExpressionMatchIterator it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        places[match.captured()].append(match.capturedStart());
    }
    QStringList repeated;
    for (auto it = places.cbegin(); it != places.cend(); ++it) {
        if (it.value().size() > 1)
            repeated << it.key();
    }
    if (repeated.isEmpty())
        return text;
    // The order of a hash's keys can change from run to run; without sorting, the same random
    // number would pick another name.
    repeated.sort();
    const QString name = repeated.at(pick(random, repeated.size()));
    const QList<qsizetype>& at = places.value(name);
    QString edited = text;
    // The x goes right behind the chosen occurrence: `count` starting at 10 gets it at 15 and
    // becomes `countx`, while its other occurrences stay as they are.
    edited.insert(at.at(pick(random, at.size())) + name.size(), u'x');
    return edited;
}

// An import line added at the top, or an existing one changed or removed.
QString editImportLine(const QString& text, Random& random)
{
    Lines lines(text);
    for (int i = 0; i < lines.lines.size(); ++i) {
        if (!lines.lines.at(i).startsWith(u"import "))
            continue;
        // Just the first import line is touched: half the time it goes, otherwise it names one
        // more piece.
        if (random() % 2)
            lines.lines.removeAt(i);
        else
            lines.lines[i] += u" missing/piece"_s;
        return lines.text();
    }
    lines.lines.prepend(u"import components/card missing/thing"_s);
    return lines.text();
}

// A macro definition renamed or removed, or one added under the first line.
QString editMacroDefinition(const QString& text, Random& random)
{
    Lines lines(text);
    for (int i = 0; i < lines.lines.size(); ++i) {
        if (!lines.lines.at(i).contains(u"@Macros"))
            continue;
        // Removal takes the definition's own line and leaves its body under whatever comes before.
        // Otherwise `id:row` becomes `id:renamedrow`, as the new text replaces only the `id:`
        // part.
        if (random() % 2)
            lines.lines.removeAt(i);
        else
            lines.lines[i].replace(u"id:"_s, u"id:renamed"_s);
        return lines.text();
    }
    lines.lines.insert(std::min<qsizetype>(1, lines.lines.size()),
                       u"  @Macros id:row\n    Text {'row ' + index}"_s);
    return lines.text();
}

QString editFirstLine(const QString& text, Random& random)
{
    Lines lines(text);
    QString& first = lines.lines.first();
    // An empty first line has nothing to take away, so it is indented even when the draw chose
    // removal.
    if (random() % 2 && !first.isEmpty())
        first.remove(0, 1);
    else
        first.prepend(u"  "_s);
    return lines.text();
}

QString editLastLine(const QString& text, Random& random)
{
    Lines lines(text);
    // After a final line break the last line is empty, so the text is then added on a line of its
    // own, or just that break is dropped.
    if (random() % 2)
        lines.lines.last() += u"  Text {missing + 1}"_s;
    else
        lines.lines.removeLast();
    return lines.text();
}

using Edit = QString (*)(const QString&, Random&);

struct NamedEdit {
    const char* name;
    Edit edit;
};

// The random test draws an index into this table, so adding or moving an entry changes the edits
// it makes from the same seed.
const NamedEdit kEdits[] = {
    {"insert a character", insertCharacter},
    {"delete a character", deleteCharacter},
    {"delete a line", deleteLine},
    {"duplicate a line", duplicateLine},
    {"indent a line", indentLine},
    {"dedent a line", dedentLine},
    {"rename a name others refer to", renameAReferredName},
    {"edit an import line", editImportLine},
    {"edit a macro definition", editMacroDefinition},
    {"edit the first line", editFirstLine},
    {"edit the last line", editLastLine},
};

// ---- Comparing

QStringList described(const std::vector<Diagnostic>& diagnostics)
{
    // Diagnostics are compared as text, in order. A missing Russian message becomes "-", so losing
    // a translation on one side shows as a difference.
    QStringList lines;
    for (const Diagnostic& diagnostic : diagnostics)
        lines << diagnostic.toString() + u" | ru: "_s + diagnostic.messageRu.value_or(u"-"_s);
    return lines;
}

// Holds two analyzers that differ just in where the text checks run, and compares what they find
// for the same text.
class EditPathTest : public testing::AnalyzerTest {
protected:
    AnalysisResult analyzeAsync(const QuorlDocumentAnalyzer& analyzer, const QString& source,
                                const QString& path)
    {
        std::optional<AnalysisResult> result;
        // Answers each request with success and no document, so the asynchronous entry reads
        // nothing from disk.
        const DocumentLoader noDocuments = [](QString) -> Task<Result<std::optional<QString>>> {
            co_return std::optional<QString>();
        };
        // The callback writes into `result` by reference, which is why `result` is declared before
        // the task and outlives it.
        auto task = analyzer.analyzeAsync(source, path, noDocuments).then([&](AnalysisResult done) {
            result.emplace(std::move(done));
        });
        // Moves the fixture's clock by 5 ms at a time until the callback has run, for at most 500
        // ms, so an analysis that hangs fails the test instead of blocking it.
        for (int step = 0; step < 100 && !result; ++step)
            m_clock->advanceMillis(5);
        EXPECT_TRUE(result.has_value()) << "the analysis did not complete";
        // Without a result, an empty document's result is returned, so the comparison still has
        // something to work on after the recorded failure.
        return result ? std::move(*result) : AnalyzingParser::parse(QString());
    }

    // Both entries, on a worker and on one thread; true when they agree.
    bool agree(const QString& text, const QString& path)
    {
        // Results are compared within one entry and not across the two: just the asynchronous
        // entry is given a path, so its findings may rightly differ from the synchronous ones.
        const QStringList sync = described(m_oneThread.analyze(text).diagnostics);
        const QStringList syncOnWorker = described(m_editor.analyze(text).diagnostics);
        const QStringList async = described(analyzeAsync(m_oneThread, text, path).diagnostics);
        const QStringList asyncOnWorker = described(analyzeAsync(m_editor, text, path).diagnostics);
        EXPECT_EQ(syncOnWorker, sync) << "without a path";
        EXPECT_EQ(asyncOnWorker, async) << "with the path";
        // Counts the one-thread findings, so the random test can tell real agreement from two
        // empty lists.
        m_findings += sync.size() + async.size();
        return syncOnWorker == sync && asyncOnWorker == async;
    }

    const QuorlDocumentAnalyzer m_editor{editorOptions(true)};
    const QuorlDocumentAnalyzer m_oneThread{editorOptions(false)};
    qsizetype m_findings = 0;
};

TEST_F(EditPathTest, TheEditorsAnalysisEqualsTheOneThreadAnalysisAfterRandomEdits)
{
    const QStringList files = corpusFiles();
    // A wrong root folder would give an empty list, and the loop below would then pass without
    // checking a document.
    ASSERT_GT(files.size(), 100);
    // A fixed seed, drawn from by all files in turn, so the edits of one file depend on the files
    // before it.
    Random random(20261231);
    for (const QString& file : files) {
        QString text = readText(file);
        const int editsPerFile = 3;
        const QString path = u"pages/"_s + QFileInfo(file).fileName();
        // The text as written comes first, so a disagreement that needs no edit is not blamed on
        // one.
        if (!agree(text, path)) {
            ADD_FAILURE() << file.toStdString() << " as written";
            return;
        }
        for (int step = 0; step < editsPerFile; ++step) {
            const NamedEdit& edit = kEdits[pick(random, std::size(kEdits))];
            // Edits pile up: the third comparison sees the text after three of them. With the
            // unedited text, that is four comparisons per file.
            text = edit.edit(text, random);
            if (!agree(text, path)) {
                ADD_FAILURE() << file.toStdString() << " after " << step + 1
                              << " edits, the last: " << edit.name;
                // Stops at the first disagreement, whose message names the file, the number of
                // edits and the last one.
                return;
            }
        }
    }
    EXPECT_GT(m_findings, 1000) << "the corpus is analysed with every check";
}

// Every kind of edit on one document, and the empty document.
TEST_F(EditPathTest, EveryKindOfEditAndTheEmptyDocument)
{
    const QString page = readText(QStringLiteral(ANALYZER_TESTDATA_DIR) +
                                  u"/../../../web_server/tests/service_sites/services/quorl/"
                                  u"filter.quorl"_s);
    // On an empty page the edits would have almost nothing to change, so a missing file ends the
    // test here.
    ASSERT_FALSE(page.isEmpty());
    Random random(83);
    for (const NamedEdit& edit : kEdits) {
        SCOPED_TRACE(edit.name);
        // Each kind of edit starts from the untouched page and is then applied three times over,
        // so a failure belongs to that kind alone.
        QString text = page;
        for (int step = 0; step < 3; ++step) {
            text = edit.edit(text, random);
            EXPECT_TRUE(agree(text, u"pages/filter.quorl"_s));
        }
    }
    // The smallest inputs: a text with no characters, and one that is a single line break.
    EXPECT_TRUE(agree(QString(), u"pages/empty.quorl"_s));
    EXPECT_TRUE(agree(u"\n"_s, u"pages/empty.quorl"_s));
}

} // namespace
} // namespace quorl
