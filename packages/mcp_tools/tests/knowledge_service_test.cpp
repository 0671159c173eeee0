// The documentation corpus (project folders, the packed library, the two merged), the library's
// source and store version, and the service's answers without a driver.

#include "engine/engine_context.h"
#include "mcp_test_support.h"
#include "mcp_tools/knowledge_library.h"
#include "mcp_tools/knowledge_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::awaitTask;

// Tests the documentation chain from the bottom up: corpora that list and read documents, the
// library that picks a packed text, a store copy or a folder, the service that joins project and
// library and asks a driver, and the cache of drivers per backend. Real folders are used where
// links and permissions matter, in-memory corpora elsewhere. Tests that await engine tasks open an
// EngineContext scope first. `writeDoc` creates the parent folders itself, since opening a QFile
// does not; its ASSERT ends only the helper, not the calling test.
void writeDoc(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Runs a task without a value to its end.
void awaitDone(Task<> task)
{
    // Wraps the valueless task in one that yields a bool, so that `awaitTask` has a result to hand
    // back. `inner` is a parameter and not a capture, so it lives in the coroutine frame.
    auto wrapped = [](Task<> inner) -> Task<bool> {
        co_await std::move(inner);
        co_return true;
    };
    (void)awaitTask(wrapped(std::move(task)));
}

DocCorpusRef memory(std::initializer_list<std::pair<QString, QString>> documents)
{
    // A hash keeps no order and a repeated path replaces the earlier text, so a test must not rely
    // on the order of its arguments.
    QHash<QString, QString> table;
    for (const auto& [path, text] : documents)
        table.insert(path, text);
    return std::make_shared<InMemoryDocCorpus>(table);
}

TEST(DocCorpusTest, FilesBelowTheFoldersAndNothingOutside)
{
    QTemporaryDir project;
    QTemporaryDir outside;
    // The temporary folder may itself be reached through a link; resolving it first keeps that out
    // of the checks on paths leading outside.
    const QString root = QDir(project.path()).canonicalPath();
    writeDoc(root + u"/docs/guide.md", "# Guide");
    writeDoc(root + u"/docs/deep/b.md", "# B");
    writeDoc(root + u"/docs/notes.txt", "no");
    writeDoc(root + u"/handbook/a.md", "# A");
    writeDoc(root + u"/other.md", "# Other");
    writeDoc(outside.path() + u"/secret.md", "secret");
    // The first argument is the target and the second the link: one link to a file and one to a
    // folder, both inside docs and both leading out of the project.
    QFile::link(outside.path() + u"/secret.md", root + u"/docs/leak.md");
    QFile::link(outside.path(), root + u"/docs/away");

    // The extension matches in any case. The expected list is sorted by character code, which puts
    // "UPPER.MD" before "deep".
    writeDoc(root + u"/docs/UPPER.MD", "# Upper");
    writeDoc(root + u"/outer/inner.md", "# Inner");
    QFile::link(root + u"/outer", root + u"/docs/linked");
    QStringList logged;
    // "docs/../../notes" starts inside but resolves to "../notes", one level above the root.
    // "./docs" is the same folder as "docs", and its files must still be listed once.
    const FileDocCorpus corpus(root,
                               {u"docs"_qs, u"handbook"_qs, u"missing"_qs, u"../"_qs,
                                u"docs/../../notes"_qs, u"./docs"_qs},
                               [&](const QString& line) { logged << line; });
    // A folder link inside the docs is not followed; a file link out is left out.
    EXPECT_EQ(corpus.documents(),
              (QStringList{u"docs/UPPER.MD"_qs, u"docs/deep/b.md"_qs, u"docs/guide.md"_qs,
                           u"handbook/a.md"_qs}));
    // Each entry that leads out is told once, however often the corpus is listed.
    (void)corpus.documents();
    // Repeating the messages on the second listing would have made six lines.
    EXPECT_EQ(logged.size(), 3) << logged.join(u'\n').toStdString();
    EXPECT_TRUE(logged.join(u'\n').contains(u"\"docs/../../notes\" is outside the project"));
    EXPECT_EQ(corpus.read(u"docs/guide.md"_qs), std::optional<QString>(u"# Guide"_qs));
    // In order: a file link out, a path through a folder link out, a document under no configured
    // entry, a wrong extension, a path climbing out, and a file that does not exist. Reading has
    // to refuse these by itself, because a caller can pass a path that was never listed.
    for (const char16_t* refused : {u"docs/leak.md", u"docs/away/secret.md", u"other.md",
                                    u"docs/notes.txt", u"docs/../../secret.md", u"docs/none.md"})
        EXPECT_FALSE(corpus.read(QString::fromUtf16(refused)).has_value())
            << QString::fromUtf16(refused).toStdString();
    // An entry may name a single document; a file of another kind gives none.
    EXPECT_EQ(FileDocCorpus(root, {u"other.md"_qs}).documents(), QStringList{u"other.md"_qs});
    EXPECT_TRUE(FileDocCorpus(root, {u"docs/notes.txt"_qs}).documents().isEmpty());
    // A folder that cannot be listed is told and left out.
    writeDoc(root + u"/locked/hidden.md", "# Hidden");
    // Taking away read and execute permission has to come after the file is written, or `writeDoc`
    // could not create it.
    QFile::setPermissions(root + u"/locked", QFile::WriteOwner);
    QStringList lockedLog;
    const FileDocCorpus locked(root, {u"locked"_qs, u"handbook"_qs},
                               [&](const QString& line) { lockedLog << line; });
    // Some users, such as root, can read the folder regardless of its permissions; the
    // expectations are then skipped.
    if (!QFileInfo(root + u"/locked").isReadable()) {
        EXPECT_EQ(locked.documents(), QStringList{u"handbook/a.md"_qs});
        EXPECT_EQ(lockedLog, QStringList{u"[knowledge] the documentation folder \"locked\" cannot "
                                         u"be listed; it is skipped"_qs});
    }
    // Without its permissions back, the temporary folder could not be removed at the end of the
    // test.
    QFile::setPermissions(root + u"/locked",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A library folder is given with the entry ".".
    EXPECT_EQ(FileDocCorpus(root + u"/handbook", {u"."_qs}).documents(), QStringList{u"a.md"_qs});
    // A document added meanwhile is read at once.
    writeDoc(root + u"/docs/later.md", "# Later");
    // `corpus` was built and listed before this file existed, so reading cannot depend on an
    // earlier listing.
    EXPECT_EQ(corpus.read(u"docs/later.md"_qs), std::optional<QString>(u"# Later"_qs));
}

TEST(DocCorpusTest, MergedMountsAndPackedLibraries)
{
    // Both mounts hold an "a.md". They stay apart because the second mount's paths get the prefix
    // "library/", which is removed again when a document is read.
    const MergedDocCorpus merged({{memory({{u"a.md"_qs, u"project a"_qs}}), QString()},
                                  {memory({{u"a.md"_qs, u"library a"_qs}, {u"b.md"_qs, u"library b"_qs}}),
                                   u"library"_qs}});
    EXPECT_EQ(merged.documents(),
              (QStringList{u"a.md"_qs, u"library/a.md"_qs, u"library/b.md"_qs}));
    EXPECT_EQ(merged.read(u"library/b.md"_qs), std::optional<QString>(u"library b"_qs));
    EXPECT_EQ(merged.read(u"a.md"_qs), std::optional<QString>(u"project a"_qs));
    // A project document at the library's path hides the library's.
    const MergedDocCorpus hiding(
        {{memory({{u"library/b.md"_qs, u"project b"_qs}}), QString()},
         {memory({{u"b.md"_qs, u"library b"_qs}}), u"library"_qs}});
    // Both mounts can serve this path; the earlier one in the list wins.
    EXPECT_EQ(hiding.read(u"library/b.md"_qs), std::optional<QString>(u"project b"_qs));

    // The value 3 is not a string and is still kept, as the text "3". The listing is sorted,
    // whatever the order of the keys.
    const auto packed = InMemoryDocCorpus::fromPacked(uR"({"b.md": "B", "a.md": 3})"_qs);
    ASSERT_TRUE(packed.has_value());
    EXPECT_EQ((*packed)->documents(), (QStringList{u"a.md"_qs, u"b.md"_qs}));
    EXPECT_EQ((*packed)->read(u"a.md"_qs), std::optional<QString>(u"3"_qs));
    // Valid JSON with the wrong root fails with a message, whereas `bundledLibrary` below turns
    // bad or blank input into a plain null.
    const auto list = InMemoryDocCorpus::fromPacked(u"[\"a.md\"]"_qs);
    ASSERT_FALSE(list.has_value());
    EXPECT_EQ(list.error().message, u"packed corpus: root is not an object"_qs);
    EXPECT_EQ(bundledLibrary(u"[\"a.md\"]"_qs), nullptr);
    EXPECT_EQ(bundledLibrary(u"  \n"_qs), nullptr);
    EXPECT_EQ(bundledLibrary(u"{nope"_qs), nullptr);
    EXPECT_NE(bundledLibrary(u"{\"a.md\": \"A\"}"_qs), nullptr);
}

TEST(KnowledgeLibraryTest, TheStoreVersionAndTheLibraryFolder)
{
    // The highest offered version is taken only if it is greater than the own one: 7 against 7
    // gives nothing, 5 against 7 gives 7. Without an own version whatever is offered counts as
    // newer, and an empty offer gives nothing.
    EXPECT_EQ(shouldTakeFromStore(7, {3, 7}), std::nullopt);
    EXPECT_EQ(shouldTakeFromStore(5, {3, 7}), std::optional<std::int64_t>(7));
    EXPECT_EQ(shouldTakeFromStore(std::nullopt, {2}), std::optional<std::int64_t>(2));
    EXPECT_EQ(shouldTakeFromStore(9, {}), std::nullopt);

    QTemporaryDir folder;
    QProcessEnvironment environment;
    EXPECT_TRUE(knowledgeLibrarySource(environment).isBundled());
    environment.insert(u"QUORL_EDITOR_KNOWLEDGE_DIR"_qs, folder.path());
    EXPECT_EQ(knowledgeLibrarySource(environment).directory,
              std::optional<QString>(QDir::cleanPath(folder.path())));
    QStringList logged;
    const auto log = [&logged](const QString& line) { logged.append(line); };
    // A relative path and a folder that does not exist both fall back to the bundled library
    // instead of failing.
    for (const QString& wrong : QStringList{u"relative/dir"_qs, folder.path() + u"/missing"_qs}) {
        environment.insert(u"QUORL_EDITOR_KNOWLEDGE_DIR"_qs, wrong);
        EXPECT_TRUE(knowledgeLibrarySource(environment, log).isBundled());
    }
    writeDoc(folder.path() + u"/file", "x");
    environment.insert(u"QUORL_EDITOR_KNOWLEDGE_DIR"_qs, folder.path() + u"/file");
    EXPECT_TRUE(knowledgeLibrarySource(environment, log).isBundled());
    // One line for each wrong value: the relative path, the missing folder and the plain file. The
    // earlier lookups were given no log.
    EXPECT_EQ(logged.size(), 3);
}

class FakeStore : public KnowledgeLibraryStore {
public:
    // Versions are offered as text and need not be numbers; `texts` holds just those that pass
    // verification.
    std::vector<QString> versions;
    QHash<QString, QString> texts;
    QStringList fetched;

    Task<Result<std::vector<QString>>> editorVersions() override { co_return versions; }
    Task<Result<QString>> verifiedText(QString version) override
    {
        // Noted before the check, so a fetch that fails verification is visible in `fetched` too.
        fetched.append(version);
        if (!texts.contains(version))
            co_return fail(u"store.verify"_qs, u"the signature does not match"_qs);
        co_return texts.value(version);
    }
};

// The library after the bundled assets (packed text, version) and the store's offer.
struct LibraryRun {
    QStringList logged;
    std::shared_ptr<KnowledgeLibrary> library;
};

// A missing `packed` or `version` stands for an asset that cannot be loaded, and a null `store`
// for a run without one.
LibraryRun warm(std::optional<QString> packed, std::optional<QString> version,
                std::shared_ptr<FakeStore> store)
{
    LibraryRun run;
    run.library = std::make_shared<KnowledgeLibrary>(
        KnowledgeLibrarySource{}, [&run](const QString& line) { run.logged.append(line); });
    auto assets = [packed, version](QString key) -> Task<Result<QString>> {
        // One loader serves both assets: a key ending in "version" gets the version, any other key
        // the packed text.
        const std::optional<QString>& text = key.endsWith(u"version") ? version : packed;
        if (!text)
            co_return fail(u"content.missing"_qs, key + u": no such asset"_qs);
        co_return *text;
    };
    // Returns once the whole warm-up is over, the store step included, so tests see the final
    // corpus and version.
    awaitDone(KnowledgeLibrary::warmBundled(run.library, assets, store));
    return run;
}

TEST(KnowledgeLibraryTest, BundledThenNewerVerifiedCopiesFromTheStore)
{
    EngineContext engine;
    EngineContext::Scope scope{engine};
    const QString builtIn = u"{\"guide.md\": \"built in\"}"_qs;
    const auto offering = [](std::vector<QString> versions) {
        auto store = std::make_shared<FakeStore>();
        store->versions = std::move(versions);
        // Only version 7 has a text here. Offering any other number leads to a failed verification
        // unless the test adds a text for it.
        store->texts.insert(u"7"_qs, u"{\"guide.md\": \"seven\"}"_qs);
        return store;
    };
    struct Case {
        const char16_t* version;
        std::vector<QString> offered;
        const char16_t* text;
        std::optional<std::int64_t> served;
    };
    // Own 7 against a highest offer of 7 stays built in. Own 5 takes 7. An offer of "x" is no
    // number and is passed over, so 5 remains. An unreadable own version counts as none, so 7 is
    // taken.
    const Case cases[] = {
        {u"7", {u"3"_qs, u"7"_qs}, u"built in", 7},
        {u"5", {u"3"_qs, u"7"_qs}, u"seven", 7},
        {u"5", {u"x"_qs}, u"built in", 5},
        {u"not a number", {u"7"_qs}, u"seven", 7},
    };
    for (const Case& c : cases) {
        const LibraryRun run = warm(builtIn, QString::fromUtf16(c.version), offering(c.offered));
        EXPECT_EQ(run.library->corpus()->read(u"guide.md"_qs), QString::fromUtf16(c.text))
            << QString::fromUtf16(c.version).toStdString();
        EXPECT_EQ(run.library->version(), c.served);
    }

    // An artifact the store cannot verify, or one that does not decode, keeps the built-in.
    auto unverified = offering({u"9"_qs});
    LibraryRun run = warm(builtIn, u"5"_qs, unverified);
    // 9 is greater than 5, so it was fetched, and once only: the failure is not retried.
    EXPECT_EQ(unverified->fetched, QStringList{u"9"_qs});
    EXPECT_EQ(run.library->corpus()->read(u"guide.md"_qs), std::optional<QString>(u"built in"_qs));
    EXPECT_EQ(run.logged, QStringList{u"[knowledge] обновление библиотеки не удалось (the signature "
                                      u"does not match) — остаёмся на вшитом"_qs});
    // This copy passes verification but unpacks to a list, so it fails one step later and is
    // logged with a different message.
    auto broken = offering({u"8"_qs});
    broken->texts.insert(u"8"_qs, u"[1]"_qs);
    run = warm(builtIn, u"5"_qs, broken);
    EXPECT_EQ(run.logged, QStringList{u"[knowledge] пакет 8 из стора не разобрался — остаёмся на "
                                      u"вшитом"_qs});

    // A packed library that is a list, or no asset at all: no library, a logged reason.
    run = warm(u"[\"a.md\"]"_qs, u"1"_qs, nullptr);
    // The corpus is null rather than empty, so users of the library have to check it before
    // listing or reading.
    EXPECT_EQ(run.library->corpus(), nullptr);
    EXPECT_EQ(run.logged,
              QStringList{u"[knowledge] вшитый пакет не разобрался — библиотека недоступна"_qs});
    run = warm(std::nullopt, std::nullopt, nullptr);
    EXPECT_EQ(run.library->corpus(), nullptr);
    // Guards the index below. Only the start of the line is compared, because the rest carries the
    // loader's error text.
    ASSERT_EQ(run.logged.size(), 1);
    EXPECT_TRUE(run.logged[0].startsWith(u"[knowledge] вшитый пакет не прочитан ("));
}

TEST(KnowledgeLibraryTest, ANamedFolderServesInstead)
{
    QTemporaryDir folder;
    writeDoc(folder.path() + u"/guide.md", "# From the folder");
    // No warm-up is needed here: a named folder is served as soon as the library is constructed.
    const KnowledgeLibrary library(KnowledgeLibrarySource{QDir(folder.path()).canonicalPath()}, {});
    ASSERT_NE(library.corpus(), nullptr);
    EXPECT_EQ(library.corpus()->documents(), QStringList{u"guide.md"_qs});
    EXPECT_EQ(library.corpus()->read(u"guide.md"_qs),
              std::optional<QString>(u"# From the folder"_qs));
}

// Puts the question and the list of documents into its one claim, so a test can tell from the
// answer which corpus the service passed on. The mode is ignored.
class RecordingDriver : public KnowledgeDriver {
public:
    Task<KnowledgeOutcome> ask(QString question, DocCorpusRef corpus, KnowledgeMode) override
    {
        KnowledgeOutcome outcome;
        outcome.answer = KnowledgeAnswer{
            {Claim{question + u" over " + corpus->documents().join(u','), {}, {}}}, {}, false,
            StopReason::answered};
        co_return outcome;
    }
};

class KnowledgeServiceTest : public ::testing::Test {
protected:
    // Each source is a callback. `docs` is read from the fixture at the time of the call, so a
    // test can change it later; the others return the values given here. Without a driver,
    // `driverFor` yields null.
    std::shared_ptr<KnowledgeService> service(std::optional<QString> root, DocCorpusRef library,
                                              QString backend, KnowledgeDriverRef driver = nullptr)
    {
        return std::make_shared<KnowledgeService>(KnowledgeService::Sources{
            .projectRoot = [root] { return root; },
            .projectDocs = [this] { return docs; },
            .backendId = [backend] { return backend; },
            .driverFor = [driver](QString) -> Task<KnowledgeDriverRef> { co_return driver; },
            .library = [library] { return library; }});
    }
    // Also checks that the result has no answer and is marked incomplete, which holds for each
    // reason tested here. A missing reason comes back as an empty string and fails the caller's
    // comparison.
    QString reasonOf(const std::shared_ptr<KnowledgeService>& s)
    {
        const KnowledgeOutcome outcome =
            awaitTask(KnowledgeService::ask(s, u"How?"_qs, KnowledgeMode::search));
        EXPECT_FALSE(outcome.answer.has_value());
        EXPECT_TRUE(outcome.incomplete);
        return outcome.notFound ? outcome.notFound->reason : QString();
    }

    EngineContext engine;
    EngineContext::Scope scope{engine};
    std::optional<QStringList> docs;
};

TEST_F(KnowledgeServiceTest, AnswersWithoutACorpusOrADriver)
{
    // The same backend gives another reason once a library exists, so the lack of a corpus is
    // settled before the backend is looked at.
    EXPECT_EQ(reasonOf(service(std::nullopt, nullptr, u"claude"_qs)),
              u"There is no documentation to search: no project is open and no library is loaded."_qs);
    const DocCorpusRef library = memory({{u"guide.md"_qs, u"# Guide"_qs}});
    EXPECT_EQ(reasonOf(service(std::nullopt, library, u"claude"_qs)),
              u"Documentation questions on this backend are answered by the `quorl-knowledge` "
              u"subagent — delegate the question to it instead of calling this tool."_qs);
    // No driver is available in either case; the backend's id decides between pointing to the
    // subagent and this plain refusal.
    EXPECT_EQ(reasonOf(service(std::nullopt, library, u"deepseek"_qs)),
              u"The \"deepseek\" backend cannot answer documentation questions right now."_qs);
}

TEST_F(KnowledgeServiceTest, TheProjectsFoldersBesideTheLibrary)
{
    QTemporaryDir project;
    const QString root = QDir(project.path()).canonicalPath();
    writeDoc(root + u"/docs/start.md", "# Start");
    writeDoc(root + u"/manual/use.md", "# Use");
    const DocCorpusRef library = memory({{u"guide.md"_qs, u"# Guide"_qs}});
    const auto driver = std::make_shared<RecordingDriver>();
    const auto withLibrary = service(root, library, u"local"_qs, driver);
    // `docs` is unset, so the project contributes its "docs" folder and "manual" is left out.
    EXPECT_EQ(withLibrary->corpus()->documents(),
              (QStringList{u"docs/start.md"_qs, u"library/guide.md"_qs}));
    const KnowledgeOutcome outcome =
        awaitTask(KnowledgeService::ask(withLibrary, u"How?"_qs, KnowledgeMode::solve));
    ASSERT_TRUE(outcome.answer.has_value());
    // Shows that the driver was given the merged corpus and not one of its two parts.
    EXPECT_EQ(outcome.answer->claims.front().text, u"How? over docs/start.md,library/guide.md"_qs);
    // A configured list replaces the default folder instead of adding to it: docs/start.md is gone
    // from the next listing.
    docs = QStringList{u"manual"_qs};
    EXPECT_EQ(service(root, nullptr, u"local"_qs)->corpus()->documents(),
              QStringList{u"manual/use.md"_qs});
    // The comparison is by pointer: the library object itself comes back, not a merged corpus
    // around it.
    EXPECT_EQ(service(u""_qs, library, u"local"_qs)->corpus(), library);
}

TEST(KnowledgeDriversTest, OneBuildPerBackendAndFailuresAreNotKept)
{
    EngineContext engine;
    EngineContext::Scope scope{engine};
    int builds = 0;
    bool fail = true;
    // Holds the "slow" build open until the test sets it, so that a second question can arrive
    // during the build.
    SharedOutcome<bool> release;
    QStringList disposed;
    const auto drivers = std::make_shared<KnowledgeDrivers>(
        [&](QString id) -> Task<KnowledgeDriverRef> {
            // Counted on entry, so builds that wait, throw or return null are included.
            ++builds;
            if (id == u"slow") {
                auto waiting = release.wait();
                co_await std::move(waiting);
            }
            if (id == u"flaky" && fail) {
                // Cleared before the throw, so the first "flaky" build fails and the next one
                // succeeds.
                fail = false;
                throw std::runtime_error("no model");
            }
            if (id == u"none")
                co_return KnowledgeDriverRef();
            co_return std::make_shared<RecordingDriver>();
        },
        [&](QString id, KnowledgeDriverRef) -> Task<> {
            disposed.append(id);
            co_return;
        });

    // Two questions together share one build.
    KnowledgeDriverRef first;
    KnowledgeDriverRef second;
    // Both questions are started before the release. Awaiting the first one here would never end,
    // as its build waits for a value that is set further down.
    auto a = KnowledgeDrivers::forBackend(drivers, u"slow"_qs).then([&](KnowledgeDriverRef d) { first = d; });
    auto b = KnowledgeDrivers::forBackend(drivers, u"slow"_qs).then([&](KnowledgeDriverRef d) { second = d; });
    release.set(true);
    awaitDone(std::move(a));
    awaitDone(std::move(b));
    EXPECT_EQ(builds, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // A finished driver is kept: the same pointer comes back and the count stays at 1.
    EXPECT_EQ(awaitTask(KnowledgeDrivers::forBackend(drivers, u"slow"_qs)), first);
    EXPECT_EQ(builds, 1);

    // The exception reaches the one who asked and the failed build is forgotten, so the next
    // question builds again.
    EXPECT_THROW((void)awaitTask(KnowledgeDrivers::forBackend(drivers, u"flaky"_qs)),
                 std::runtime_error);
    EXPECT_NE(awaitTask(KnowledgeDrivers::forBackend(drivers, u"flaky"_qs)), nullptr);
    EXPECT_EQ(awaitTask(KnowledgeDrivers::forBackend(drivers, u"none"_qs)), nullptr);
    EXPECT_EQ(awaitTask(KnowledgeDrivers::forBackend(drivers, u"none"_qs)), nullptr);
    // One build for "slow", two for "flaky" and two for "none", since a null driver is not kept
    // either.
    EXPECT_EQ(builds, 5);

    awaitDone(KnowledgeDrivers::reset(drivers));
    // Reset disposes of the drivers that were kept, so "none" does not appear and "flaky" appears
    // once, for its successful build.
    EXPECT_EQ(disposed, (QStringList{u"slow"_qs, u"flaky"_qs}));
    (void)awaitTask(KnowledgeDrivers::forBackend(drivers, u"slow"_qs));
    // The driver was dropped by the reset and had to be built anew. The release is still set, so
    // this build does not wait.
    EXPECT_EQ(builds, 6);
}

} // namespace
} // namespace quorl
