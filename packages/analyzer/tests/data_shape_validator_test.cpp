/*
 * Checks that reads of JSON data in page expressions are compared with the shape of the file bound
 * to the variable. The first tests cover the parts on their own: inferring a shape, finding
 * bracket reads in an expression, and validating one against the other. The fixture after them
 * runs whole documents through the asynchronous analyzer with an in-memory loader, stepping a
 * clock until the result arrives. The last tests use real files, first for the limits of the
 * project loader and then for a sample project with all its catalogues. Finding positions are
 * written as line:column, both counted from 0.
 */
#include "analyzer/access_chains.h"
#include "analyzer/catalogue_fillers.h"
#include "analyzer/data_shape_validator.h"
#include "analyzer/document_analyzer.h"
#include "analyzer/json_shape.h"
#include "async/task.h"
#include "base/json.h"
#include "base/value.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/project_import_loader.h"

#include "analyzer_test_support.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;
using testing::findingMessages;
using testing::findingsAt;

// The decoded value is taken without a check, so the literals passed in have to be valid JSON.
JsonShapeRef shapeOf(const char* json)
{
    return inferJsonShape(decodeJsonUtf8(QByteArray(json)).value());
}

// Follows only the variable d and returns only its first chain. A read in which d is not found
// gives the same empty list as a bare d, so a typo in a test case can pass for a read without
// brackets.
std::vector<AccessSegment> segmentsOf(const QString& read)
{
    const std::vector<AccessChain> chains = extractAccessChains(read, {u"d"_s});
    return chains.empty() ? std::vector<AccessSegment>() : chains.front().segments;
}

TEST(JsonShapeTest, ChecksReadsAgainstTheMergedShape)
{
    // The items of a list are merged into one shape. The note field exists only in the second
    // item, yet d[0]['note'] is accepted, because the index does not select an item's own fields.
    const JsonShapeRef rows = shapeOf(R"([{"label": "a"}, {"label": "b", "note": "c"}])");
    const struct {
        const char* name;
        JsonShapeRef shape;
        QString read;
        std::optional<QString> error;
    } cases[] = {
        {"field of the second item", rows, u"d[0]['note']"_s, std::nullopt},
        {"misspelt field", rows, u"d[0]['labl']"_s, u"unknown field 'labl'"_s},
        {"list read by name", rows, u"d['kpis']"_s,
         u"cannot index a list with 'kpis' — use a numeric index"_s},
        {"dynamic index, then a field", rows, u"d[i]['label']"_s, std::nullopt},
        {"dynamic index, then a missing field", rows, u"d[i][\"x\"]"_s, u"unknown field 'x'"_s},
        {"object read by a dynamic index", shapeOf(R"({"a": 1})"), u"d[i]"_s, std::nullopt},
        {"object read by a number", shapeOf(R"({"a": 1})"), u"d[0]"_s,
         u"cannot index an object with a number — use a field name"_s},
        {"scalar", shapeOf(R"({"a": 1})"), u"d['a'][k]"_s,
         u"cannot index a number value with […]"_s},
        {"mixed items", shapeOf(R"(["a", 1])"), u"d[0]['x'][1]"_s, std::nullopt},
        {"empty list", shapeOf("[]"), u"d[0]['x']"_s, std::nullopt},
        {"null", shapeOf("null"), u"d['x']"_s, std::nullopt},
        {"dotted read stops the chain", rows, u"d.items[0]"_s, std::nullopt},
    };
    // Where the shape says nothing definite, as for mixed items, an empty list or null, no error
    // is expected: a read is reported only when the data contradicts it.
    for (const auto& c : cases) {
        const std::optional<ShapeAccessError> error = validateAccess(c.shape, segmentsOf(c.read));
        EXPECT_EQ(error ? std::optional<QString>(error->message) : std::nullopt, c.error) << c.name;
    }
    // The suggestions are the known fields of the merged shape, including note, which is not close
    // to the misspelt name.
    const std::optional<ShapeAccessError> misspelt =
        validateAccess(rows, segmentsOf(u"d[0]['labl']"_s));
    ASSERT_TRUE(misspelt);
    EXPECT_EQ(misspelt->suggestions, (QStringList{u"label"_s, u"note"_s}));
}

