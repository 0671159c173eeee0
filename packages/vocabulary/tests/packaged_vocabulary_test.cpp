// The element vocabulary installed with the application: where the programs find it, that every
// document reads on its own and all of them together, what the loader makes of them without any
// configuration, their versions, and the Russian translations of their documentation.

#include "async/event_waits.h"
#include "base/json.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "fs/files.h"
#include "vocabulary/builder_registry.h"
#include "vocabulary/builder_registry_loader.h"
#include "vocabulary/descriptor_docs.h"
#include "vocabulary/packaged_assets.h"
#include "vocabulary/vocabulary_versions.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Relative to the asset folder; it serves both as a path on disk and as the start of a key for
// readPackagedAsset.
const QString kBuildersKey = QStringLiteral("packages/quorl_builder_loader/assets/builders");

// Gives each test an engine of its own and helpers that read the installed documents directly from
// disk or through the loader. The run overloads drive asynchronous work to its end, so the test
// bodies can stay sequential.
class PackagedVocabularyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The loader and the documentation store keep what they have loaded outside the fixture.
        // Resetting both before and after a test keeps one test's data from answering the next.
        BuilderRegistryLoader::resetForTests();
        DescriptorDocs::resetForTests();
    }
    void TearDown() override
    {
        BuilderRegistryLoader::resetForTests();
        DescriptorDocs::resetForTests();
    }

    // Runs a task to its end on the engine's event loop (file reads finish on a worker).
    template <class T> T run(Task<T> task)
    {
        std::optional<T> result;
        // The callback writes to result by reference. done is declared after result and so is
        // destroyed before it, also when the wait below runs out.
        auto done = std::move(task).then([&](T value) { result = std::move(value); });
        // Ten seconds at most, so a task that never completes becomes a failed check and not a
        // hanging run.
        QDeadlineTimer deadline(10000);
        while (!result && !deadline.hasExpired())
            processEventsOrWait(10);
        EXPECT_TRUE(result.has_value()) << "the task did not finish";
        // On a timeout the caller gets a default-built T, which therefore has to be default
        // constructible.
        return result ? std::move(*result) : T();
    }
    void run(Task<> task)
    {
        // A task without a value leaves nothing to store, so a flag marks its end.
        bool finished = false;
        auto done = std::move(task).then([&] { finished = true; });
        QDeadlineTimer deadline(10000);
        while (!finished && !deadline.hasExpired())
            processEventsOrWait(10);
        EXPECT_TRUE(finished) << "the task did not finish";
    }

    static QString buildersFolder()
    {
        // Gives an empty string when no asset folder is found; the first test of this fixture
        // reports that case.
        const std::optional<QString> assets = packagedAssetFolder();
        return assets ? QDir(*assets).filePath(kBuildersKey) : QString();
    }

    static QString documentText(const QString& name)
    {
        // Takes the name as the manifest lists it, without the extension. A failed read is
        // recorded and yields empty text, because gtest's fatal checks cannot be used in a
        // function that returns a value.
        const Result<QString> text =
            readTextFile(QDir(buildersFolder()).filePath(name + QStringLiteral(".quorl")));
        EXPECT_TRUE(text) << name.toStdString();
        return text ? *text : QString();
    }

    // The manifest's "files" list.
    static QStringList manifestFiles()
    {
        // A manifest that is unreadable, malformed or without a "files" list gives an empty result
        // and no failure here. Loops over the result would then check nothing, which is why the
        // manifest test asserts that it is not empty.
        const Result<QString> text =
            readTextFile(QDir(buildersFolder()).filePath(QStringLiteral("manifest.json")));
        if (!text)
            return {};
        const Result<Value> manifest = decodeJson(*text);
        if (!manifest || !manifest->isMap())
            return {};
        QStringList names;
        const Value files = manifest->toMap()->value(Value(u"files"_qs));
        if (!files.isList())
            return {};
        for (const Value& file : *files.toList())
            names.append(file.toString());
        return names;
    }

    std::shared_ptr<const BuilderRegistry> loadPackaged()
    {
        Result<std::shared_ptr<const BuilderRegistry>> registry =
            run(BuilderRegistryLoader::loadAutoDetect());
        EXPECT_TRUE(registry) << (registry ? "" : registry.error().message.toStdString());
        // Falls back to an empty registry, so callers can dereference the pointer even after a
        // failed load.
        return registry ? *registry : std::make_shared<const BuilderRegistry>();
    }

    EngineContext m_engine;
    EngineContext::Scope m_scope{m_engine};
};

