/*
 * Gathers descriptor documents, parses them and merges the results into one registry.
 * loadAutoDetect returns the cached registry or runs detectOnce, which tries the asset bundle
 * first and then the development folders. Both sources end in loadTogether, which parses all
 * documents as one text, falls back to one parse per document, adds the shared document read alone
 * and merges everything. The cache, the options and the detection under way live in one
 * LoaderState per engine. Options set after a successful detection do not change the cached
 * registry.
 */
#include "vocabulary/builder_registry_loader.h"

#include "async/shared_outcome.h"
#include "base/json.h"
#include "base/value_map.h"
#include "common/app_logger.h"
#include "fs/files.h"
#include "fs/path_guard.h"
#include "vocabulary/builder_registry.h"
#include "vocabulary/packaged_assets.h"

#include "engine/engine_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace quorl {

namespace {

// ---- The engine's loader state (what a single-engine program would keep in statics)

// Until a host configures its own bundle, the assets installed with the application are the bundle.
struct LoaderState {
    BuilderRegistryLoader::Options options{packagedAssetReader(), QString()};
    // Null until a detection succeeds. A failed one leaves it null, so the next call tries again.
    std::shared_ptr<const BuilderRegistry> autoDetected;
    // The auto-detection under way: callers that come while it runs wait for its outcome.
    std::optional<SharedOutcome<Result<std::shared_ptr<const BuilderRegistry>>>> detecting;
};

LoaderState& loaderState()
{
    return EngineContext::require().slot<LoaderState>();
}

BuilderRegistryLoader::Options loaderOptions()
{
    return loaderState().options;
}

std::shared_ptr<const BuilderRegistry> cachedRegistry()
{
    return loaderState().autoDetected;
}

std::shared_ptr<const BuilderRegistry> keepRegistry(std::shared_ptr<const BuilderRegistry> registry)
{
    loaderState().autoDetected = std::move(registry);
    return loaderState().autoDetected;
}

void logDebug(const QString& message)
{
    LogFacade(QStringLiteral("builders")).debug(message);
}

const QLatin1StringView kSharedDocumentName("parsers");
const QLatin1StringView kCombinedSourcePath("builders");
const QLatin1StringView kSingleSourcePath("builder");

// ---- Parsing

Task<Result<std::optional<QString>>> answerImport(std::optional<QString> text)
{
    // The text is a by-value parameter and so lives in the coroutine's own frame, independent of
    // the lambda that started it.
    co_return text;
}

// Every import of a descriptor document reads the shared document.
BuilderRegistry::AsyncImportLoader sharedDocumentLoader(const std::optional<QString>& parsers)
{
    // The requested path is ignored. The text is captured by copy, because the parse that holds
    // the loader may go on after the caller's reference has ended.
    return [parsers](QString) { return answerImport(parsers); };
}

// The documents as one source: the shared document imported once at the top, each document's
// own import lines dropped.
QString combinedText(const DescriptorSources& documents)
{
    QString text = QStringLiteral("import parsers\n");
    for (const auto& [name, document] : documents) {
        QStringList lines = document.split(u'\n');
        // The filter looks at each line of the document, not just the top, and matches only at the
        // line's start, so an indented line stays. A document of the lines "import parsers", "A"
        // and "B" adds only "A" and "B".
        lines.removeIf([](const QString& line) { return line.startsWith(u"import "); });
        text += lines.join(u'\n');
        // A document may end without a newline; this keeps its last line apart from the first line
        // of the next one.
        text += QStringLiteral("\n\n");
    }
    return text;
}

// ---- Folders

bool isSharedDocumentPath(QString path)
{
    // The path is a private copy and can be changed in place. The slash in the suffix makes the
    // whole file name count: a/parsers.quorl matches, a/my_parsers.quorl does not.
    path.replace(u'\\', u'/');
    return path.endsWith(u"/parsers.quorl");
}

// The ".quorl" files below the folder in path order. Links to folders are not entered, and a
// file that resolves outside the folder (through a link) is left out.
QStringList descriptorFilesIn(const QString& folder)
{
    const QString root = QFileInfo(folder).absoluteFilePath();
    QStringList files;
    QDirIterator entries(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (!path.endsWith(u".quorl"))
            continue;
        if (!resolveInside(root, path))
            continue;
        files.append(path);
    }
    // The iterator promises no order. Sorting makes loads repeatable, which matters because the
    // order decides which builder of a repeated name wins and which shared document is the first.
    files.sort();
    return files;
}

} // namespace

