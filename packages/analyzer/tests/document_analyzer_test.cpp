/*
 * Checks which findings the analyzer makes for a markup document, in what order and at which
 * positions, through its synchronous and its asynchronous entry. Fake validators fill the slots of
 * a validator chain and leave their names as findings, so the list of codes in a result is a
 * record of which checks ran and when. The fixture holds a table of files that a delayed loader
 * serves, and moves a test clock forward until an asynchronous analysis is done. Later tests use
 * the real parser and element checks, and compare findings written as code, line and column, both
 * counted from zero.
 */
#include "analyzer/document_analyzer.h"

#include "analyzer/analyzing_observer.h"
#include "analyzer/parser_findings.h"
#include "async/task.h"
#include "element_parser/markup/root_element.h"
#include "vocabulary/builder_registry.h"

#include "analyzer_test_support.h"

#include <QHash>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

using testing::findingAt;
using testing::findingCodes;
using testing::findingMessages;
using testing::findingsAt;

// ---- Recording fakes for the validator slots: each appends a finding whose code is its name.

Diagnostic fakeFinding(const QString& code)
{
    // The name serves as both code and message, and there is no Russian text, so a test can tell
    // which fake ran from the code alone.
    return Diagnostic{DiagnosticSeverity::info, {}, code, code, std::nullopt};
}

// Stands in a text slot of the chain. The name and the answer about threads are fixed at
// construction, and validate changes nothing in the object, so the same instance gives the same
// finding in whichever thread and entry it runs.
class FakeTextValidator final : public SourceTextValidator {
public:
    explicit FakeTextValidator(QString name, bool offEngine = false)
        : m_name(std::move(name))
        , m_offEngine(offEngine)
    {}
    // The analyzer asks this to decide whether the check may move to a worker; the answer has an
    // effect in these tests where textChecksOnWorker is set as well.
    bool runsOffEngine() const override { return m_offEngine; }
    void validate(const SourceText& text, std::vector<Diagnostic>& diagnostics) const override
    {
        // The file-length check is the one that reads the path.
        QString code = m_name;
        // The suffix shows whether the path reached the check: the synchronous test, which passes
        // no path, expects "fileLength:none", and the asynchronous one
        // "fileLength:pages/home.quorl".
        if (m_name == u"fileLength")
            code += u':' + text.filePath.value_or(QStringLiteral("none"));
        diagnostics.push_back(fakeFinding(code));
    }

private:
    QString m_name;
    bool m_offEngine;
};

// Stands in a tree slot of the chain. It leaves the tree untouched and only appends its name to
// the diagnostics of the result it is given, so the place of that name in the list is the moment
// the check ran.
class FakeTreeValidator final : public TreeValidator {
public:
    explicit FakeTreeValidator(QString name)
        : m_name(std::move(name))
    {}
    void validate(AnalysisResult& result, const DocumentFacts& facts) const override
    {
        QString code = m_name;
        // This one slot also proves that the document facts were filled in: with JsonData among
        // the data source names the code is "lifecycleSlots:data", otherwise
        // "lifecycleSlots:nodata".
        if (m_name == u"lifecycleSlots")
            code +=
                facts.dataSourceNames.contains(QStringLiteral("JsonData")) ? u":data" : u":nodata";
        result.diagnostics.push_back(fakeFinding(code));
    }

private:
    QString m_name;
};

// Judges the tree as parsed, like the inert-handler check: says whether the tree it was given was
// mounted, and counts its runs.
class FakeParsedTreeValidator final : public TreeValidator {
public:
    void validate(AnalysisResult& result, const DocumentFacts&) const override
    {
        // Counted on entry, so a second run would show even if its finding were dropped later.
        ++runs;
        // Mounting is read at the time of the call, not at the end of the analysis. A missing root
        // counts as unmounted.
        const bool mounted = result.root() && result.root()->isMountedToWidgetTree();
        result.diagnostics.push_back(
            fakeFinding(mounted ? u"parsedTree:mounted"_s : u"parsedTree:unmounted"_s));
    }
    // Asks the analyzer to run this check on the tree before mounting. Without it the fake would
    // be handled like the other tree checks of the synchronous entry.
    bool judgesParsedTree() const override { return true; }

    // Mutable because validate is const; the test keeps its own shared pointer to the fake and
    // reads the count after the analysis.
    mutable int runs = 0;
};

// Stands in a slot whose checks need the builder registry. An analyzer that was given no registry
// has nothing to pass here, which is why "singleChild" must be absent in the test without a
// vocabulary.
class FakeVocabularyValidator final : public VocabularyTreeValidator {
public:
    explicit FakeVocabularyValidator(QString name)
        : m_name(std::move(name))
    {}
    void validate(AnalysisResult& result, const BuilderRegistry&) const override
    {
        result.diagnostics.push_back(fakeFinding(m_name));
    }

private:
    QString m_name;
};

// The one asynchronous fake: it suspends on a load in the middle of the analysis, so its finding
// also shows that the analysis waits for it before going on to the checks that follow.
class FakeDataShapeValidator final : public AsyncDocumentValidator {
public:
    Task<std::vector<Diagnostic>> validate(DataShapeInput input) const override
    {
        // Reads one data file through the analysis's loader, as the real check does.
        const QString path = QStringLiteral("data.json");
        // The loader is the one handed to analyzeAsync, so the file comes from the fixture's table
        // and costs one more delay on the test clock.
        Task<Result<std::optional<QString>>> load = input.loader(path);
        Result<std::optional<QString>> data = co_await std::move(load);
        QString code = QStringLiteral("dataShape");
        // Two questions in one: did the load succeed, and was there such a file. When both hold,
        // the text becomes part of the code, so a file holding "[]" gives "dataShape:[]"; a failed
        // load or an absent file leaves plain "dataShape".
        if (data && *data)
            code += u':' + **data;
        co_return std::vector<Diagnostic>{fakeFinding(code)};
    }
};

// Gives a non-null catalogue pointer without building a catalogue. The pointer must not be
// dereferenced, since no Catalog object lives at that address; it is good for a null test and for
// being passed along.
template <class Catalog> std::shared_ptr<const Catalog> standInCatalog()
{
    // The fakes never look inside a catalogue; any non-null pointer stands for one.
    static const auto owner = std::make_shared<int>(0);
    // The aliasing constructor of shared_ptr: ownership is shared with the static int, while the
    // stored address is typed as a Catalog. Releasing the pointer therefore frees an int and runs
    // no Catalog destructor.
    return std::shared_ptr<const Catalog>(owner, reinterpret_cast<const Catalog*>(owner.get()));
}

