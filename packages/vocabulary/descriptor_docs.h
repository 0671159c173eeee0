#pragma once

// DescriptorDocs: the translations of the vocabulary documentation (element and parameter
// descriptions), one table per language, loaded once and kept in the engine's context like every
// "process-wide" state. Only Russian is loaded: from the application's asset bundle, else from the
// source tree's copy during development, else nothing, and every text then stays as written. The
// inspector's data panel and the code editor's hover texts call translate().
//
// Used on the engine's thread: ensureLoaded runs on its event loop, translate reads its table.
// A failure to read the development copy goes to the debug output with the prefix "[doc-l10n]".

#include "async/task.h"
#include "base/result.h"

#include <QString>

#include <functional>

namespace quorl {

class DescriptorDocs {
public:
    // Reads one asset of the application's bundle as text; any error counts as no asset.
    using AssetReader = std::function<Task<Result<QString>>(QString key)>;

    struct Options {
        // The application's asset bundle; without one, only the development copy is tried.
        AssetReader readAsset;
        // The folder the development copy is looked for from; the program's own folder when
        // empty (the process's current folder without an application object).
        QString currentFolder;
    };

    static constexpr QLatin1StringView kRussianAsset{
        "packages/quorl_builder_loader/assets/doc_l10n/ru.json"};
    static constexpr QLatin1StringView kRussianDevelopmentFile{
        "packages/workspace/quorl_builder_loader/assets/doc_l10n/ru.json"};

    // Sets the engine's options. Without it the bundle is the assets installed with the
    // application (packaged_assets.h).
    static void configure(Options options);

    // Loads the Russian table once; later calls do nothing.
    [[nodiscard]] static Task<> ensureLoaded();

    // The translation of the text, with surrounding white space removed, in the language ("ru");
    // the text itself, unchanged, when there is none.
    [[nodiscard]] static QString translate(const QString& text, const QString& language);

    // For tests: forgets the loaded tables and the options.
    static void resetForTests();
};

} // namespace quorl