TEST(AccessChainsTest, FindsBracketReadsOfTheNamedVariables)
{
    // The name has to match as a whole word, so xd[1] is passed over and the first chain starts at
    // offset 8. Inside brackets, padding around a number is dropped, the escaped quote keeps its
    // backslash, and n + 1 becomes a dynamic segment.
    const std::vector<AccessChain> chains =
        extractAccessChains(u"xd[1] + d['a\\'b'][ 2 ][n + 1] + d .x + d[\"q\"] [3]"_s, {u"d"_s});
    ASSERT_EQ(chains.size(), 3u);
    EXPECT_EQ(chains[0].offset, 8);
    EXPECT_EQ(chains[0].segments,
              (std::vector<AccessSegment>{u"a\\'b"_s, std::int64_t(2), DynamicSegment{}}));
    // The read d .x is still found as a chain, but it has no bracket segments to check.
    EXPECT_TRUE(chains[1].segments.empty());
    // A space between brackets ends the chain.
    EXPECT_EQ(chains[2].segments, std::vector<AccessSegment>{u"q"_s});

    // Braces in a double-quoted string or a comment open no block, and the unclosed one at the end
    // gives none. Nested braces are balanced, and the brace in 'c}' does not close the block.
    const std::vector<ExpressionBlock> blocks =
        expressionBlocks(u"Text \"{no}\" {a {b} 'c}'} // {d}\n{e"_s);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].text, u"a {b} 'c}'"_s);
    // The offset points at the first character after the opening brace, which stands at 12.
    EXPECT_EQ(blocks[0].offset, 13);
}

// Runs a source through an analyzer whose only validator is the data shape check, with m_files
// standing in for the project.
class DataShapeValidatorTest : public testing::AnalyzerTest {
protected:
    std::vector<Diagnostic> analyze(const QString& source)
    {
        QuorlDocumentAnalyzer::Options options;
        // The chain is emptied first, so findings of other validators cannot mix into the expected
        // lists.
        options.validators = ValidatorChain();
        options.validators.dataShape = std::make_shared<DataShapeValidator>();
        const QuorlDocumentAnalyzer analyzer(std::move(options));
        auto files = m_files;
        auto loads = m_loads;
        // The lambda is a coroutine, so its captures live in the closure and not in the coroutine
        // frame. The loader is a local that outlasts the task below for that reason. The file
        // table is a copy, while the counter is shared and still reaches m_loads.
        DocumentLoader loader = [files,
                                 loads](QString path) -> Task<Result<std::optional<QString>>> {
            ++(*loads)[path];
            // An unknown path is a successful load without content, not an error.
            co_return files.contains(path) ? std::optional<QString>(files.value(path))
                                           : std::nullopt;
        };
        // Declared before the task, so the callback's reference to it stays valid until the task
        // has been destroyed.
        std::optional<AnalysisResult> result;
        auto task = analyzer.analyzeAsync(source, u"pages/home.quorl"_s, loader)
                        .then([&](AnalysisResult done) { result.emplace(std::move(done)); });
        // Moves the clock on by 5 ms at a time, 500 ms at most, and stops once the result is in. A
        // run that never finishes becomes a failed expectation and an empty list instead of a
        // hang.
        for (int step = 0; step < 100 && !result; ++step)
            m_clock->advanceMillis(5);
        EXPECT_TRUE(result.has_value());
        return result ? result->diagnostics : std::vector<Diagnostic>();
    }

    // The .jsonl file has a blank line between its two records, and broken.json ends in the middle
    // of an object so that it cannot be parsed.
    QHash<QString, QString> m_files{
        {u"data/rows.json"_s, u"[{\"label\": \"a\"}, {\"label\": \"b\", \"note\": \"c\"}]"_s},
        {u"data/rows.jsonl"_s, u"{\"label\": \"a\"}\n\n{\"note\": \"b\"}\n"_s},
        {u"data/broken.json"_s, u"[{"_s}};
    // Counts the loads per path. It is held by a shared pointer so that the loader's copy updates
    // the same table the test reads.
    std::shared_ptr<QHash<QString, int>> m_loads = std::make_shared<QHash<QString, int>>();
};