// Builds the factory that a catalogue slot holds in place of a finished validator. The analyzer
// calls it with the catalogue it found, and the answer to "was there one" ends up in the finding's
// code.
template <class Catalog>
std::function<std::shared_ptr<const SourceTextValidator>(std::shared_ptr<const Catalog>)>
fakeCatalogValidator(QString name, bool offEngine = false)
{
    // The name and flag are captured by value, because the factory is stored in the chain and
    // called long after this function has returned.
    return [name, offEngine](std::shared_ptr<const Catalog> catalog) {
        // For the name "fontFamily" the code is "fontFamily:catalog" with a catalogue and
        // "fontFamily:empty" when called with a null pointer.
        return std::make_shared<FakeTextValidator>(name + (catalog ? u":catalog" : u":empty"),
                                                   offEngine);
    };
}

// With `mixed`, every other text validator says it runs off the engine, so that an analysis with
// workers interleaves findings made on two threads.
ValidatorChain recordingChain(bool mixed = false)
{
    // The order of the assignments below does not decide the order of the findings, as the slots
    // are named members; the expected lists in the tests state the analyzer's own order. It does
    // decide which text validators are marked as movable.
    ValidatorChain chain;
    // Shared state for the text lambda: its call operator is const, so it could not change a flag
    // held by value, but it can change the bool behind a captured pointer.
    auto offEngine = std::make_shared<bool>(false);
    // Flips the flag before use, so with mixed set the first validator made may leave the engine,
    // the second may not, the third may, and so on: expressionCall yes, expressionVariable no,
    // redundantBraces yes. Without mixed the flag stays false for all of them. Inserting a text
    // slot in the middle shifts the pattern for those after it.
    auto text = [mixed, offEngine](const char16_t* name) {
        *offEngine = mixed && !*offEngine;
        return std::make_shared<FakeTextValidator>(QString::fromUtf16(name), *offEngine);
    };
    // Tree checks take no thread flag; the mixing concerns the text and catalogue checks.
    auto tree = [](const char16_t* name) {
        return std::make_shared<FakeTreeValidator>(QString::fromUtf16(name));
    };
    auto vocabulary = [](const char16_t* name) {
        return std::make_shared<FakeVocabularyValidator>(QString::fromUtf16(name));
    };
    chain.expressionCall = text(u"expressionCall");
    chain.expressionVariable = text(u"expressionVariable");
    chain.redundantBraces = text(u"redundantBraces");
    chain.importChild = text(u"importChild");
    chain.macroSlotDeclaration = text(u"macroSlotDeclaration");
    chain.sceneRoots = text(u"sceneRoots");
    chain.fileLength = text(u"fileLength");
    chain.duplicateObject = text(u"duplicateObject");
    chain.childSlot = text(u"childSlot");
    chain.nullAsString = text(u"nullAsString");
    chain.flatInterpolation = text(u"flatInterpolation");
    // With mixed set, the font and asset checks may move and the theme check between them may not,
    // so the catalogue checks are split over two threads as well.
    chain.fontFamily = fakeCatalogValidator<QuorlFontCatalog>(QStringLiteral("fontFamily"), mixed);
    chain.themeToken = fakeCatalogValidator<QuorlThemeCatalog>(QStringLiteral("themeToken"));
    chain.assetRef = fakeCatalogValidator<QuorlAssetCatalog>(QStringLiteral("assetRef"), mixed);
    chain.macroCall = tree(u"macroCall");
    chain.duplicateAnchor = tree(u"duplicateAnchor");
    chain.lifecycleSlots = tree(u"lifecycleSlots");
    chain.scaffoldSlots = tree(u"scaffoldSlots");
    chain.decorationConflict = tree(u"decorationConflict");
    chain.borderStyle = tree(u"borderStyle");
    chain.visibilityInsteadOfIf = tree(u"visibilityInsteadOfIf");
    chain.scene = tree(u"scene");
    chain.videoDoubleControls = tree(u"videoDoubleControls");
    chain.authorWeb = tree(u"authorWeb");
    // The last finding of the synchronous order. One test puts a fake that judges the parsed tree
    // into this slot to see that such a check keeps its place in the list.
    chain.inertHandler = tree(u"inertHandler");
    chain.singleChild = vocabulary(u"singleChild");
    chain.sliverPlacement = vocabulary(u"sliverPlacement");
    chain.viewportIntrinsics = vocabulary(u"viewportIntrinsics");
    chain.nestedScroller = vocabulary(u"nestedScroller");
    // Does not show up in the synchronous order; the asynchronous test expects its finding after
    // the parser's own and before lifecycleSlots.
    chain.dataShape = std::make_shared<FakeDataShapeValidator>();
    return chain;
}

// A document of `files` after a short wait; a path ending in "broken" cannot be read.
Task<Result<std::optional<QString>>> loadTestDocument(QHash<QString, QString> files, QString path)
{
    // Makes the load really suspend, so the analysis cannot finish inside the call that starts it.
    // The wait equals one step of the clock in the fixture's loop, so one step is enough for one
    // load.
    auto waiting = delay(Duration::fromMilliseconds(5));
    co_await std::move(waiting);
    // A failed read and a missing file are different answers. This one is an error and makes the
    // parse fail with parse_error; the empty optional below is a success that says "no such file"
    // and leads to import_not_found.
    if (path.endsWith(u"broken"))
        co_return fail(QStringLiteral("test.read"), QStringLiteral("cannot read broken"));
    if (!files.contains(path))
        co_return std::optional<QString>();
    // The key must match the path the analyzer asks for exactly. An import is looked up without an
    // extension, so the tests store "pages/card", not a name ending in ".quorl".
    co_return std::optional<QString>(files.value(path));
}

// Adds to the shared analyzer fixture a file table, a loader over it and a driver for the
// asynchronous entry. Fill m_files before calling analyzeAsync, because the loader works on a copy
// made at that moment.
class DocumentAnalyzerTest : public testing::AnalyzerTest {
protected:
    DocumentLoader loader()
    {
        // The table is copied into the closure, and again into the loading coroutine as a
        // parameter, so a load still in flight refers to no member of the fixture.
        return [files = m_files](QString path) { return loadTestDocument(files, std::move(path)); };
    }

    // Turns the asynchronous entry into a plain call: it starts the analysis, advances the clock
    // until the result has arrived, and hands the result back. The default path puts the document
    // in "pages/", which decides how relative imports resolve.
    AnalysisResult analyzeAsync(const QuorlDocumentAnalyzer& analyzer, const QString& source,
                                const QString& path = QStringLiteral("pages/home.quorl"))
    {
        // Declared before the task on purpose: locals are destroyed in reverse order, so the
        // callback that holds a reference to this variable goes first.
        std::optional<AnalysisResult> result;
        auto task = analyzer.analyzeAsync(source, path, loader()).then([&](AnalysisResult done) {
            result.emplace(std::move(done));
        });
        // At most 100 steps of 5 ms, that is 500 ms on the test clock or about 100 loads one after
        // another. The limit keeps an analysis that never completes from hanging the test.
        for (int step = 0; step < 100 && !result; ++step)
            m_clock->advanceMillis(5);
        // EXPECT and not ASSERT, since the ASSERT macros return without a value and cannot be used
        // in a function that returns one.
        EXPECT_TRUE(result.has_value()) << "the analysis did not complete";
        // After a failed expectation the caller still needs some result, so it gets that of an
        // empty document.
        return result ? std::move(*result) : AnalyzingParser::parse(QString());
    }

