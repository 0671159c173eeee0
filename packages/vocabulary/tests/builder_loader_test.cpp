/*
 * Checks how descriptor documents are merged into a builder registry and how documentation
 * translations are loaded and looked up. The fixture drives the loaders' tasks on a fake clock:
 * run() attaches a continuation and advances time until the result arrives. Documents come from
 * memory, from temporary folders or from a fake asset bundle that counts its reads. Both loaders
 * keep their configuration and what they loaded between calls, so the fixture resets them around
 * each test, and it collects log lines so that tests can check what was reported. The tests of the
 * pure translation parser run without the fixture.
 */
#include "vocabulary/builder_registry_loader.h"

#include "base/value_map.h"
#include "common/app_logger.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"
#include "vocabulary/builder_registry.h"
#include "vocabulary/descriptor_docs.h"
#include "vocabulary/doc_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// An asset bundle in memory; the keys it does not hold read as missing, and every read is
// counted.
struct FakeDescriptorAssets {
    // Asset texts by their full key, the path below the asset folder.
    QHash<QString, QString> texts;
    // Keys whose read fails, with the error message to give. They are looked up before `texts`, so
    // a key present in both fails.
    QHash<QString, QString> failures;
    int reads = 0;

    BuilderRegistryLoader::AssetReader reader()
    {
        // The lambda is not a coroutine itself. It passes `this` on as a parameter of the static
        // read(), so the coroutine holds its own copy of the pointer and does not depend on the
        // lambda staying alive. The bundle must still outlive the reads.
        return [this](QString key) { return read(this, std::move(key)); };
    }

    static Task<Result<QString>> read(FakeDescriptorAssets* assets, QString key)
    {
        // Counted before the wait and the lookups, so reads that end in an error count as well.
        ++assets->reads;
        // Makes each read suspend until the test advances the clock. Without it a load could
        // finish inside the call that starts it, and no second caller could meet a load still
        // under way.
        auto waiting = delay(Duration::fromMilliseconds(1));
        co_await std::move(waiting);
        if (assets->failures.contains(key))
            co_return fail(u"content.read"_qs, assets->failures.value(key));
        if (!assets->texts.contains(key))
            co_return fail(u"content.missing"_qs, u"no asset "_qs + key);
        co_return assets->texts.value(key);
    }

    void addDescriptor(const QString& name, const QString& text)
    {
        // Takes the bare name as a manifest lists it: "app" is stored under
        // "packages/quorl_builder_loader/assets/builders/app.quorl".
        texts.insert(u"packages/quorl_builder_loader/assets/builders/"_qs + name + u".quorl"_qs,
                     text);
    }
};

class BuilderLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A registry or reader left by an earlier test in the same process would otherwise be used
        // in place of what this test configures.
        BuilderRegistryLoader::resetForTests();
        DescriptorDocs::resetForTests();
        // The loader's lines without their level: "[builders] ...".
        initializeAppLogger({true, [this](LogLevel, const QString& line) {
                                 // Cuts through the first space. A line without a space is kept
                                 // whole, since indexOf then gives -1 and the cut starts at 0.
                                 m_debugLines << line.sliced(line.indexOf(u' ') + 1);
                             }});
    }
    void TearDown() override
    {
        BuilderRegistryLoader::resetForTests();
        DescriptorDocs::resetForTests();
    }

    // Runs a task to its end on the test's clock.
    template <class T> T run(Task<T> task)
    {
        // Filled by the continuation below, which captures it by reference; `done` keeps that
        // continuation in scope while the clock moves.
        std::optional<T> result;
        auto done = std::move(task).then([&](T value) { result = std::move(value); });
        // At most 100 simulated milliseconds, so a task that never ends fails the test instead of
        // hanging it. A fake asset read takes one of them.
        for (int i = 0; i < 100 && !result; ++i)
            m_clock->advanceMillis(1);
        EXPECT_TRUE(result.has_value()) << "the task did not finish";
        // The fallback needs T to be default constructible; the failure is already recorded at
        // this point.
        return result ? std::move(*result) : T();
    }
    // The same for a task without a value: a flag takes the place of the optional.
    void run(Task<> task)
    {
        bool finished = false;
        auto done = std::move(task).then([&] { finished = true; });
        for (int i = 0; i < 100 && !finished; ++i)
            m_clock->advanceMillis(1);
        EXPECT_TRUE(finished) << "the task did not finish";
    }

    std::shared_ptr<const BuilderRegistry> fromSources(DescriptorSources sources)
    {
        return run(BuilderRegistryLoader::loadFromSources(std::move(sources)));
    }

    std::shared_ptr<const BuilderRegistry> fromFolders(const QStringList& folders)
    {
        Result<std::shared_ptr<const BuilderRegistry>> registry =
            run(BuilderRegistryLoader::loadFromDirectories(folders));
        // A failed load is recorded with its message, and the caller then gets an empty registry
        // instead of a null pointer, so its own expectations can still run.
        EXPECT_TRUE(registry.has_value())
            << (registry ? std::string() : registry.error().message.toStdString());
        return registry ? *registry : std::make_shared<const BuilderRegistry>();
    }

    static void writeFile(const QString& path, const QString& text)
    {
        // ASSERT_TRUE leaves only this helper; the calling test goes on after the recorded
        // failure. Many tests pass paths whose parent folders do not exist yet and rely on the
        // write to create them.
        ASSERT_TRUE(writeTextFileAtomically(path, text).has_value()) << path.toStdString();
    }

    QStringList debugLinesWith(const QString& prefix) const
    {
        // Keeps the order in which the lines were logged, so a test can compare the whole list and
        // notice an extra or repeated report.
        QStringList lines;
        for (const QString& line : m_debugLines) {
            if (line.startsWith(prefix))
                lines.append(line);
        }
        return lines;
    }

    // The order of these members matters: the engine is built from the clock and the scope from
    // the engine, and destruction runs the other way round, ending the scope before its engine.
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    QStringList m_debugLines;
};