// Wraps text that is already at hand as a task, the form in which fromQuorlAsync expects a shared
// document. The parameter is taken by value so that the coroutine holds its own copy.
Task<Result<std::optional<QString>>> answer(std::optional<QString> text)
{
    co_return text;
}

TEST_F(PackagedVocabularyTest, TheBuildTreeHoldsThePackagedAssetsWhereTheProgramsLook)
{
    ASSERT_TRUE(packagedAssetFolder().has_value());
    EXPECT_TRUE(QFileInfo(QDir(buildersFolder()).filePath(u"manifest.json"_qs)).isFile());
}

TEST_F(PackagedVocabularyTest, TheAssetFolderIsFoundFromTheProgramOrUpToThreeFoldersAbove)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(QDir(prefix.path()).mkpath(u"share/quorl/assets"_qs));
    ASSERT_TRUE(QDir(prefix.path()).mkpath(u"bin"_qs));
    ASSERT_TRUE(QDir(prefix.path()).mkpath(u"a/b/c/d"_qs));
    const QString assets = QDir(prefix.path()).filePath(u"share/quorl/assets"_qs);

    // The search starts in the given folder and climbs at most three levels: bin is one level
    // below the prefix and a/b/c three, so both find the assets, while a/b/c/d would need a fourth
    // step and finds none. An empty start gives no folder either.
    EXPECT_EQ(packagedAssetFolderFrom(prefix.path()), assets);
    EXPECT_EQ(packagedAssetFolderFrom(prefix.path() + u"/bin"_qs), assets);
    EXPECT_EQ(packagedAssetFolderFrom(prefix.path() + u"/a/b/c"_qs), assets);
    EXPECT_EQ(packagedAssetFolderFrom(prefix.path() + u"/a/b/c/d"_qs), std::nullopt);
    EXPECT_EQ(packagedAssetFolderFrom(QString()), std::nullopt);
}

TEST_F(PackagedVocabularyTest, AnAssetOutsideTheFolderReadsAsMissing)
{
    const std::optional<QString> assets = packagedAssetFolder();
    ASSERT_TRUE(assets);
    // A key that climbs out of the folder gets the same error kind as one that names no file. The
    // successful read after the loop shows that the reader itself works, so the failures come from
    // the keys.
    for (const QString& key : {u"../../CMakeCache.txt"_qs, u"no/such/asset.json"_qs}) {
        const Result<QString> text = run(readPackagedAsset(*assets, key));
        ASSERT_FALSE(text) << key.toStdString();
        EXPECT_EQ(text.error().kind, u"content.missing"_qs);
    }
    EXPECT_TRUE(run(readPackagedAsset(*assets, kBuildersKey + u"/manifest.json"_qs)));
}

TEST_F(PackagedVocabularyTest, TheManifestNamesEveryDocumentOnceWithTheSharedOne)
{
    const QStringList listed = manifestFiles();
    ASSERT_FALSE(listed.isEmpty());
    EXPECT_TRUE(listed.contains(u"parsers"_qs));
    // A set drops duplicates, so equal sizes mean that no name is listed twice.
    EXPECT_EQ(listed.size(), QSet<QString>(listed.begin(), listed.end()).size());

    QStringList onDisk = QDir(buildersFolder()).entryList({u"*.quorl"_qs}, QDir::Files);
    // Cuts the six characters of ".quorl", turning "parsers.quorl" into "parsers", the form used
    // in the manifest.
    for (QString& file : onDisk)
        file.chop(6);
    QStringList sortedListed = listed;
    // Both lists are sorted because the order in the manifest need not follow that of the folder;
    // only the names have to agree.
    sortedListed.sort();
    onDisk.sort();
    EXPECT_EQ(sortedListed, onDisk);
}

// One document at a time, the way the loader falls back when the combined parse fails: a format
// error in one document must not hide the others, so each must read by itself.
TEST_F(PackagedVocabularyTest, EveryDocumentReadsOnItsOwnWithoutAFormatError)
{
    // The shared document goes first and is parsed alone, because its text is handed to every
    // other document below.
    const QString parsers = documentText(u"parsers"_qs);
    const Result<std::shared_ptr<BuilderRegistry>> shared = BuilderRegistry::fromQuorl(parsers);
    ASSERT_TRUE(shared) << shared.error().message.toStdString();
    EXPECT_FALSE((*shared)->valueTypeNames().isEmpty());

    for (const QString& name : manifestFiles()) {
        if (name == u"parsers")
            continue;
        SCOPED_TRACE(name.toStdString());
        // The callback ignores the name it is asked for and answers with the text of "parsers",
        // the one shared document here. Its capture is a copy, so it does not depend on the loop.
        const Result<std::shared_ptr<BuilderRegistry>> registry =
            run(BuilderRegistry::fromQuorlAsync(
                documentText(name), [parsers](QString) { return answer(parsers); }, name));
        ASSERT_TRUE(registry) << registry.error().message.toStdString();
        EXPECT_FALSE((*registry)->builderNames().isEmpty());
    }
}

