#pragma once

// The ambient of the editor interface's own project: its theme and strings controllers over the
// theme and string files found
// among the application's assets (or in the development content folder), and the hook that
// applies them again when the development folder's data changes or the content source moved to
// a new revision.
//
// In a window whose renderer already has global theme and strings controllers (those of the
// user's open project), the interface gets a private ambient scope of its own, kept in the
// renderer's runtimeAmbient hook, so the project's theme and the interface's never meet;
// otherwise the interface's controllers become the engine's global ones. Either way they read the
// interface's own files (the development folder's when one is set), never the renderer's data
// loader, which in an editor window reads the user's project.
//
// Set up once per engine, during the start-up gate; engine thread only.

#include "project/named_entries.h"
#include "project/project_manifest.h"
#include "render/theme_controller.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorl {

class ContentBundle;
class QuorlAmbientScope;
class QuorlDataLoaderInterface;
class QuorlStorageInterface;
class QuorlStringsController;

// The key of a data file's name: the name before its last "." and, when that holds "_", only the
// part after the last "_" ("app_pt_BR.json" is "BR"); none when the name has no "." after its
// first character or its extension (in lower case) is not one of `extensions`.
[[nodiscard]] std::optional<QString> contentFileKey(const QString& fileName,
                                                    const QStringList& extensions);

// The direct children of root/folder among `assetKeys` whose extension (compared in lower case)
// is one of `extensions`, by name: the file name before its last "." and, when that holds "_",
// only the part after the last "_" ("app_pt_BR.json" is "BR"). A later key of the same name wins.
[[nodiscard]] NamedEntries<QString> discoverContentFiles(const QStringList& assetKeys,
                                                         const QString& root, const QString& folder,
                                                         const QStringList& extensions);

// The interface's theme layers: the manifest's light and dark files when it names any, else the
// JSON files under "data/theme"; then the brand-kit layering.
[[nodiscard]] QuorlThemeLayers interfaceThemeLayers(const std::optional<ProjectManifest>& manifest,
                                                    const QString& root,
                                                    const QStringList& assetKeys);

class RuntimeAmbient {
public:
    struct Setup {
        std::optional<ProjectManifest> manifest{};
        // The interface project's asset root ("assets/sealed/editor_ui").
        QString root{};
        std::shared_ptr<QuorlStorageInterface> storage{};
        std::shared_ptr<const ContentBundle> assets{};
        // Reads the interface's files (the engine's content source, so that a stored revision's
        // theme and strings apply); the assets below `root` when not given.
        std::shared_ptr<QuorlDataLoaderInterface> contentLoader{};
    };

    // Installs the ambient (see the file comment): a private scope when the renderer's default
    // scope already holds both a theme and a strings controller (an open project's), with the
    // input API besides the two controllers. A second call changes nothing once a private scope
    // exists, nor once the default scope holds a theme controller of its own.
    static void setup(Setup setup);
    // Applies the captured theme layers and string files again (each only when there are any);
    // nothing before setup.
    static void reload();

    // The interface's private scope, or null when its controllers are the global ones.
    [[nodiscard]] static std::shared_ptr<QuorlAmbientScope> scope();
    // The interface's theme controller; null before setup.
    [[nodiscard]] static std::shared_ptr<QuorlThemeController> themeController();
    // The interface's strings controller (selection "system", the manifest's default locale as
    // fallback); null before setup.
    [[nodiscard]] static std::shared_ptr<QuorlStringsController> stringsController();
    // The interface's string files by locale, as discovered.
    [[nodiscard]] static NamedEntries<QString> stringSources();
};

} // namespace quorl