// ---- Options

const QStringList& BuilderRegistryLoader::developmentFolders()
{
    static const QStringList folders{
        QStringLiteral("packages/workspace/quorl_toolkit_render/lib/generated/builders"),
        QStringLiteral("packages/workspace/quorl_app_builders/lib/generated/builders"),
    };
    return folders;
}

void BuilderRegistryLoader::configure(Options options)
{
    loaderState().options = std::move(options);
}

void BuilderRegistryLoader::resetForTests()
{
    // Replaces the whole state, a detection under way included; calls already waiting hold their
    // own copy of its outcome.
    loaderState() = LoaderState();
}

// ---- Loading

QString BuilderRegistryLoader::developmentBase()
{
    // The reference binds to a member of the returned temporary, which keeps that Options object
    // alive until the function ends.
    const QString& configured = loaderOptions().currentFolder;
    if (!configured.isEmpty())
        return configured;
    // The source tree lies around the program, wherever it was started from.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                        : QDir::currentPath();
}

Task<Result<std::shared_ptr<const BuilderRegistry>>> BuilderRegistryLoader::loadAutoDetect()
{
    if (std::shared_ptr<const BuilderRegistry> cached = cachedRegistry())
        co_return cached;
    if (loaderState().detecting) {
        // Copied out of the state, because the optional is reset when the detection ends, while
        // this call may still be suspended.
        const SharedOutcome<Result<std::shared_ptr<const BuilderRegistry>>> pending =
            *loaderState().detecting;
        auto waiting = pending.wait();
        co_return co_await std::move(waiting);
    }
    SharedOutcome<Result<std::shared_ptr<const BuilderRegistry>>> outcome;
    // Stored before detectOnce starts, so a call that arrives while it is suspended finds the
    // detection and waits.
    loaderState().detecting = outcome;
    auto detecting = detectOnce();
    Result<std::shared_ptr<const BuilderRegistry>> detected = co_await std::move(detecting);
    // Cleared before the outcome is published: a waiter that resumes and calls loadAutoDetect
    // again then finds the cache, or starts a new detection after a failure, instead of meeting a
    // finished one.
    loaderState().detecting.reset();
    outcome.set(detected);
    co_return detected;
}

Task<Result<std::shared_ptr<const BuilderRegistry>>> BuilderRegistryLoader::detectOnce()
{
    auto loadingAssets = tryLoadFromAssets();
    Result<std::shared_ptr<const BuilderRegistry>> fromAssets = co_await std::move(loadingAssets);
    // Three results are told apart: an error ends the detection, null means the bundle does not
    // hold the assets and leads on to the folders, and a registry, even one without builders, is
    // kept and ends the search.
    if (!fromAssets)
        co_return fromAssets;
    if (*fromAssets)
        co_return keepRegistry(*fromAssets);

    const QDir base(developmentBase());
    QStringList folders;
    for (const QString& folder : developmentFolders()) {
        // Each folder is decided by itself. With the base /w/app, packages/x is taken as
        // /w/app/packages/x if that is a directory, else as /w/packages/x, once cleanPath has
        // removed the ".." step.
        const QString here = base.filePath(folder);
        const QString above = base.filePath(QStringLiteral("../") + folder);
        if (QFileInfo(here).isDir())
            folders.append(here);
        else if (QFileInfo(above).isDir())
            folders.append(QDir::cleanPath(above));
    }
    // The empty registry is cached too, so later calls do not search the folders again.
    if (folders.isEmpty())
        co_return keepRegistry(std::make_shared<const BuilderRegistry>());

    auto loadingFolders = loadFromDirectories(std::move(folders));
    Result<std::shared_ptr<const BuilderRegistry>> fromFolders = co_await std::move(loadingFolders);
    if (!fromFolders)
        co_return fromFolders;
    co_return keepRegistry(*fromFolders);
}

Task<Result<std::shared_ptr<const BuilderRegistry>>>
BuilderRegistryLoader::loadFromDirectory(QString folder)
{
    QStringList folders;
    folders.append(std::move(folder));
    auto loading = loadFromDirectories(std::move(folders));
    co_return co_await std::move(loading);
}