QString firstParamHostType(const BuilderRegistry& registry, const QString& builder)
{
    const BuilderMetadata* metadata = registry.getBuilder(builder);
    if (!metadata || metadata->params.empty())
        return u"<none>"_qs;
    return metadata->params.front().hostType;
}

// ---- Loading together

TEST_F(BuilderLoaderTest, DocumentsAreReadTogetherWithTheSharedDocumentThenMerged)
{
    // "parsers" is the name of the shared document. Its macro takes one argument: "$Sized 3" in
    // "layout" puts 3 where $version stands, which is why Box ends up with two parameters and
    // `height` has since 3.
    const QString parsers = u"@Sized $version\n"
                            "  Macros since:$version\n"
                            "    Param \"width\" hostType:\"double\"\n"
                            "    Param \"height\" hostType:\"double\"\n"
                            "@QuorlValueParser.Color\n"
                            "  Param hostType:\"SharedColor\"\n"
                            "@QuorlValueParser.Size\n"
                            "  Param hostType:\"SharedSize\"\n"
                            "Builder \"Shared\"\n"
                            "  Param \"x\" hostType:\"FromShared\"\n"
                            "ResolverKeys states shared\n"_qs;
    // The clashes are chosen to tell the merge rules apart: Text is in "layout" and "text", Shared
    // in "layout" and "parsers", the Color value type in all three, and the `states` keys in
    // "layout" and "parsers". The import of "somewhere/else" names none of the given documents and
    // must not stop "text" from loading.
    std::shared_ptr<const BuilderRegistry> registry = fromSources({
        {u"layout"_qs, u"import parsers\n"
                       "Builder \"Box\"\n"
                       "  $Sized 3\n"
                       "Builder \"Text\"\n"
                       "  Param \"a\" hostType:\"FirstText\"\n"
                       "Builder \"Shared\"\n"
                       "  Param \"x\" hostType:\"FromLayout\"\n"
                       "@QuorlValueParser.Color\n"
                       "  Param hostType:\"LayoutColor\"\n"
                       "ResolverKeys states hovered\n"_qs},
        {u"parsers"_qs, parsers},
        {u"text"_qs, u"import somewhere/else\n"
                     "Builder \"Text\"\n"
                     "  Param \"a\" hostType:\"SecondText\"\n"
                     "@QuorlValueParser.Color\n"
                     "  Param hostType:\"TextColor\"\n"_qs},
    });

    // Text stays second although the definition from "text" replaced it: a builder keeps the place
    // where its name first appeared.
    EXPECT_EQ(registry->builderNames(), QStringList({u"Box"_qs, u"Text"_qs, u"Shared"_qs}));
    const BuilderMetadata* box = registry->getBuilder(u"Box"_qs);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->params.size(), 2u) << "the shared document's macros expand in descriptors";
    EXPECT_EQ(box->params[1].name, u"height");
    EXPECT_EQ(box->params[1].since, 3);

    EXPECT_EQ(firstParamHostType(*registry, u"Text"_qs), u"SecondText") << "a later document wins";
    EXPECT_EQ(firstParamHostType(*registry, u"Shared"_qs), u"FromShared")
        << "the shared document is merged last, so its builders win";

    ASSERT_NE(registry->getValueType(u"Color"_qs), nullptr);
    EXPECT_EQ(registry->getValueType(u"Color"_qs)->descriptor.hostType, u"TextColor")
        << "within the combined parse the later definition replaces the earlier one, and the "
           "descriptors' definition is kept over the shared document's";
    ASSERT_NE(registry->getValueType(u"Size"_qs), nullptr);
    EXPECT_EQ(registry->getValueType(u"Size"_qs)->descriptor.hostType, u"SharedSize");
    // The key set is replaced as a whole, not joined: "hovered" from "layout" is gone.
    EXPECT_EQ(registry->resolverKeysFor(u"states"_qs), QStringList({u"shared"_qs}));
}