    // An analyzer with the fixture's elements known. With the default argument the chain has no
    // slot filled, so the findings come from the parser and from the element checks against the
    // vocabulary.
    QuorlDocumentAnalyzer analyzerWithVocabulary(ValidatorChain chain = {})
    {
        QuorlDocumentAnalyzer::Options options;
        options.registry = testing::fixtureVocabulary();
        options.validators = std::move(chain);
        return QuorlDocumentAnalyzer(std::move(options));
    }

    // Path to text. A path that is not in the table loads as "no such file", not as an error.
    QHash<QString, QString> m_files;
};

// ---- Order of the checks

// The order of the findings, with the text checks on one thread and with some on a worker.
struct ChecksPlacement {
    // Printed through SCOPED_TRACE, so a failure inside the loop tells which placement it belongs
    // to.
    const char* name;
    // Passed to the analyzer as the option that permits a worker; it moves nothing unless
    // validators agree to run there.
    bool textChecksOnWorker;
    // Passed to recordingChain, where it decides whether some fakes agree to leave the engine.
    bool mixedValidators;
};

// The second row is the control: validators that could move, with the worker option off. The third
// has both, so findings are made on two threads and must still be joined in the same order as in
// the first row.
const ChecksPlacement kPlacements[] = {{"one thread", false, false},
                                       {"one thread, validators that could move", false, true},
                                       {"text checks on a worker", true, true}};

TEST_F(DocumentAnalyzerTest, SynchronousEntryRunsTheChecksInItsOrder)
{
    // One expected list for all placements: where a check runs must not show in the result.
    for (const ChecksPlacement& placement : kPlacements) {
        SCOPED_TRACE(placement.name);
        QuorlDocumentAnalyzer::Options options;
        options.registry = testing::fixtureVocabulary();
        options.validators = recordingChain(placement.mixedValidators);
        options.textChecksOnWorker = placement.textChecksOnWorker;
        // All three catalogues are present here, and still no assetRef finding is expected,
        // because the synchronous entry leaves out the asset check.
        options.fontCatalog = [] { return standInCatalog<QuorlFontCatalog>(); };
        options.themeCatalog = [] { return standInCatalog<QuorlThemeCatalog>(); };
        options.assetCatalog = [] { return standInCatalog<QuorlAssetCatalog>(); };
        const QuorlDocumentAnalyzer analyzer(std::move(options));

        // The source is wrong in two ways, so that real findings mark their place among the fakes:
        // the indent of 3 gives indent_odd from the parser, and "Txt" gives unknown_element from
        // the element checks.
        const AnalysisResult result = analyzer.analyze(QStringLiteral("Column\n   Txt 'a'\n"));
        // Read the list as stages: text checks, then macroCall and duplicateAnchor, the catalogue
        // checks with font before theme, lifecycleSlots and scaffoldSlots, the parser's findings,
        // and last the element checks. The last stage is not sorted by kind: decorationConflict is
        // a tree check between two vocabulary checks, viewportIntrinsics and nestedScroller.
        EXPECT_EQ(findingCodes(result.diagnostics), QStringList({u"expressionCall"_s,
                                                                 u"expressionVariable"_s,
                                                                 u"redundantBraces"_s,
                                                                 u"importChild"_s,
                                                                 u"macroSlotDeclaration"_s,
                                                                 u"sceneRoots"_s,
                                                                 u"fileLength:none"_s,
                                                                 u"duplicateObject"_s,
                                                                 u"childSlot"_s,
                                                                 u"nullAsString"_s,
                                                                 u"flatInterpolation"_s,
                                                                 u"macroCall"_s,
                                                                 u"duplicateAnchor"_s,
                                                                 u"fontFamily:catalog"_s,
                                                                 u"themeToken:catalog"_s,
                                                                 u"lifecycleSlots:data"_s,
                                                                 u"scaffoldSlots"_s,
                                                                 u"indent_odd"_s,
                                                                 u"unknown_element"_s,
                                                                 u"singleChild"_s,
                                                                 u"sliverPlacement"_s,
                                                                 u"viewportIntrinsics"_s,
                                                                 u"decorationConflict"_s,
                                                                 u"borderStyle"_s,
                                                                 u"visibilityInsteadOfIf"_s,
                                                                 u"scene"_s,
                                                                 u"nestedScroller"_s,
                                                                 u"videoDoubleControls"_s,
                                                                 u"authorWeb"_s,
                                                                 u"inertHandler"_s}));
    }
}

TEST_F(DocumentAnalyzerTest, SynchronousEntryJudgesTheParsedTreeBeforeMountingInTheCheckPlace)
{
    ValidatorChain chain = recordingChain();
    auto parsedTree = std::make_shared<FakeParsedTreeValidator>();
    // The fake takes the place of the last check in the order; the local pointer is kept to read
    // the run count afterwards.
    chain.inertHandler = parsedTree;
    const QuorlDocumentAnalyzer analyzer = analyzerWithVocabulary(std::move(chain));

    // The markup is correct this time, so mounting succeeds and the difference between the tree
    // seen by the fake and the final tree becomes visible.
    const AnalysisResult result = analyzer.analyze(QStringLiteral("Column\n  Text 'a'\n"));
    ASSERT_TRUE(result.root());
    // The returned tree is mounted, so "unmounted" in the finding can only come from a run before
    // the mounting.
    EXPECT_TRUE(result.root()->isMountedToWidgetTree());
    const QStringList codes = findingCodes(result.diagnostics);
    // Guards the mid call below, whose start would be negative for a shorter list.
    ASSERT_GE(codes.size(), 2);
    // The check runs early, but its finding is expected after authorWeb, in the slot's usual
    // place. Appending it at the time of the run would put it ahead of the element checks.
    EXPECT_EQ(codes.mid(codes.size() - 2),
              QStringList({u"authorWeb"_s, u"parsedTree:unmounted"_s}));
    // One finding and one run: the check must not be repeated on the mounted tree.
    EXPECT_EQ(codes.count(u"parsedTree:unmounted"_s), 1);
    EXPECT_EQ(parsedTree->runs, 1);
}