Task<Result<std::shared_ptr<const BuilderRegistry>>>
BuilderRegistryLoader::loadFromDirectories(QStringList folders)
{
    QStringList files;
    for (const QString& folder : folders) {
        if (!QFileInfo(folder).isDir())
            continue;
        // Paths are sorted within a folder, not across folders, so when two folders describe the
        // same builder, the later folder's one wins.
        files += descriptorFilesIn(folder);
    }
    if (files.isEmpty())
        co_return std::make_shared<const BuilderRegistry>();

    std::optional<QString> parsers;
    DescriptorSources documents;
    for (const QString& path : files) {
        // One unreadable file fails the whole load, unlike a document that does not parse, which
        // loadTogether leaves out.
        Result<QString> text = readTextFile(path);
        if (!text)
            co_return tl::unexpected<Error>(text.error());
        if (isSharedDocumentPath(path)) {
            // The first shared document found is the one; later copies are ignored.
            if (!parsers)
                parsers = std::move(*text);
            continue;
        }
        documents.emplace_back(path, std::move(*text));
    }
    auto loading = loadTogether(std::move(documents), std::move(parsers));
    co_return co_await std::move(loading);
}

Task<std::shared_ptr<const BuilderRegistry>>
BuilderRegistryLoader::loadFromSources(DescriptorSources sources)
{
    std::optional<QString> parsers;
    DescriptorSources documents;
    for (auto& [name, text] : sources) {
        if (name == kSharedDocumentName) {
            if (!parsers)
                parsers = std::move(text);
            continue;
        }
        documents.emplace_back(std::move(name), std::move(text));
    }
    auto loading = loadTogether(std::move(documents), std::move(parsers));
    co_return co_await std::move(loading);
}

// ---- Steps

Task<Result<std::shared_ptr<const BuilderRegistry>>> BuilderRegistryLoader::tryLoadFromAssets()
{
    const AssetReader readAsset = loaderOptions().readAsset;
    if (!readAsset)
        co_return std::shared_ptr<const BuilderRegistry>();

    auto readingManifest = readAsset(QString(kManifestAsset));
    Result<QString> manifestText = co_await std::move(readingManifest);
    if (!manifestText) {
        // Null sends detectOnce on to the folders, so it is returned for a missing asset alone;
        // other read errors are passed on.
        if (manifestText.error().kind == builder_loader_errors::kMissingAsset)
            co_return std::shared_ptr<const BuilderRegistry>();
        co_return tl::unexpected<Error>(manifestText.error());
    }
    Result<Value> manifest = decodeJson(*manifestText);
    if (!manifest) {
        co_return fail(QString(builder_loader_errors::kManifest),
                       QString(kManifestAsset) + QStringLiteral(": ") + manifest.error().message);
    }
    const Value files = manifest->isMap() ? manifest->toMap()->value(Value(u"files"_qs)) : Value();
    if (!files.isList()) {
        co_return fail(QString(builder_loader_errors::kManifest),
                       QString(kManifestAsset) +
                           QStringLiteral(": expected a JSON object with a \"files\" list"));
    }
    QStringList names;
    for (const Value& file : *files.toList()) {
        if (!file.isString()) {
            co_return fail(QString(builder_loader_errors::kManifest),
                           QString(kManifestAsset) +
                               QStringLiteral(": every entry of \"files\" must be a text"));
        }
        names.append(file.toString());
    }

    // Started together, awaited in manifest order.
    std::vector<Task<Result<QString>>> reads;
    reads.reserve(std::size_t(names.size()));
    for (const QString& name : names) {
        reads.push_back(readAsset(QString(kAssetFolder) + u'/' + name + QStringLiteral(".quorl")));
    }
    DescriptorSources sources;
    std::optional<Error> failure;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        // Reads are awaited even after a failure, so none that was started is dropped. The first
        // failure in manifest order decides the result, whichever read finished first.
        Result<QString> text = co_await std::move(reads[i]);
        if (failure)
            continue;
        if (!text)
            failure = text.error();
        else
            sources.emplace_back(names[qsizetype(i)], std::move(*text));
    }
    if (failure) {
        // One missing document makes the whole bundle count as absent: with a, b and c listed and
        // b missing, a and c are not used either.
        if (failure->kind == builder_loader_errors::kMissingAsset)
            co_return std::shared_ptr<const BuilderRegistry>();
        co_return tl::unexpected<Error>(*failure);
    }

    auto loading = loadFromSources(std::move(sources));
    std::shared_ptr<const BuilderRegistry> registry = co_await std::move(loading);
    // A registry comes back even when no document could be parsed, so that case shows only as a
    // lack of builders. It is logged, and the registry is still returned.
    if (registry->isEmpty() && !names.isEmpty()) {
        logDebug(
            QString::number(names.size()) +
            QStringLiteral(" descriptor assets loaded but NO builders parsed — "
                           "assets/builders/ is stale or malformed. Run `make builders-pack`."));
    }
    co_return registry;
}