// "bad" holds a valid builder, Good, ahead of the broken one. Good is missing from the expected
// names too, so a failing document is dropped whole and not just from the faulty line on.
TEST_F(BuilderLoaderTest, ADocumentThatFailsIsLeftOutAndTheOthersStillLoad)
{
    std::shared_ptr<const BuilderRegistry> registry = fromSources({
        {u"parsers"_qs, u"@Common\n  Param \"common\"\n"_qs},
        {u"good"_qs, u"import parsers\nBuilder \"Row\"\n  $Common\n"_qs},
        {u"bad"_qs, u"Builder \"Good\"\nBuilder \"Broken\" type:\"gizmo\"\n"_qs},
        {u"also"_qs, u"Builder \"Column\"\n"_qs},
    });
    EXPECT_EQ(registry->builderNames(), QStringList({u"Row"_qs, u"Column"_qs}));
    const BuilderMetadata* row = registry->getBuilder(u"Row"_qs);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->params.size(), 1u)
        << "a document read alone resolves its own imports with the shared document";
    EXPECT_EQ(row->params[0].name, u"common");
    // Compares the full list, so the failure has to be logged exactly once.
    EXPECT_EQ(debugLinesWith(u"[builders] bad "_qs),
              QStringList({u"[builders] bad left out: Unknown BuilderType: gizmo"_qs}));
}

TEST_F(BuilderLoaderTest, ASharedDocumentThatFailsContributesNothingOfItsOwn)
{
    // Color stands before the broken builder and would parse by itself, yet it must not reach the
    // registry, while "only" still loads.
    std::shared_ptr<const BuilderRegistry> registry = fromSources({
        {u"parsers"_qs, u"@QuorlValueParser.Color\n  Param hostType:\"Color\"\n"
                        "Builder \"Broken\" type:\"gizmo\"\n"_qs},
        {u"only"_qs, u"Builder \"Row\"\n"_qs},
    });
    EXPECT_EQ(registry->builderNames(), QStringList({u"Row"_qs}));
    EXPECT_TRUE(registry->valueTypeNames().isEmpty());
}

TEST_F(BuilderLoaderTest, NoDocumentsGiveAnEmptyRegistry)
{
    EXPECT_TRUE(fromSources({})->isEmpty());
    // The shared document counts even when it is the only one: its builders are merged without any
    // other document to go with them.
    std::shared_ptr<const BuilderRegistry> onlyShared =
        fromSources({{u"parsers"_qs, u"Builder \"Text\"\n"_qs}});
    EXPECT_EQ(onlyShared->builderNames(), QStringList({u"Text"_qs}));
}

TEST_F(BuilderLoaderTest, MergeRules)
{
    // Uses EXPECT_TRUE because ASSERT_TRUE returns without a value, which a lambda with a result
    // does not allow. A source that fails to parse gives null.
    auto read = [](const QString& source) -> std::shared_ptr<const BuilderRegistry> {
        Result<std::shared_ptr<BuilderRegistry>> registry = BuilderRegistry::fromQuorl(source);
        EXPECT_TRUE(registry.has_value());
        return registry ? *registry : nullptr;
    };
    // The null in the middle checks that merge passes over a missing registry and still applies
    // the one after it.
    std::shared_ptr<const BuilderRegistry> merged = BuilderRegistryLoader::merge({
        read(u"Builder \"A\" since:1\nBuilder \"B\"\nResolverKeys s x y\n"
             "@QuorlValueParser.T\n  Param hostType:\"first\"\n"
             "ParserDoc \"T\"\n  Doc text:\"d\"\n"_qs),
        nullptr,
        read(u"Builder \"A\" since:2\nResolverKeys s z w\n"
             "@QuorlValueParser.T\n  Param hostType:\"second\"\n"
             "@QuorlValueParser.U\n  Param hostType:\"u\"\n"_qs),
    });
    // Builders and value types follow opposite rules. The last definition of builder A wins (since
    // 2) but keeps the first place, whereas value type T keeps its first definition, "first", and
    // only the new name U is added.
    EXPECT_EQ(merged->builderNames(), QStringList({u"A"_qs, u"B"_qs}));
    EXPECT_EQ(merged->getBuilder(u"A"_qs)->since, 2);
    EXPECT_EQ(merged->getValueType(u"T"_qs)->descriptor.hostType, u"first");
    EXPECT_EQ(merged->valueTypeNames(), QStringList({u"T"_qs, u"U"_qs}));
    // The later set for `s` replaces "x y" instead of extending it.
    EXPECT_EQ(merged->resolverKeysFor(u"s"_qs), QStringList({u"z"_qs, u"w"_qs}));
    // Parser docs are not carried over, although the first source has one for T.
    EXPECT_TRUE(merged->parserDocNames().isEmpty());
}

// ---- Folders