TEST_F(DocumentAnalyzerTest, AsynchronousEntryChecksElementsFirstAndAddsAssetsAndDataShapes)
{
    // Read by the data shape fake; its content "[]" comes back in the code "dataShape:[]".
    m_files.insert(QStringLiteral("data.json"), QStringLiteral("[]"));
    for (const ChecksPlacement& placement : kPlacements) {
        SCOPED_TRACE(placement.name);
        QuorlDocumentAnalyzer::Options options;
        options.registry = testing::fixtureVocabulary();
        options.validators = recordingChain(placement.mixedValidators);
        options.textChecksOnWorker = placement.textChecksOnWorker;
        // The asset catalogue is left unset here, and the list below still expects
        // "assetRef:empty": this entry runs the asset check without a catalogue.
        options.fontCatalog = [] { return standInCatalog<QuorlFontCatalog>(); };
        options.themeCatalog = [] { return standInCatalog<QuorlThemeCatalog>(); };
        const QuorlDocumentAnalyzer analyzer(std::move(options));

        // The last line of the source uses an undefined macro, which adds unresolved_macro to the
        // odd indent and the unknown element and so marks the place of that finding too.
        const AnalysisResult result =
            analyzeAsync(analyzer, QStringLiteral("Column\n   Txt 'a'\n$Missing\n"));
        // Differences from the synchronous list: the element checks come first, the theme check
        // comes before the font check, and assetRef, unresolved_macro and dataShape are added.
        // lifecycleSlots and scaffoldSlots move to the end, after the data shapes have been read.
        EXPECT_EQ(findingCodes(result.diagnostics), QStringList({u"unknown_element"_s,
                                                                 u"singleChild"_s,
                                                                 u"sliverPlacement"_s,
                                                                 u"viewportIntrinsics"_s,
                                                                 u"decorationConflict"_s,
                                                                 u"borderStyle"_s,
                                                                 u"visibilityInsteadOfIf"_s,
                                                                 u"scene"_s,
                                                                 u"nestedScroller"_s,
                                                                 u"videoDoubleControls"_s,
                                                                 u"authorWeb"_s,
                                                                 u"inertHandler"_s,
                                                                 u"expressionCall"_s,
                                                                 u"expressionVariable"_s,
                                                                 u"redundantBraces"_s,
                                                                 u"importChild"_s,
                                                                 u"macroSlotDeclaration"_s,
                                                                 u"sceneRoots"_s,
                                                                 u"fileLength:pages/home.quorl"_s,
                                                                 u"duplicateObject"_s,
                                                                 u"childSlot"_s,
                                                                 u"nullAsString"_s,
                                                                 u"flatInterpolation"_s,
                                                                 u"macroCall"_s,
                                                                 u"duplicateAnchor"_s,
                                                                 u"themeToken:catalog"_s,
                                                                 u"fontFamily:catalog"_s,
                                                                 u"assetRef:empty"_s,
                                                                 u"indent_odd"_s,
                                                                 u"unresolved_macro"_s,
                                                                 u"dataShape:[]"_s,
                                                                 u"lifecycleSlots:data"_s,
                                                                 u"scaffoldSlots"_s}));
    }
}

TEST_F(DocumentAnalyzerTest, CatalogueChecksRunOnlyWithACatalogue)
{
    QuorlDocumentAnalyzer::Options options;
    // Only the three catalogue slots are filled, so each finding that appears can be traced to one
    // of them.
    ValidatorChain chain;
    chain.fontFamily = fakeCatalogValidator<QuorlFontCatalog>(QStringLiteral("fontFamily"));
    chain.themeToken = fakeCatalogValidator<QuorlThemeCatalog>(QStringLiteral("themeToken"));
    chain.assetRef = fakeCatalogValidator<QuorlAssetCatalog>(QStringLiteral("assetRef"));
    options.validators = chain;
    // A callback that answers null counts as no catalogue; the asset check then runs on an empty
    // one in the asynchronous entry only.
    options.fontCatalog = [] { return std::shared_ptr<const QuorlFontCatalog>(); };
    // Three ways of lacking a catalogue meet here: the font callback answers null, and the theme
    // and asset callbacks are not set at all. The font and theme checks are skipped in both
    // entries.
    const QuorlDocumentAnalyzer analyzer(std::move(options));

    // The source has no fault of its own, so an empty list means that none of the three checks
    // ran.
    EXPECT_TRUE(analyzer.analyze(QStringLiteral("Text 'a'")).diagnostics.empty());
    EXPECT_EQ(findingCodes(analyzeAsync(analyzer, QStringLiteral("Text 'a'")).diagnostics),
              QStringList({u"assetRef:empty"_s}));
}

TEST_F(DocumentAnalyzerTest, DataSourcesAreTheDataElementsAndTheVariantContainers)
{
    // The two data elements are known without a registry, so the facts given to lifecycleSlots
    // hold JsonData even for an analyzer built with no options.
    EXPECT_EQ(QuorlDocumentAnalyzer().dataSourceNames(),
              QSet<QString>({QStringLiteral("JsonData"), QStringLiteral("HttpData")}));
    // The fixture's vocabulary adds no name to the two.
    EXPECT_EQ(analyzerWithVocabulary().dataSourceNames(),
              QSet<QString>({QStringLiteral("JsonData"), QStringLiteral("HttpData")}));

    // A small vocabulary of its own: Switcher carries variantContainer:true and joins the data
    // sources, while Text, without the flag, does not.
    Result<std::shared_ptr<BuilderRegistry>> registry = BuilderRegistry::fromQuorl(
        QStringLiteral("Builder \"Switcher\" variantContainer:true\nBuilder \"Text\""));
    ASSERT_TRUE(registry.has_value());
    QuorlDocumentAnalyzer::Options options;
    options.registry = *registry;
    EXPECT_EQ(QuorlDocumentAnalyzer(options).dataSourceNames(),
              QSet<QString>({QStringLiteral("JsonData"), QStringLiteral("HttpData"),
                             QStringLiteral("Switcher")}));
}

// ---- Without a vocabulary

TEST_F(DocumentAnalyzerTest, WithoutAVocabularyOnlyTextAndParserFindingsAreMade)
{
    // The full chain with no registry, so what is missing from the result is missing for want of a
    // vocabulary and not for an empty slot.
    ValidatorChain chain = recordingChain();
    QuorlDocumentAnalyzer::Options options;
    options.validators = chain;
    const QuorlDocumentAnalyzer analyzer(std::move(options));
    // "Colum" would be an unknown element if a vocabulary were set, as other tests show. The
    // indent of 3 is found by the parser, which needs none.
    const QString source = QStringLiteral("Colum\n   Text wrongParam:1\n");

    const AnalysisResult sync = analyzer.analyze(source);
    EXPECT_EQ(findingsAt(sync.diagnostics, QStringLiteral("indent_odd")),
              QStringList({u"indent_odd 1:3"_s}));
    EXPECT_FALSE(findingCodes(sync.diagnostics).contains(QStringLiteral("unknown_element")));
    EXPECT_FALSE(findingCodes(sync.diagnostics).contains(QStringLiteral("singleChild")));
    // inertHandler is a tree check that takes no registry, yet it is skipped too: it belongs to
    // the element stage, and that stage as a whole depends on the vocabulary. scaffoldSlots,
    // expected below, is outside it.
    EXPECT_FALSE(findingCodes(sync.diagnostics).contains(QStringLiteral("inertHandler")));
    EXPECT_TRUE(findingCodes(sync.diagnostics).contains(QStringLiteral("scaffoldSlots")));

    const AnalysisResult async = analyzeAsync(analyzer, source);
    EXPECT_FALSE(findingCodes(async.diagnostics).contains(QStringLiteral("unknown_element")));
    EXPECT_FALSE(findingCodes(async.diagnostics).contains(QStringLiteral("singleChild")));
    EXPECT_TRUE(findingCodes(async.diagnostics).contains(QStringLiteral("indent_odd")));
}