TEST_F(DataShapeValidatorTest, ReportsReadsTheBoundFileCannotAnswer)
{
    const struct {
        const char* name;
        QString source;
        QStringList findings;
    } cases[] = {
        {"misspelt field",
         u"JsonData src:\"data/rows.json\" data:@d\n  Text {d[0]['labl']}"_s,
         {u"unknown_field 1:8"_s}},
        {"list read by name",
         u"JsonData src:\"data/rows.json\" data:@d\n  Text {d['kpis']}"_s,
         {u"invalid_data_access 1:8"_s}},
        {"json lines",
         u"JsonData file:\"data/rows.jsonl\" data:@d\n  Text {d[1]['nope']}"_s,
         {u"unknown_field 1:8"_s}},
        {"inside a quoted string",
         u"JsonData src:\"data/rows.json\" data:@d\n  Text \"{d[0]['labl']}\""_s,
         {}},
        {"data alone", u"JsonData src:\"data/rows.json\" data:\"@\"\n  Text {d['x']}"_s, {}},
        {"src expression", u"JsonData src:{p} data:@d\n  Text {d['x']}"_s, {}},
        {"src variable", u"JsonData src:$p data:@d\n  Text {d['x']}"_s, {}},
        {"missing file", u"JsonData src:\"data/none.json\" data:@d\n  Text {d['x']}"_s, {}},
        {"invalid JSON", u"JsonData src:\"data/broken.json\" data:@d\n  Text {d['x']}"_s, {}},
        {"outside the project", u"JsonData src:\"../rows.json\" data:@d\n  Text {d['x']}"_s, {}},
        {"network address",
         u"JsonData src:\"https://example.com/rows.json\" data:@d\n  Text {d['x']}"_s,
         {}},
        {"a later network source replaces the local one",
         u"JsonData src:\"data/rows.json\" data:@d\nHttpData src:\"https://example.com/r\" "
         u"data:@d\n  Text {d[0]['labl']}"_s,
         {}},
        {"a later computed source replaces the local one",
         u"JsonData src:\"data/rows.json\" data:@d\nJsonData src:$p data:@d\n"
         u"  Text {d[0]['labl']}"_s,
         {}},
        {"a later local source replaces a network one",
         u"HttpData src:\"https://example.com/r\" data:@d\nJsonData src:\"data/rows.json\" "
         u"data:@d\n  Text {d[0]['labl']}"_s,
         {u"unknown_field 2:8"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findingsAt(analyze(c.source)), c.findings) << c.name;
    // The message names the variable and lists the available fields, with label and note merged
    // from both items.
    EXPECT_EQ(findingMessages(
                  analyze(u"JsonData src:\"data/rows.json\" data:@d\n  Text {d[0]['labl']}"_s),
                  u"unknown_field"_s),
              QStringList{u"Data 'd': unknown field 'labl' — available: label, note"_s});
}

TEST_F(DataShapeValidatorTest, ReadsEachFileOncePerAnalysis)
{
    (void)analyze(u"JsonData src:\"data/rows.json\" data:@a\n  Text {a[0]['x']}\n"
                  u"JsonData src:\"data/rows.json\" data:@b\n  Text {b[0]['y']}"_s);
    // Two variables are bound to the same path, yet it is loaded once. A path that was never asked
    // for would give 0, so this also shows that the file was read.
    EXPECT_EQ(m_loads->value(u"data/rows.json"_s), 1);
}

class ProjectDataFileLoaderTest : public testing::AnalyzerTest {};

TEST_F(ProjectDataFileLoaderTest, ReadsOnlyFilesInsideTheProject)
{
    QTemporaryDir outside;
    QTemporaryDir project;
    ASSERT_TRUE(outside.isValid() && project.isValid());
    // A real file outside the project, reached below by a link, by a relative path and by an
    // absolute one. It is closed before loading so that its content is on disk, and none of the
    // three may return it.
    QFile secret(outside.filePath(u"secret.json"_s));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("{\"token\": 1}");
    secret.close();
    QDir(project.path()).mkpath(u"data"_s);
    QFile own(project.filePath(u"data/own.json"_s));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("[1]");
    own.close();
    // The link must exist for its check to mean anything: a missing link would give nullopt as
    // well.
    ASSERT_TRUE(
        QFile::link(outside.filePath(u"secret.json"_s), project.filePath(u"data/link.json"_s)));

    const DocumentLoader loader = projectDataFileLoader(project.path());
    // No clock is stepped here, so the loader has to finish at once. Otherwise the text <pending>
    // comes back, which matches neither the expected content nor nullopt.
    auto load = [&loader](const QString& path) {
        std::optional<Result<std::optional<QString>>> loaded;
        auto task = loader(path).then(
            [&](Result<std::optional<QString>> done) { loaded.emplace(std::move(done)); });
        return loaded ? **loaded : std::optional<QString>(u"<pending>"_s);
    };
    EXPECT_EQ(load(u"data/own.json"_s), std::optional<QString>(u"[1]"_s));
    EXPECT_EQ(load(u"data/link.json"_s), std::nullopt);
    // This path reaches the file only because both temporary folders are created under the same
    // parent.
    EXPECT_EQ(load(u"../" + QFileInfo(outside.path()).fileName() + u"/secret.json"_s),
              std::nullopt);
    EXPECT_EQ(load(outside.filePath(u"secret.json"_s)), std::nullopt);
}

// The fixture project yields one finding of each project check.
class FixtureProjectTest : public testing::AnalyzerTest {};

TEST_F(FixtureProjectTest, YieldsEachProjectFinding)
{
    const QString root = QStringLiteral(ANALYZER_TESTDATA_DIR "/project");
    QuorlDocumentAnalyzer::Options options;
    // The catalogues are built once from the project folder, and the callbacks hand out the same
    // shared objects on each call.
    auto assets = std::make_shared<const QuorlAssetCatalog>(assetCatalogOf(root));
    auto fonts = std::make_shared<const QuorlFontCatalog>(fontCatalogOf(root));
    auto theme = std::make_shared<const QuorlThemeCatalog>(projectThemeCatalogOf(root));
    options.assetCatalog = [assets] { return assets; };
    options.fontCatalog = [fonts] { return fonts; };
    options.themeCatalog = [theme] { return theme; };
    // Only this entry of the chain is replaced. The other default validators stay, since this test
    // expects their findings too.
    options.validators.dataShape =
        std::make_shared<DataShapeValidator>(projectDataFileLoader(root));
    const QuorlDocumentAnalyzer analyzer(std::move(options));
    QFile page(root + u"/pages/home.quorl"_s);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // Kept as a local for the whole run, because the loader it provides is used while the task is
    // being stepped.
    const ProjectImportLoader imports(root, {u"pages"_s});
    std::optional<AnalysisResult> result;
    auto task = analyzer
                    .analyzeAsync(QString::fromUtf8(page.readAll()), u"pages/home.quorl"_s,
                                  imports.asyncLoader())
                    .then([&](AnalysisResult done) { result.emplace(std::move(done)); });
    for (int step = 0; step < 100 && !result; ++step)
        m_clock->advanceMillis(5);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(findingsAt(result->diagnostics),
              (QStringList{u"unknown_theme_token 10:37"_s, u"font_missing_script 8:28"_s,
                           u"unknown_font_family 9:25"_s, u"asset_not_found 4:11"_s,
                           u"asset_format_unsupported 7:16"_s, u"unknown_field 12:12"_s,
                           // The page reads the data without lifecycle slots.
                           u"lifecycle_slots_suggested 11:4"_s}));
    EXPECT_EQ(findingMessages(result->diagnostics, u"unknown_field"_s),
              QStringList{u"Data 'drinks': unknown field 'labl' — available: label, ml, note"_s});
}

} // namespace
} // namespace quorl