TEST_F(BuilderLoaderTest, FoldersAreListedRecursivelyInPathOrder)
{
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    // Written before its counterpart in "a", so the order of creation cannot be what makes
    // "a/parsers.quorl" the shared document.
    writeFile(first.filePath(u"b/parsers.quorl"_qs),
              u"@QuorlValueParser.Color\n  Param hostType:\"FromB\"\n"_qs);
    writeFile(first.filePath(u"a/parsers.quorl"_qs),
              u"@QuorlValueParser.Color\n  Param hostType:\"FromA\"\n"_qs);
    writeFile(first.filePath(u"a/z.quorl"_qs), u"Builder \"Z\"\n"_qs);
    writeFile(first.filePath(u"m.quorl"_qs), u"Builder \"M\"\n"_qs);
    // Holds a valid builder, so only the file's extension can keep Txt out of the result.
    writeFile(first.filePath(u"notes.txt"_qs), u"Builder \"Txt\"\n"_qs);
    writeFile(first.filePath(u"deep/er/y.quorl"_qs), u"Builder \"Y\" since:1\n"_qs);
    writeFile(second.filePath(u"y.quorl"_qs), u"Builder \"Y\" since:2\n"_qs);

    // The folder that does not exist stands between two real ones: it must neither fail the load
    // nor stop the folders after it from being read.
    std::shared_ptr<const BuilderRegistry> registry =
        fromFolders({first.path(), first.filePath(u"missing"_qs), second.path()});
    // In path order the first folder gives a/z, deep/er/y and m, hence Z, Y, M. The second
    // folder's Y replaces the definition but not the place.
    EXPECT_EQ(registry->builderNames(), QStringList({u"Z"_qs, u"Y"_qs, u"M"_qs}));
    EXPECT_EQ(registry->getBuilder(u"Y"_qs)->since, 2) << "a later folder wins";
    ASSERT_NE(registry->getValueType(u"Color"_qs), nullptr);
    EXPECT_EQ(registry->getValueType(u"Color"_qs)->descriptor.hostType, u"FromA")
        << "the first parsers.quorl in path order is the shared document";
}

TEST_F(BuilderLoaderTest, FoldersWithoutDescriptorsGiveAnEmptyRegistry)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // The content would parse as a builder if the file were taken for a descriptor.
    writeFile(empty.filePath(u"readme.md"_qs), u"Builder \"X\""_qs);
    EXPECT_TRUE(fromFolders({empty.path(), empty.filePath(u"nowhere"_qs)})->isEmpty());
    EXPECT_TRUE(fromFolders({})->isEmpty());
}

TEST_F(BuilderLoaderTest, LinksLeadingOutOfTheFolderAreNotFollowed)
{
    QTemporaryDir project;
    QTemporaryDir outside;
    ASSERT_TRUE(project.isValid() && outside.isValid());
    writeFile(outside.filePath(u"secret.quorl"_qs), u"Builder \"Secret\"\n"_qs);
    writeFile(outside.filePath(u"lib/more.quorl"_qs), u"Builder \"More\"\n"_qs);
    // The loaded folder sits one level inside the temporary one. Everything in `outside` can be
    // reached from it only through the links made below.
    const QString analyzer = project.filePath(u"analyzer"_qs);
    writeFile(analyzer + u"/own.quorl"_qs, u"Builder \"Own\"\n"_qs);
    writeFile(analyzer + u"/inner/target.quorl"_qs, u"Builder \"Inner\"\n"_qs);
    // Three kinds of link: to a file outside, to a folder outside, and to a file within the loaded
    // folder. Only the last may be read.
    ASSERT_TRUE(QFile::link(outside.filePath(u"secret.quorl"_qs), analyzer + u"/link.quorl"_qs));
    ASSERT_TRUE(QFile::link(outside.filePath(u"lib"_qs), analyzer + u"/lib"_qs));
    ASSERT_TRUE(QFile::link(analyzer + u"/inner/target.quorl"_qs, analyzer + u"/alias.quorl"_qs));

    Result<std::shared_ptr<const BuilderRegistry>> registry =
        run(BuilderRegistryLoader::loadFromDirectory(analyzer));
    ASSERT_TRUE(registry.has_value());
    // Inner is reachable as "alias.quorl" and as "inner/target.quorl" and is listed once. Secret
    // and More are absent, so both the file link and the folder link leading out were passed over.
    EXPECT_EQ((*registry)->builderNames(), QStringList({u"Inner"_qs, u"Own"_qs}))
        << "a link inside the folder stays; links out of it are skipped";
}

TEST_F(BuilderLoaderTest, ARelativeFolderIsReadFromTheCurrentFolder)
{
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    writeFile(project.filePath(u"analyzer/nested/own.quorl"_qs), u"Builder \"Own\"\n"_qs);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(project.path()));
    Result<std::shared_ptr<const BuilderRegistry>> registry =
        run(BuilderRegistryLoader::loadFromDirectory(u"analyzer"_qs));
    // The current folder belongs to the whole process. It is put back before the assertions,
    // because a failed ASSERT would return early and leave later tests in a temporary folder that
    // is then removed.
    QDir::setCurrent(previous);
    ASSERT_TRUE(registry.has_value());
    EXPECT_EQ((*registry)->builderNames(), QStringList({u"Own"_qs}));
}