// ---- Parser-observed findings

struct IndentCase {
    const char* name;
    // UTF-16 literals, as the texts hold characters outside ASCII such as the long dash in the
    // messages.
    const char16_t* source;
    // Written as code, line and column from zero: "indent_odd 1:3" is the second line after three
    // spaces. An empty list means the source must give no finding at all.
    QStringList findings;
    // The full message of the first finding, or null where the code and position are enough.
    const char16_t* message;
};

TEST_F(DocumentAnalyzerTest, IndentationFindings)
{
    const IndentCase cases[] = {
        {"first line indented",
         u"  Text 'a'",
         {u"detached_roots 0:2"_s},
         u"Indented by 2, yet at the root — depth counts in pairs, so this step is not one."},
        {"odd indentation",
         u"Column\n   Text 'a'",
         {u"indent_odd 1:3"_s},
         u"Indent of 3 spaces — depth counts in pairs, so the odd space moves nothing."},
        {"tab after the indentation",
         u"Column\n  \tText 'a'",
         {u"indent_tab 1:2"_s},
         u"Indented with a tab — a tab is not indentation, it becomes part of the element "
         u"name."},
        {"odd spaces before a tab count as the tab only",
         u"Column\n   \tText 'a'",
         {u"indent_tab 1:3"_s},
         nullptr},
        {"even indentation", u"Column\n  Text 'a'\n  Text 'b'", {}, nullptr},
        // Its line under the "#padding" line, the text gets no place in the tree; its own child
        // goes with it and is not told again.
        {"an element under an object parameter",
         u"Padding\n  #padding all:8\n    Row\n      Text 'lost'",
         {u"element_under_parameter 2:4"_s},
         u"An element under '#padding' is not shown — an object parameter holds only its own "
         u"parameters. Indent the element as a child of the element the '#padding' line belongs "
         u"to."},
        {"an object parameter under an object parameter",
         u"Container\n  #decoration\n    #border width:1\n  Text 'a'",
         {},
         nullptr},
    };
    // No vocabulary and no validators, so the unfiltered list of findings holds what the parser
    // stage reports and nothing else.
    const QuorlDocumentAnalyzer analyzer;
    for (const IndentCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QString source = QString::fromUtf16(testCase.source);
        const AnalysisResult result = analyzer.analyze(source);
        EXPECT_EQ(findingsAt(result.diagnostics), testCase.findings);
        // Both entries must agree on these, as the findings come from the parse and not from a
        // later stage.
        EXPECT_EQ(findingsAt(analyzeAsync(analyzer, source).diagnostics), testCase.findings);
        // The check for an empty list keeps front() from being called when the comparison above
        // has already failed; EXPECT lets the loop go on to the other cases.
        if (testCase.message && !result.diagnostics.empty()) {
            EXPECT_EQ(result.diagnostics.front().message, QString::fromUtf16(testCase.message));
        }
    }
}

TEST_F(DocumentAnalyzerTest, IndentationFindingsCarryTheirSeveritiesAndRussianText)
{
    const AnalysisResult result =
        QuorlDocumentAnalyzer().analyze(QStringLiteral("Column\n   Text 'a'\n   Text 'b'\n"));
    // Two odd lines give two findings, not one for the document. ASSERT, because the lines below
    // index into the list.
    ASSERT_EQ(result.diagnostics.size(), 2u);
    EXPECT_EQ(result.diagnostics[0].severity, DiagnosticSeverity::warning);
    EXPECT_EQ(result.diagnostics[0].messageRu,
              QStringLiteral("Отступ в 3 пробел(а) — уровень считается парами, лишний пробел "
                             "ничего не сдвигает: строка встала выше, чем выглядит."));
    // The finding marks a point, not a stretch of text.
    EXPECT_EQ(result.diagnostics[0].range.start, result.diagnostics[0].range.end);

    // Four spaces are an even indent, so this is not the odd-space case: with no line above to be
    // its parent the element lands at the root. That is an error and not a warning, since the
    // element is lost from the screen.
    const AnalysisResult detached = QuorlDocumentAnalyzer().analyze(QStringLiteral("    Text"));
    ASSERT_EQ(detached.diagnostics.size(), 1u);
    EXPECT_EQ(detached.diagnostics[0].severity, DiagnosticSeverity::error);
    EXPECT_EQ(detached.diagnostics[0].messageRu,
              QStringLiteral("Строка с отступом в 4 пробел(а) оказалась в корне — уровень "
                             "считается парами, и такой шаг шагом не является: элемент встал "
                             "рядом с деревом, а не в него, и на экран не попадёт."));
}

TEST_F(DocumentAnalyzerTest, AMissingImportIsReportedOnItsLineInTheAsynchronousEntryOnly)
{
    // "import card" in "pages/home.quorl" resolves against the folder of the importing document,
    // hence the key "pages/card". This import succeeds and must give no finding.
    m_files.insert(QStringLiteral("pages/card"), QStringLiteral("@Card\n  Text 'card'"));
    // The third line imports two paths, to see that each missing one gets its own finding although
    // they share a line.
    const QString source = QStringLiteral("// home\n"
                                          "import card\n"
                                          "import ../shared/missing ./gone\n"
                                          "Column\n"
                                          "  $Card\n");
    const QuorlDocumentAnalyzer analyzer;

    const AnalysisResult async = analyzeAsync(analyzer, source);
    // Both findings stand at the start of the import line, 2:0, not at the path; the message tells
    // them apart.
    EXPECT_EQ(findingsAt(async.diagnostics),
              QStringList({u"import_not_found 2:0"_s, u"import_not_found 2:0"_s}));
    ASSERT_EQ(async.diagnostics.size(), 2u);
    EXPECT_EQ(async.diagnostics[0].severity, DiagnosticSeverity::error);
    // Names the resolved path, not the one written: "../shared/missing" from "pages/" becomes
    // "shared/missing", and "./gone" becomes "pages/gone".
    EXPECT_EQ(async.diagnostics[0].message, QStringLiteral("Import 'shared/missing' not found."));
    EXPECT_EQ(async.diagnostics[0].messageRu,
              QStringLiteral("Импортируемый файл “shared/missing” не найден — всё, что он "
                             "приносил, не разрешится."));
    EXPECT_EQ(async.diagnostics[1].message, QStringLiteral("Import 'pages/gone' not found."));
    // The finding spans the import line.
    EXPECT_EQ(async.diagnostics[0].range.end.offset, source.indexOf(u"\nColumn"));

    // This entry is given no loader, so it cannot know whether an import exists. It does not
    // report "$Card" as undefined either, since the import might define it.
    EXPECT_TRUE(analyzer.analyze(source).diagnostics.empty());
}

