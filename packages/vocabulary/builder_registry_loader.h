#pragma once

// BuilderRegistryLoader: finds the element descriptor documents and reads them into one
// BuilderRegistry. The documents come from the application's asset bundle, from the development
// folders of the source tree, or from any folder (a project's own "analyzer" folder). They are
// parsed together, with the shared document "parsers.quorl" as the one import, and the results
// are merged:
//
//   builders        a later registry's builder replaces an earlier one of the same name
//   value types     the first registry that defines a name keeps it
//   resolver keys   a later list replaces an earlier one
//
// A document that cannot be read (a parse failure, a format error) contributes nothing, and the
// others still load. Messages for developers go to the debug output with the prefix "[builders]".
//
// The auto-detected registry is loaded once and then shared; like every "process-wide" state, it
// and the options live in the engine's context, one per engine. The other entries read afresh on
// every call. Everything runs on the calling engine's event loop; the documents of one load are
// read and parsed concurrently.

#include "async/task.h"
#include "base/result.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class BuilderRegistry;

namespace builder_loader_errors {
// The asset bundle has no such asset (what the bundle's reader reports).
inline constexpr QLatin1StringView kMissingAsset{"content.missing"};
// The descriptor manifest is not a JSON object with a "files" list of texts.
inline constexpr QLatin1StringView kManifest{"builders.manifest"};
} // namespace builder_loader_errors

// Descriptor documents by name, in order. The entry named "parsers" is the shared document.
using DescriptorSources = std::vector<std::pair<QString, QString>>;

class BuilderRegistryLoader {
public:
    // Reads one asset of the application's bundle as text; an error of kind "content.missing"
    // means the bundle does not hold it.
    using AssetReader = std::function<Task<Result<QString>>(QString key)>;

    struct Options {
        // The application's asset bundle; without one, auto-detection goes to the folders.
        AssetReader readAsset;
        // The folder the development folders are looked for from; the program's own folder when
        // empty (the process's current folder without an application object).
        QString currentFolder;
    };

    // Where the asset bundle keeps the descriptor manifest and documents.
    static constexpr QLatin1StringView kManifestAsset{
        "packages/quorl_builder_loader/assets/builders/manifest.json"};
    static constexpr QLatin1StringView kAssetFolder{
        "packages/quorl_builder_loader/assets/builders"};
    // The development folders, relative to the current folder (each also tried under "../").
    static const QStringList& developmentFolders();

    // Sets the engine's options, before the first loadAutoDetect. Without it the bundle is the
    // assets installed with the application (packaged_assets.h), and the development folders are
    // looked for from the program's own folder.
    static void configure(Options options);

    // ---- Loading

    // The engine's registry: from the asset bundle, else from the development folders, else
    // empty. Loaded on the first call and shared afterwards; calls made while the first one
    // loads wait for its outcome instead of loading again. Fails when the bundle reports
    // anything but a missing asset, or when a descriptor file cannot be read.
    [[nodiscard]] static Task<Result<std::shared_ptr<const BuilderRegistry>>> loadAutoDetect();

    // loadFromDirectories with one folder (a project's own descriptors).
    [[nodiscard]] static Task<Result<std::shared_ptr<const BuilderRegistry>>>
    loadFromDirectory(QString folder);
    // Every ".quorl" file below the folders, in folder order and, within a folder, in path
    // order. Links are not followed, and files that lead outside their folder are skipped. The
    // first "parsers.quorl" found is the shared document; later ones are ignored. Missing folders
    // are skipped; no file at all gives an empty registry. Fails when a file cannot be read.
    [[nodiscard]] static Task<Result<std::shared_ptr<const BuilderRegistry>>>
    loadFromDirectories(QStringList folders);
    // The entry "parsers" is the shared document, all others are descriptor documents.
    [[nodiscard]] static Task<std::shared_ptr<const BuilderRegistry>>
    loadFromSources(DescriptorSources sources);

    // ---- The steps, for the entries above and for tests

    // The registry of the bundle's descriptor assets; null when the bundle does not hold them
    // (or there is no bundle).
    [[nodiscard]] static Task<Result<std::shared_ptr<const BuilderRegistry>>> tryLoadFromAssets();
    // One combined parse of the documents with the shared document as import; when that fails,
    // each document on its own. Then the shared document alone, and the merge of it all. The
    // documents' names only label the debug output.
    [[nodiscard]] static Task<std::shared_ptr<const BuilderRegistry>>
    loadTogether(DescriptorSources documents, std::optional<QString> parsers);
    // The shared document read alone; empty when there is none or it cannot be read.
    [[nodiscard]] static std::shared_ptr<const BuilderRegistry>
    parsersMetaRegistry(const std::optional<QString>& parsers);
    // A fresh registry with the registries' builders, value types and resolver keys, merged in
    // list order by the rules above.
    [[nodiscard]] static std::shared_ptr<const BuilderRegistry>
    merge(const std::vector<std::shared_ptr<const BuilderRegistry>>& registries);

    // The folder the development folders are looked for from (Options::currentFolder).
    [[nodiscard]] static QString developmentBase();

    // For tests: forgets the cached registry and the options.
    static void resetForTests();

private:
    [[nodiscard]] static Task<Result<std::shared_ptr<const BuilderRegistry>>> detectOnce();
};

} // namespace quorl