TEST_F(BuilderLoaderTest, AnUnreadableFileFailsTheFolderLoad)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(u"bad.quorl"_qs));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes 0xFF and 0xFE never occur in valid UTF-8. They are written through QFile because
    // writeFile takes a QString and could not produce them.
    file.write("Builder \"\xff\xfe\"\n");
    file.close();
    Result<std::shared_ptr<const BuilderRegistry>> registry =
        run(BuilderRegistryLoader::loadFromDirectory(folder.path()));
    // A document that loadFromSources cannot parse is left out, but a file that cannot be read as
    // text fails the whole folder load.
    ASSERT_FALSE(registry.has_value());
    EXPECT_EQ(registry.error().kind, u"fs.encoding");
}

// ---- Auto-detection

TEST_F(BuilderLoaderTest, AutoDetectReadsTheAssetBundleOnce)
{
    FakeDescriptorAssets assets;
    // The manifest lists bare names; the loader adds the folder and the ".quorl" ending to get
    // each key, the same way addDescriptor does.
    assets.texts.insert(u"packages/quorl_builder_loader/assets/builders/manifest.json"_qs,
                        u"{\"files\": [\"parsers\", \"widgets\", \"app\"]}"_qs);
    assets.addDescriptor(u"parsers"_qs, u"@QuorlValueParser.Color\n  Param hostType:\"C\"\n"_qs);
    assets.addDescriptor(u"widgets"_qs, u"Builder \"Text\" since:1\n"_qs);
    assets.addDescriptor(u"app"_qs, u"Builder \"Text\" since:5\nBuilder \"Page\"\n"_qs);
    BuilderRegistryLoader::configure({assets.reader(), QString()});

    Result<std::shared_ptr<const BuilderRegistry>> first =
        run(BuilderRegistryLoader::loadAutoDetect());
    // The streamed message is evaluated only when the assertion fails, which matters because
    // error() must not be called on a result that holds a value.
    ASSERT_TRUE(first.has_value()) << first.error().message.toStdString();
    EXPECT_EQ((*first)->builderNames(), QStringList({u"Text"_qs, u"Page"_qs}));
    // "app" comes after "widgets" in the manifest, so its since:5 replaces since:1.
    EXPECT_EQ((*first)->getBuilder(u"Text"_qs)->since, 5);
    EXPECT_NE((*first)->getValueType(u"Color"_qs), nullptr);
    // One read for the manifest and one for each of the three descriptors.
    EXPECT_EQ(assets.reads, 4);

    Result<std::shared_ptr<const BuilderRegistry>> second =
        run(BuilderRegistryLoader::loadAutoDetect());
    ASSERT_TRUE(second.has_value());
    // Compares pointers: the second call must hand out the same registry object, not an equal
    // copy.
    EXPECT_EQ(second->get(), first->get());
    EXPECT_EQ(assets.reads, 4) << "the engine's registry is not read again";
}

TEST_F(BuilderLoaderTest, AssetsThatDefineNoBuilderAreReported)
{
    // Both assets exist and read without error, one holding just a comment and the other empty.
    // This is therefore not the missing-asset case, and the load succeeds with an empty registry
    // plus a warning.
    FakeDescriptorAssets assets;
    assets.texts.insert(u"packages/quorl_builder_loader/assets/builders/manifest.json"_qs,
                        u"{\"files\": [\"stale\", \"parsers\"]}"_qs);
    assets.addDescriptor(u"stale"_qs, u"Comment \"nothing here\"\n"_qs);
    assets.addDescriptor(u"parsers"_qs, QString());
    BuilderRegistryLoader::configure({assets.reader(), QString()});

    Result<std::shared_ptr<const BuilderRegistry>> registry =
        run(BuilderRegistryLoader::loadAutoDetect());
    ASSERT_TRUE(registry.has_value());
    EXPECT_TRUE((*registry)->isEmpty());
    // The whole list is compared, so this must be the only "[builders]" line. The 2 in it counts
    // the descriptors without the manifest.
    EXPECT_EQ(
        debugLinesWith(u"[builders] "_qs),
        QStringList({u"[builders] 2 descriptor assets loaded but NO builders parsed — "
                     "assets/builders/ is stale or malformed. Run `make builders-pack`."_qs}));
}

TEST_F(BuilderLoaderTest, AMissingAssetSendsAutoDetectionToTheDevelopmentFolders)
{
    QTemporaryDir checkout;
    ASSERT_TRUE(checkout.isValid());
    // The search starts in this subfolder. The render descriptors lie below it, while the app
    // descriptors lie below its parent, so the loader has to climb one level to find them.
    const QString work = checkout.filePath(u"work"_qs);
    ASSERT_TRUE(QDir().mkpath(work));
    // The second development folder exists one level up only.
    writeFile(work + u"/packages/workspace/quorl_toolkit_render/lib/generated/builders/"
                     "render.quorl"_qs,
              u"Builder \"Text\" since:1\n"_qs);
    writeFile(checkout.filePath(
                  u"packages/workspace/quorl_app_builders/lib/generated/builders/app.quorl"_qs),
              u"Builder \"Text\" since:2\nBuilder \"Page\"\n"_qs);

    // The manifest names "gone", which the bundle does not hold, so that read fails with
    // "content.missing".
    FakeDescriptorAssets assets;
    assets.texts.insert(u"packages/quorl_builder_loader/assets/builders/manifest.json"_qs,
                        u"{\"files\": [\"widgets\", \"gone\"]}"_qs);
    assets.addDescriptor(u"widgets"_qs, u"Builder \"FromAssets\"\n"_qs);
    BuilderRegistryLoader::configure({assets.reader(), work});

    Result<std::shared_ptr<const BuilderRegistry>> registry =
        run(BuilderRegistryLoader::loadAutoDetect());
    ASSERT_TRUE(registry.has_value()) << registry.error().message.toStdString();
    // FromAssets must not appear: one missing asset discards the bundle as a whole, including
    // "widgets", which could be read.
    EXPECT_EQ((*registry)->builderNames(), QStringList({u"Text"_qs, u"Page"_qs}));
    // The app folder is merged after the render folder, so its Text wins.
    EXPECT_EQ((*registry)->getBuilder(u"Text"_qs)->since, 2);
}