TEST_F(DocumentAnalyzerTest, AMissingImportOfAnImportedDocumentIsReportedAtTheStart)
{
    // The missing import stands in the imported file, and its position there would mean nothing in
    // the analysed document.
    m_files.insert(u"pages/card"_s, u"import ./gone\n@Card\n  Text 'card'"_s);
    const AnalysisResult result =
        analyzeAsync(QuorlDocumentAnalyzer(), u"Column\n  $Card\nimport card\n"_s);
    EXPECT_EQ(findingsAt(result.diagnostics), QStringList({u"import_not_found 0:0"_s}));
    EXPECT_EQ(findingMessages(result.diagnostics, u"import_not_found"_s),
              QStringList({u"Import 'pages/gone' not found."_s}));
}

// Starts an analysis, drops the analyzer, then waits for the result.
Task<> analyzeThenDropTheAnalyzer(std::unique_ptr<QuorlDocumentAnalyzer> analyzer,
                                  DocumentLoader loader, std::optional<AnalysisResult>* result)
{
    Task<AnalysisResult> running = analyzer->analyzeAsync(u"import card\nColum\n  $Card\n"_s,
                                                          u"pages/home.quorl"_s, std::move(loader));
    // Destroyed before the result is awaited, so whatever the analysis still needs after its first
    // load, the vocabulary included, has to be kept alive by the running task itself.
    analyzer.reset();
    // Writes through a pointer to the test's variable, which therefore must outlive this
    // coroutine; the test declares it before the task.
    result->emplace(co_await std::move(running));
}

TEST_F(DocumentAnalyzerTest, ARunningAnalysisOutlivesItsAnalyzer)
{
    // The imported card has an unknown element of its own, "Txt", to see that findings are made
    // for the analysed document and not for what it imports.
    m_files.insert(u"pages/card"_s, u"@Card\n  Txt 'card'"_s);
    std::optional<AnalysisResult> result;
    Task<> task = analyzeThenDropTheAnalyzer(
        std::make_unique<QuorlDocumentAnalyzer>(analyzerWithVocabulary()), loader(), &result);
    // The load waits on the clock, which has not moved yet. A result at this point would mean that
    // nothing was pending when the analyzer was destroyed.
    EXPECT_FALSE(result.has_value());
    for (int step = 0; step < 10 && !result; ++step)
        m_clock->advanceMillis(5);
    ASSERT_TRUE(result.has_value());
    // Just "Colum" at 1:0, so the element checks still had the vocabulary after the analyzer was
    // gone.
    EXPECT_EQ(findingsAt(result->diagnostics), QStringList({u"unknown_element 1:0"_s}));
}

TEST_F(DocumentAnalyzerTest, AnUnresolvedMacroIsReportedInTheAsynchronousEntryOnly)
{
    // Reported at the first use, with the document's macro of the closest name.
    const QString source = QStringLiteral("@Cart\n  Text 'a'\nColumn\n  $Card\n  $Card\n");
    const QuorlDocumentAnalyzer analyzer;
    const AnalysisResult async = analyzeAsync(analyzer, source);
    EXPECT_EQ(findingsAt(async.diagnostics), QStringList({u"unresolved_macro 3:2"_s}));
    EXPECT_EQ(findingMessages(async.diagnostics, QStringLiteral("unresolved_macro")),
              QStringList({u"Macro '$Card' is not defined (it may come from a missing import). "
                           u"Did you mean '$Cart'?"_s}));
    // Without loading imports this entry cannot tell a macro that is undefined from one that an
    // import would bring.
    EXPECT_TRUE(analyzer.analyze(source).diagnostics.empty());
}

struct ExpansionCase {
    // How many elements the macros have copied, written straight into the parsed tree's budget.
    std::int64_t used;
    QStringList findings;
    const char16_t* message;
};

TEST_F(DocumentAnalyzerTest, ExpansionFindingsFollowTheCopiedElementCount)
{
    // The values sit on both sides of the two borders: 50000 is still silent and 50001 warns,
    // 99999 still warns and 100000 reports the limit. The two findings exclude each other, so at
    // the limit the milder one is gone.
    const ExpansionCase cases[] = {
        {50000, {}, nullptr},
        {50001,
         {u"macro_expansion_wide 0:0"_s},
         u"Macros copy 50001 elements here (the limit is 100000). The file builds whole, but "
         u"parsing it is slow and one more level of nesting may not fit."},
        {99999, {u"macro_expansion_wide 0:0"_s}, nullptr},
        {100000,
         {u"macro_expansion_limit 0:0"_s},
         u"Macros unfolded to the limit of 100000 copied elements; the calls past it are left "
         u"empty. A macro that calls another one several times multiplies at every level."},
    };
    for (const ExpansionCase& testCase : cases) {
        SCOPED_TRACE(testCase.used);
        // The observer and the result are made anew for each case, since addParserFindings appends
        // to the result it is given.
        AnalyzingObserver observer;
        AnalysisResult result = AnalyzingParser::parse(QStringLiteral("Text 'a'\n"), &observer);
        // Set by hand after a harmless parse. This reaches exact counts without building a
        // document that copies 50001 elements, and must come before addParserFindings, which reads
        // the budget.
        result.root()->expansionBudget()->used = testCase.used;
        addParserFindings(result, observer, QString(), QString());
        EXPECT_EQ(findingsAt(result.diagnostics), testCase.findings);
        if (testCase.message) {
            // ASSERT leaves the whole test, not just this case, so indexing an empty list is
            // avoided.
            ASSERT_EQ(result.diagnostics.size(), 1u);
            EXPECT_EQ(result.diagnostics[0].message, QString::fromUtf16(testCase.message));
        }
    }
}

TEST_F(DocumentAnalyzerTest, TheLimitFindingNamesTheBudgetsLimitNotTheThreshold)
{
    AnalyzingObserver observer;
    AnalysisResult result = AnalyzingParser::parse(QStringLiteral("Text 'a'\n"), &observer);
    // Raised well above the count used, so the two numbers differ and the message shows which of
    // them it quotes.
    result.root()->expansionBudget()->limit = 250000;
    // 100000 is the smallest count that gives the limit finding in the test above. It is still
    // reported as such here, although 150000 elements of this budget are left, and the text names
    // 250000.
    result.root()->expansionBudget()->used = 100000;
    addParserFindings(result, observer, QString(), QString());
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(result.diagnostics[0].code, QStringLiteral("macro_expansion_limit"));
    EXPECT_EQ(result.diagnostics[0].severity, DiagnosticSeverity::error);
    EXPECT_TRUE(result.diagnostics[0].message.startsWith(
        QStringLiteral("Macros unfolded to the limit of 250000 copied elements;")));
    EXPECT_EQ(result.diagnostics[0].messageRu,
              QStringLiteral("Макросы развернулись до предела в 250000 скопированных элементов — "
                             "вызовы за ним остались пустыми. Макрос, который несколько раз "
                             "зовёт другой, умножается на каждом уровне."));
}