Task<std::shared_ptr<const BuilderRegistry>>
BuilderRegistryLoader::loadTogether(DescriptorSources documents, std::optional<QString> parsers)
{
    std::vector<std::shared_ptr<const BuilderRegistry>> registries;
    auto readingTogether = BuilderRegistry::fromQuorlAsync(
        combinedText(documents), sharedDocumentLoader(parsers), QString(kCombinedSourcePath));
    Result<std::shared_ptr<BuilderRegistry>> combined = co_await std::move(readingTogether);
    if (combined) {
        registries.push_back(std::move(*combined));
    } else {
        logDebug(QStringLiteral("reading the descriptor documents together failed (") +
                 combined.error().message + QStringLiteral("); reading each one on its own"));
        // Started together, kept in document order.
        std::vector<Task<Result<std::shared_ptr<BuilderRegistry>>>> reads;
        reads.reserve(std::size_t(documents.size()));
        // Each read gets its own copy of the text and its own loader, so a malformed document
        // fails alone. Read i belongs to document i, which the log line below relies on.
        for (const auto& [name, document] : documents) {
            reads.push_back(BuilderRegistry::fromQuorlAsync(document, sharedDocumentLoader(parsers),
                                                            QString(kSingleSourcePath)));
        }
        for (std::size_t i = 0; i < reads.size(); ++i) {
            Result<std::shared_ptr<BuilderRegistry>> single = co_await std::move(reads[i]);
            if (single) {
                registries.push_back(std::move(*single));
            } else {
                logDebug(documents[i].first + QStringLiteral(" left out: ") +
                         single.error().message);
                registries.push_back(std::make_shared<const BuilderRegistry>());
            }
        }
    }
    // fromQuorlAsync skips definitions that come in through imports, so the shared document's
    // value types have to be added from a separate read. Being last, it cannot displace a
    // document's value type, but its builders and resolver keys replace those of the same name.
    registries.push_back(parsersMetaRegistry(parsers));
    co_return merge(registries);
}

std::shared_ptr<const BuilderRegistry>
BuilderRegistryLoader::parsersMetaRegistry(const std::optional<QString>& parsers)
{
    if (!parsers)
        return std::make_shared<const BuilderRegistry>();
    // Here the shared document is itself the root, so fromQuorl reads its top-level elements as
    // its own.
    Result<std::shared_ptr<BuilderRegistry>> registry = BuilderRegistry::fromQuorl(*parsers);
    if (!registry) {
        logDebug(QStringLiteral("the shared document parsers.quorl left out: ") +
                 registry.error().message);
        return std::make_shared<const BuilderRegistry>();
    }
    return std::move(*registry);
}

std::shared_ptr<const BuilderRegistry>
BuilderRegistryLoader::merge(const std::vector<std::shared_ptr<const BuilderRegistry>>& registries)
{
    auto merged = std::make_shared<BuilderRegistry>();
    for (const std::shared_ptr<const BuilderRegistry>& registry : registries) {
        if (!registry)
            continue;
        // allBuilders returns a new vector, so moving the pointers out of it leaves the source
        // registry intact. The metadata is shared, not copied.
        for (std::shared_ptr<const BuilderMetadata>& builder : registry->allBuilders())
            merged->registerBuilder(std::move(builder));
        // The check makes the first definition win, since registerValueType alone would replace
        // it. If two registries both define builder B and value type T, the result has B from the
        // second and T from the first.
        for (const QString& name : registry->valueTypeNames()) {
            if (!merged->getValueType(name))
                merged->registerValueType(registry->valueTypeRef(name));
        }
        for (const auto& [name, keys] : registry->allResolverKeys())
            merged->registerResolverKeys(name, keys);
    }
    return merged;
}

} // namespace quorl