TEST_F(BuilderLoaderTest, WithoutAssetsOrFoldersTheEmptyRegistryIsKept)
{
    QTemporaryDir nowhere;
    ASSERT_TRUE(nowhere.isValid());
    // A null reader means there is no bundle at all, and the base folder is empty, so neither
    // source gives a descriptor.
    BuilderRegistryLoader::configure({nullptr, nowhere.path()});
    Result<std::shared_ptr<const BuilderRegistry>> first =
        run(BuilderRegistryLoader::loadAutoDetect());
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE((*first)->isEmpty());

    // Descriptors that appear later do not replace the registry already loaded.
    writeFile(nowhere.filePath(
                  u"packages/workspace/quorl_app_builders/lib/generated/builders/app.quorl"_qs),
              u"Builder \"Late\"\n"_qs);
    Result<std::shared_ptr<const BuilderRegistry>> second =
        run(BuilderRegistryLoader::loadAutoDetect());
    ASSERT_TRUE(second.has_value());
    // The same object again: an empty registry is kept just like a filled one.
    EXPECT_EQ(second->get(), first->get());
}

TEST_F(BuilderLoaderTest, CallsWhileTheFirstLoadRunsShareIt)
{
    FakeDescriptorAssets assets;
    assets.texts.insert(u"packages/quorl_builder_loader/assets/builders/manifest.json"_qs,
                        u"{\"files\": [\"widgets\"]}"_qs);
    assets.addDescriptor(u"widgets"_qs, u"Builder \"Text\"\n"_qs);
    BuilderRegistryLoader::configure({assets.reader(), QString()});
    std::vector<std::shared_ptr<const BuilderRegistry>> seen;
    std::vector<Task<>> callers;
    // All three calls are made before the clock moves. The fake reads wait for it, so the first
    // load is still unfinished when the second and third callers arrive.
    for (int i = 0; i < 3; ++i)
        callers.push_back(BuilderRegistryLoader::loadAutoDetect().then(
            [&](Result<std::shared_ptr<const BuilderRegistry>> loaded) {
                ASSERT_TRUE(loaded.has_value());
                seen.push_back(*loaded);
            }));
    // Stops as soon as all callers have reported. `callers` keeps their continuations in scope
    // until then.
    for (int i = 0; i < 100 && seen.size() < 3; ++i)
        m_clock->advanceMillis(1);
    ASSERT_EQ(seen.size(), 3u);
    // Pointer comparisons: each caller gets the one shared registry.
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[1], seen[2]);
    // One manifest and one descriptor read: one load.
    EXPECT_EQ(assets.reads, 2);
    EXPECT_EQ(seen[0]->builderNames(), QStringList{u"Text"_qs});
}

TEST_F(BuilderLoaderTest, TheDevelopmentFoldersAreLookedForFromTheProgram)
{
    // An empty base folder selects the default, the folder of the running program.
    BuilderRegistryLoader::configure({nullptr, QString()});
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(BuilderRegistryLoader::developmentBase(), QCoreApplication::applicationDirPath());
    // Not from wherever the process was started.
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    // Moves the process elsewhere to show that the default does not depend on the current folder.
    // It is moved back before `elsewhere` is removed at the end of the test.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    EXPECT_EQ(BuilderRegistryLoader::developmentBase(), QCoreApplication::applicationDirPath());
    ASSERT_TRUE(QDir::setCurrent(before));
    BuilderRegistryLoader::configure({nullptr, elsewhere.path()});
    // A configured base takes the place of the program's folder.
    EXPECT_EQ(BuilderRegistryLoader::developmentBase(), elsewhere.path());
}

TEST_F(BuilderLoaderTest, FoldersWithLinkLoopsAreListedOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    writeFile(folder.filePath(u"a/one.quorl"_qs), u"Builder \"One\"\n"_qs);
    // a/loop -> the folder itself, a/back -> a.
    ASSERT_TRUE(QFile::link(folder.path(), folder.filePath(u"a/loop"_qs)));
    ASSERT_TRUE(QFile::link(folder.filePath(u"a"_qs), folder.filePath(u"a/back"_qs)));
    // That the load finishes is the main point here. Both links stay inside the folder, so the
    // rule against leaving it does not stop them, and following them blindly would lead to ever
    // deeper paths such as a/loop/a/loop/a.
    const std::shared_ptr<const BuilderRegistry> registry = fromFolders({folder.path()});
    EXPECT_EQ(registry->builderNames(), QStringList{u"One"_qs});
}