TEST_F(DocumentAnalyzerTest, AMacroThatMultipliesPastTheBudgetIsReported)
{
    // Six levels of ten calls each would copy a million elements; the budget stops them.
    QString source;
    // Writes the macros L0 to L5. L0 to L4 hold ten calls of the next one, and L5 holds ten Text
    // elements, so the chain ends there and no macro calls itself.
    for (int level = 0; level < 6; ++level) {
        source += QStringLiteral("@L%1\n  Column\n").arg(level);
        for (int call = 0; call < 10; ++call)
            source += level == 5 ? QStringLiteral("    Text 'x'\n")
                                 : QStringLiteral("    $L%1\n").arg(level + 1);
    }
    // One call starts it all: 10 uses of L1, 100 of L2, and so on to 100000 of L5 with ten texts
    // each, which makes the million.
    source += QStringLiteral("$L0\n");
    const AnalysisResult result = QuorlDocumentAnalyzer().analyze(source);
    // A single finding for the document at 0:0, not one for each call left empty. This is the one
    // test that reaches the limit by real expansion.
    EXPECT_EQ(findingsAt(result.diagnostics), QStringList({u"macro_expansion_limit 0:0"_s}));
}

// ---- Parse failures

TEST_F(DocumentAnalyzerTest, AFailedParseGivesExactlyOneParseError)
{
    // The ignored code is the very one expected, to see that a directive cannot silence a failed
    // parse. The name and indent on the last two lines are wrong as well, and must not be
    // reported.
    const QString source = QStringLiteral("// quorl:ignore-file parse_error\n"
                                          "import broken\n"
                                          "Colum\n"
                                          "   Text\n");
    // The chain is full and a vocabulary is set, so a list of one shows that the failure stopped
    // all other checks. The import resolves to a path ending in "broken", which the loader answers
    // with an error.
    const AnalysisResult result = analyzeAsync(analyzerWithVocabulary(recordingChain()), source);
    ASSERT_EQ(result.diagnostics.size(), 1u);
    const Diagnostic& failure = result.diagnostics.front();
    EXPECT_EQ(failure.code, QStringLiteral("parse_error"));
    EXPECT_EQ(failure.severity, DiagnosticSeverity::error);
    EXPECT_EQ(failure.message, QStringLiteral("cannot read broken"));
    // The message is the loader's own text passed through, and there is no translation for it.
    EXPECT_FALSE(failure.messageRu.has_value());
    EXPECT_EQ(failure.range.start.offset, 0);
    EXPECT_EQ(failure.range.end.offset, 0);
    // Nothing of the failed parse may remain in the lookup tables, as no element is there for them
    // to point to.
    EXPECT_TRUE(result.ranges().isEmpty());
    EXPECT_TRUE(result.paramLineOwners().isEmpty());
    // The root exists even now, without children, so callers can walk the tree of a failed
    // analysis without a special case.
    ASSERT_TRUE(result.root());
    EXPECT_TRUE(result.root()->children().empty());
}

// ---- Mounting and the element checks

TEST_F(DocumentAnalyzerTest, ATreeThatCannotBeMountedSkipsTheElementChecksSilently)
{
    // The bad expression fails preparing while mounting; the element checks of the synchronous
    // entry are skipped, the asynchronous entry (no mounting) runs them.
    const QString source = QStringLiteral("Colum\n  Text {)(}\n");
    const QuorlDocumentAnalyzer analyzer = analyzerWithVocabulary();
    const AnalysisResult sync = analyzer.analyze(source);
    // Silence is the point: neither unknown_element nor anything else stands in for the skipped
    // stage, so callers can't take the absence of element findings as proof that the names are
    // known.
    EXPECT_FALSE(findingCodes(sync.diagnostics).contains(QStringLiteral("unknown_element")));
    const AnalysisResult async = analyzeAsync(analyzer, source);
    EXPECT_EQ(findingsAt(async.diagnostics, QStringLiteral("unknown_element")),
              QStringList({u"unknown_element 0:0"_s}));
}

TEST_F(DocumentAnalyzerTest, TheSynchronousEntryChecksMountedValues)
{
    // Mounted, the binding is a variable holding nothing yet, and nothing is checked; unmounted,
    // it is the binding's text, which is not a value either.
    const QString source = QStringLiteral("State @lines:2\n  Text 'a' maxLines:@lines\n");
    // The parameter maxLines expects an integer, and a plain word there is a type_mismatch in
    // another test. A binding must not be judged in that way, in either entry.
    const QuorlDocumentAnalyzer analyzer = analyzerWithVocabulary();
    EXPECT_TRUE(analyzer.analyze(source).diagnostics.empty());
    EXPECT_TRUE(analyzeAsync(analyzer, source).diagnostics.empty());
}

// ---- Malformed markup

TEST_F(DocumentAnalyzerTest, MalformedMarkupIsAnalysedWithoutFailing)
{
    // Empty text, bare markers, nesting without names and brackets left open. The expected
    // findings are not spelled out; the point is that analysis gets through to its end.
    const char16_t* sources[] = {
        u"",
        u"\n\n",
        u"#",
        u":#",
        u"#padding all:x\n:# a:1",
        u"Container\n  #\n  :#\n    #\n",
        u"Container\n  #decoration\n    #border\n      #border\n        :# :#",
        u"@\n  $\n$\nimport\nimport import",
        u"*Captions\n  :#\n    :#\n      #speaker x:1",
        u"Text 'unclosed\nText {unclosed\nText $'${x'",
        u"Column\n\t\t\n      \n   Text\n Text\n    Text",
        u"Stack -1 x\n  :# a:1\n#0 b:2",
        u"Text id:{a} if:$b @id:1 @if:2 :#",
        // An object parameter written twice under a macro use: the first copy and what is nested
        // in it leave the tree, and so does the use once it is expanded.
        u"$M\n  #sh\n    #\n  #sh\n@M",
    };
    // The vocabulary and the fakes are both set, so mounting and all stages of the chain are
    // entered with these trees.
    const QuorlDocumentAnalyzer analyzer = analyzerWithVocabulary(recordingChain());
    for (const char16_t* text : sources) {
        const QString source = QString::fromUtf16(text);
        SCOPED_TRACE(source.toStdString());
        const AnalysisResult sync = analyzer.analyze(source);
        // scaffoldSlots serves as the witness because it does not depend on mounting, which may
        // well fail for such markup.
        EXPECT_TRUE(findingCodes(sync.diagnostics).contains(u"scaffoldSlots"_s));
        const AnalysisResult async = analyzeAsync(analyzer, source);
        // In this entry scaffoldSlots is the last check of all, so its finding means that the
        // analysis ran through. A failed parse would have left parse_error alone.
        EXPECT_TRUE(findingCodes(async.diagnostics).contains(u"scaffoldSlots"_s));
    }
}