TEST_F(PackagedVocabularyTest, TheLoaderFindsTheWholeVocabularyWithoutConfiguration)
{
    // The combined parse and the documents read one by one give the same builders: nothing was
    // left out of the combined parse.
    int separately = 0;
    const QString parsers = documentText(u"parsers"_qs);
    for (const QString& name : manifestFiles()) {
        if (name == u"parsers")
            continue;
        const Result<std::shared_ptr<BuilderRegistry>> registry =
            run(BuilderRegistry::fromQuorlAsync(
                documentText(name), [parsers](QString) { return answer(parsers); }, name));
        // A document that fails to read adds nothing to the sum; the test above is the one that
        // reports its error.
        if (registry)
            separately += int((*registry)->builderNames().size());
    }

    const std::shared_ptr<const BuilderRegistry> registry = loadPackaged();
    // Documents with 3 and 4 builders must give 7 in the combined registry. A lower number means
    // that the combined parse lost some; a builder name declared in two documents would upset the
    // count as well.
    EXPECT_EQ(registry->builderNames().size(), separately);
    EXPECT_TRUE(registry->getBuilder(u"Container"_qs));
    EXPECT_TRUE(registry->getValueType(u"EdgeInsets"_qs));
    EXPECT_TRUE(registry->getValueType(u"Color"_qs));
    // Checks the order of the keys too: "disabled" has to come first.
    EXPECT_EQ(registry->resolverKeysFor(u"states"_qs).front(), u"disabled"_qs);

    // Loaded once per engine.
    EXPECT_EQ(loadPackaged().get(), registry.get());
}

TEST_F(PackagedVocabularyTest, EveryVersionIsAtMostTheRuntimeNumber)
{
    const VocabularyVersions versions = VocabularyVersions::fromRegistry(*loadPackaged());
    // Goes through both maps by pointer, which avoids copying them. Versions start at 1, and one
    // above the runtime number would mark something as newer than the runtime that ships it.
    for (const SinceMap* map : {&versions.elements, &versions.parameters}) {
        for (const auto& [name, since] : *map) {
            EXPECT_GE(since, 1) << name.toStdString();
            EXPECT_LE(since, kQuorlRuntimeNumber) << name.toStdString();
        }
    }
}

// Every documentation text of the vocabulary (elements, parameters, value types) has its Russian
// translation, looked up the way the inspector and the hover texts look it up.
TEST_F(PackagedVocabularyTest, EveryDocumentationTextHasARussianTranslation)
{
    const std::shared_ptr<const BuilderRegistry> registry = loadPackaged();
    // Has to finish before the first translate call below, which looks texts up directly and does
    // not wait for loading.
    run(DescriptorDocs::ensureLoaded());

    QStringList texts;
    // Keeps only documentation blocks; other content has no text to translate.
    auto collect = [&texts](const std::vector<ContentBlock>& content) {
        for (const ContentBlock& block : content) {
            if (block.isDoc())
                texts.append(block.text);
        }
    };
    for (const std::shared_ptr<const BuilderMetadata>& builder : registry->allBuilders()) {
        collect(builder->content);
        for (const ParamDescriptor& param : builder->params)
            collect(param.content);
    }
    for (const QString& name : registry->valueTypeNames())
        collect(registry->getValueType(name)->descriptor.content);

    // Guards against a walk that collects next to nothing, since an empty list would pass the
    // check below without testing a single text.
    ASSERT_GT(texts.size(), 200);
    QStringList untranslated;
    for (const QString& text : texts) {
        // Getting the same text back counts as having no translation, so a Russian entry identical
        // to its source would be reported too.
        if (DescriptorDocs::translate(text, u"ru"_qs) == text)
            untranslated.append(text);
    }
    // Lists all untranslated texts in one failure, one per line, so they can be added in a single
    // pass.
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(u'\n').toStdString();
}

} // namespace
} // namespace quorl