TEST_F(BuilderLoaderTest, AManifestOfTheWrongShapeReachesTheCaller)
{
    // In turn: a list where an object is expected, "files" as a text, a list item that is not a
    // text, and text that is not JSON.
    const char16_t* manifests[] = {u"[\"files\"]", u"{\"files\": \"widgets\"}", u"{\"files\": [1]}",
                                   u"{not json"};
    for (const char16_t* manifest : manifests) {
        // Each round needs a fresh loader, so that its outcome comes from its own manifest and not
        // from an earlier round.
        BuilderRegistryLoader::resetForTests();
        FakeDescriptorAssets assets;
        assets.texts.insert(u"packages/quorl_builder_loader/assets/builders/manifest.json"_qs,
                            QString::fromUtf16(manifest));
        BuilderRegistryLoader::configure({assets.reader(), QString()});
        Result<std::shared_ptr<const BuilderRegistry>> registry =
            run(BuilderRegistryLoader::loadAutoDetect());
        ASSERT_FALSE(registry.has_value()) << QString::fromUtf16(manifest).toStdString();
        // Unlike a missing asset, a malformed manifest does not send the loader to the development
        // folders: the caller gets the error.
        EXPECT_EQ(registry.error().kind, builder_loader_errors::kManifest);
    }

    BuilderRegistryLoader::resetForTests();
    // The same holds for a read that fails for another reason than absence. The fake reports
    // "content.read" here, and its message has to reach the caller unchanged.
    FakeDescriptorAssets failing;
    failing.texts.insert(u"packages/quorl_builder_loader/assets/builders/manifest.json"_qs,
                         u"{\"files\": [\"widgets\"]}"_qs);
    failing.failures.insert(u"packages/quorl_builder_loader/assets/builders/widgets.quorl"_qs,
                            u"disk on fire"_qs);
    BuilderRegistryLoader::configure({failing.reader(), QString()});
    Result<std::shared_ptr<const BuilderRegistry>> registry =
        run(BuilderRegistryLoader::loadAutoDetect());
    ASSERT_FALSE(registry.has_value());
    EXPECT_EQ(registry.error().message, u"disk on fire");
}

// ---- Documentation translations

TEST(DocTranslationsTest, ReadsEntriesThatGiveBothTexts)
{
    // Only two keys survive from seven items. Entries lacking a text or holding an empty one are
    // dropped, the bare string is skipped because it is no object, and "Twice." keeps its second
    // translation. A null "where" and the extra "version" key do no harm.
    Result<QHash<QString, QString>> table = parseDocTranslations(
        u"{\"entries\": ["
        "  {\"en\": \"Shows a text.\", \"ru\": \"Показывает текст.\", \"where\": [\"Text\"]},"
        "  {\"en\": \"No translation.\"},"
        "  {\"en\": \"Empty translation.\", \"ru\": \"\"},"
        "  {\"ru\": \"Без английского\"},"
        "  {\"en\": \"Twice.\", \"ru\": \"Первый\"},"
        "  \"not an entry\","
        "  {\"en\": \"Twice.\", \"ru\": \"Второй\", \"where\": null}"
        "], \"version\": 2}");
    ASSERT_TRUE(table.has_value()) << table.error().message.toStdString();
    QHash<QString, QString> expected;
    expected.insert(u"Shows a text."_qs, u"Показывает текст."_qs);
    expected.insert(u"Twice."_qs, u"Второй"_qs);
    EXPECT_EQ(*table, expected);
}

TEST(DocTranslationsTest, DocumentsOfAnotherShapeGiveAnEmptyTable)
{
    // All of these are valid JSON. Only the first has a list of entries, and that one is empty;
    // the second puts its entry in a bare list, where it is not looked for.
    for (const char16_t* text : {u"{\"entries\": []}", u"[{\"en\": \"a\", \"ru\": \"б\"}]",
                                 u"{\"entries\": {}}", u"{}", u"null"}) {
        Result<QHash<QString, QString>> table = parseDocTranslations(QString::fromUtf16(text));
        ASSERT_TRUE(table.has_value()) << QString::fromUtf16(text).toStdString();
        EXPECT_TRUE(table->isEmpty()) << QString::fromUtf16(text).toStdString();
    }
}

TEST(DocTranslationsTest, MalformedEntriesFail)
{
    // The first text is cut-off JSON. The others have one field of the wrong kind each: a number
    // for "en", false for "ru", a text for "where". The last fails although the table makes no use
    // of "where".
    for (const char16_t* text :
         {u"{\"entries\": [", u"{\"entries\": [{\"en\": 1, \"ru\": \"x\"}]}",
          u"{\"entries\": [{\"en\": \"a\", \"ru\": false}]}",
          u"{\"entries\": [{\"en\": \"a\", \"ru\": \"б\", \"where\": \"x\"}]}"}) {
        EXPECT_FALSE(parseDocTranslations(QString::fromUtf16(text)).has_value())
            << QString::fromUtf16(text).toStdString();
    }
}