// ---- Suppressions

TEST_F(DocumentAnalyzerTest, IgnoreDirectivesSilenceFindingsInBothEntries)
{
    const QString source = QStringLiteral("Column\n"
                                          "  // quorl:ignore unknown_element typo kept on purpose\n"
                                          "\n"
                                          "  Txt 'a'\n"
                                          "  Txet 'b'\n"
                                          "   Text 'c'\n"
                                          "// quorl:ignore-file indent_odd\n");
    const QuorlDocumentAnalyzer analyzer = analyzerWithVocabulary();
    // One finding out of three faults is left, the same in both entries.
    const QStringList expected({u"unknown_element 4:2"_s});
    EXPECT_EQ(findingsAt(analyzer.analyze(source).diagnostics), expected);
    EXPECT_EQ(findingsAt(analyzeAsync(analyzer, source).diagnostics), expected);
}

// ---- A whole document

TEST_F(DocumentAnalyzerTest, ADocumentWithSeveralProblemsYieldsExactlyItsFindings)
{
    const QString source = QStringLiteral("Scaffold\n"                                    // 0
                                          "  Column spacing:wide mainAxisAlignment:top\n" // 1
                                          "    Txt 'hello'\n"                             // 2
                                          "    Text 'a' maxLines:two colr:#fff\n"         // 3
                                          "     SizedBox width:12px height:tall\n"        // 4
                                          "    // quorl:ignore unknown_element\n"         // 5
                                          "    Blorp\n"                                   // 6
                                          "    Icon\n"                                    // 7
                                          "\tText 'tab'\n");                              // 8
    const AnalysisResult result = analyzerWithVocabulary().analyze(source);

    QStringList described;
    // Severity, code, position and message go into one string, so a single comparison covers them
    // all and a failure prints readable lines.
    for (const Diagnostic& diagnostic : result.diagnostics)
        described.append(severityName(diagnostic.severity) + u' ' + findingAt(diagnostic) + u' ' +
                         diagnostic.message);
    EXPECT_EQ(described,
              QStringList({
                  u"warning indent_odd 4:5 Indent of 5 spaces — depth counts in pairs, so the odd "
                  u"space moves nothing."_s,
                  u"error indent_tab 8:0 Indented with a tab — a tab is not indentation, it "
                  u"becomes part of the element name."_s,
                  u"warning type_mismatch 1:17 Expected a number for 'spacing', got 'wide'"_s,
                  u"warning invalid_param_value 1:40 Invalid value 'top' for "
                  u"'mainAxisAlignment'. Allowed: start, end, center, spaceBetween"_s,
                  u"warning unknown_element 2:4 Unknown element 'Txt' — did you mean 'Text'? Fix "
                  u"renames it."_s,
                  u"warning type_mismatch 3:22 Expected an integer for 'maxLines', got 'two'"_s,
                  u"hint unknown_param 3:26 Unknown parameter 'colr' on element 'Text' — did you "
                  u"mean 'color'? Fix renames it."_s,
                  u"warning type_mismatch 4:32 Expected a number for 'height', got 'tall'"_s,
                  u"warning missing_required 7:4 Missing required argument 'arg0' (position 0) on "
                  u"element 'Icon'"_s,
                  u"warning unknown_element 8:0 Unknown element '\tText' — did you mean 'Text'? "
                  u"Fix renames it."_s,
              }));
}

// ---- Recovery from a brace or a quote that is never closed

TEST_F(DocumentAnalyzerTest, LinesAfterAnUnclosedBraceOrQuoteAreStillAnalysed)
{
    // The misspelt "Txet" after the fault is the probe: it is reported only if reading resumed
    // behind the open brace or quote. The parse_error stands at the opening character, for example
    // 1:12 for the brace in "  Text text:{count", after 2 spaces, "Text ", and "text:". Cases with
    // an empty parse error list hold text that looks unclosed but is not.
    const struct {
        const char* name;
        QString source;
        QStringList parseErrors;
        QStringList unknownElements;
    } cases[] = {
        {"a brace never closed",
         u"Column\n  Text text:{count + 1\n  Text text:\"b\"\n  Txet\n"_s,
         {u"parse_error 1:12"_s},
         {u"unknown_element 3:2"_s}},
        {"a quote closed only on a later line",
         u"Column\n  Text text:\"open\n  Text text:\"b\"\n  Txet\n"_s,
         {u"parse_error 1:12"_s},
         {u"unknown_element 3:2"_s}},
        {"a template string never closed",
         u"Column\n  Text text:$\"a ${b}\n  Txet\n"_s,
         {u"parse_error 1:12"_s},
         {u"unknown_element 2:2"_s}},
        {"two of them",
         u"Column\n  Text text:{a\n  Txet\n  Text text:'b\n  Txet\n"_s,
         {u"parse_error 1:12"_s, u"parse_error 3:12"_s},
         {u"unknown_element 2:2"_s, u"unknown_element 4:2"_s}},
        {"a handler written over several lines is no fault",
         u"Column\n  Text text:{a +\n    b}\n  Txet\n"_s,
         {},
         {u"unknown_element 3:2"_s}},
        {"a template ends at its quote even after a backslash",
         u"Column\n  Text {$\"path\\\" + \"x\"}\n  Txet\n"_s,
         {},
         {u"unknown_element 2:2"_s}},
        {"so a quote after a backslash cannot stay inside a template",
         u"Column\n  Text {$\"say \\\"hi\"}\n  Txet\n"_s,
         {u"parse_error 1:7"_s},
         {u"unknown_element 2:2"_s}},
        {"a handler over several lines before the fault",
         u"Column\n  Text text:{a +\n    b}\n  Text text:\"c\n  Txet\n"_s,
         {u"parse_error 3:12"_s},
         {u"unknown_element 4:2"_s}},
    };
    // The default chain and not the fakes, so this runs with the validators the analyzer is
    // normally used with. Their other findings don't matter, as the comparisons filter by code.
    const QuorlDocumentAnalyzer analyzer = analyzerWithVocabulary(defaultValidatorChain());
    for (const auto& c : cases) {
        // Both results are made before the loop body starts and live until the loop ends, so the
        // reference stays valid. The two entries must recover at the same place.
        for (const AnalysisResult& result :
             {analyzer.analyze(c.source), analyzeAsync(analyzer, c.source)}) {
            EXPECT_EQ(testing::findingsAt(result.diagnostics, u"parse_error"_s), c.parseErrors)
                << c.name;
            EXPECT_EQ(testing::findingsAt(result.diagnostics, u"unknown_element"_s),
                      c.unknownElements)
                << c.name;
        }
    }
}

} // namespace
} // namespace quorl