TEST(DocTranslationsTest, AnEntryKeepsItsPlacesAsTexts)
{
    const Value json = Value::map();
    ValueMap& entry = *json.toMap();
    entry.insert(Value(u"en"_qs), Value(u"Hello"_qs));
    // Mixed kinds on purpose: the numbers 3 and 1.5 become the texts "3" and "1.5", and the string
    // is kept as it is.
    entry.insert(Value(u"where"_qs), Value::list({Value(3), Value(u"Text.style"_qs), Value(1.5)}));
    Result<DocTranslation> translation = DocTranslation::fromJson(json);
    ASSERT_TRUE(translation.has_value());
    EXPECT_EQ(translation->en, u"Hello");
    EXPECT_EQ(translation->ru, std::nullopt);
    EXPECT_EQ(translation->where, QStringList({u"3"_qs, u"Text.style"_qs, u"1.5"_qs}));

    const Value back = translation->toJson();
    ASSERT_TRUE(back.isMap());
    const ValueMap& written = *back.toMap();
    // Three keys although the input had two: "ru" is written as null when there is no translation.
    // The checks below also fix the order en, ru, where.
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written.at(0).first, Value(u"en"_qs));
    EXPECT_EQ(written.at(1).first, Value(u"ru"_qs));
    EXPECT_TRUE(written.at(1).second.isNull());
    EXPECT_EQ(written.at(2).first, Value(u"where"_qs));
    // Reading the written form back gives an equal entry: the null becomes no translation again,
    // and the places are plain texts by now.
    Result<DocTranslation> again = DocTranslation::fromJson(back);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *translation);
}

TEST_F(BuilderLoaderTest, TranslationsComeFromTheBundleOnce)
{
    FakeDescriptorAssets assets;
    assets.texts.insert(u"packages/quorl_builder_loader/assets/doc_l10n/ru.json"_qs,
                        u"{\"entries\": [{\"en\": \"Shows a text.\", \"ru\": \"Текст.\"}]}"_qs);
    DescriptorDocs::configure({assets.reader(), QString()});
    EXPECT_EQ(DescriptorDocs::translate(u"Shows a text."_qs, u"ru"_qs), u"Shows a text.")
        << "nothing is translated before loading";
    // Loaded twice on purpose: the second call must be content with what the first one read, which
    // the read count of 1 confirms.
    run(DescriptorDocs::ensureLoaded());
    run(DescriptorDocs::ensureLoaded());
    EXPECT_EQ(assets.reads, 1);

    // White space around the text is ignored in the lookup, and the translation comes back without
    // it.
    EXPECT_EQ(DescriptorDocs::translate(u"  Shows a text.\n"_qs, u"ru"_qs), u"Текст.");
    EXPECT_EQ(DescriptorDocs::translate(u"  Unknown. "_qs, u"ru"_qs), u"  Unknown. ")
        << "a text without an entry comes back unchanged, spaces included";
    // Only Russian was loaded, so a request for another language returns the original text.
    EXPECT_EQ(DescriptorDocs::translate(u"Shows a text."_qs, u"de"_qs), u"Shows a text.");
}

TEST_F(BuilderLoaderTest, TranslationsFallBackToTheDevelopmentCopy)
{
    QTemporaryDir checkout;
    ASSERT_TRUE(checkout.isValid());
    // The path in a checkout has an extra "workspace" folder compared with the bundle's key for
    // the same file.
    const QString copy =
        checkout.filePath(u"packages/workspace/quorl_builder_loader/assets/doc_l10n/ru.json"_qs);
    writeFile(copy, u"{\"entries\": [{\"en\": \"Row\", \"ru\": \"Строка\"}]}"_qs);
    FakeDescriptorAssets bundle; // holds no translations
    DescriptorDocs::configure({bundle.reader(), checkout.path()});
    run(DescriptorDocs::ensureLoaded());
    EXPECT_EQ(DescriptorDocs::translate(u"Row"_qs, u"ru"_qs), u"Строка");

    // An unreadable development copy leaves every text untranslated, and says so.
    DescriptorDocs::resetForTests();
    // Valid JSON with a number for "en", so the file can be read but its entry is malformed. The
    // reset above is needed for ensureLoaded to read it at all, since the first load would
    // otherwise be kept.
    writeFile(copy, u"{\"entries\": [{\"en\": 5}]}"_qs);
    DescriptorDocs::configure({nullptr, checkout.path()});
    run(DescriptorDocs::ensureLoaded());
    EXPECT_EQ(DescriptorDocs::translate(u"Row"_qs, u"ru"_qs), u"Row");
    const QStringList reported = debugLinesWith(u"[doc-l10n] не прочитал "_qs);
    // The collected lines cover the whole test, so a single report also shows that the first half,
    // where the bundle lacked the file but the development copy was good, logged no such failure.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].startsWith(u"[doc-l10n] не прочитал "_qs + copy + u": "_qs))
        << reported[0].toStdString();
}

} // namespace
} // namespace quorl
