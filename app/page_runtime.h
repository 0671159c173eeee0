#pragma once

// The data a page shown by "quorl render" or "quorl view" works with: key-value storage (the
// Storage element and the `storage` API), the record store (the Records element and `records`)
// and the project's translated texts (`strings`, from "data/strings" of the page's project).
//
// The project's fonts ("data/fonts/fonts.json") are registered too, and the records read the
// project's record schema and fixtures ("data/records").
//
// "quorl view" keeps storage and records in the user's folder, one folder per project
// (~/.quorl/view_data/<project key>), so a page finds what it stored when it is shown again;
// "quorl render" keeps them in memory, so rendering never changes what a later view shows.
//
// Install before the page is parsed: the renderer's register reads the hosts when it is made.
// Engine thread only; the runtime must end before the engine.

#include <QString>

#include <memory>
#include <optional>

namespace quorl {

class PreferencesFileStorage;
class QuorlRootElement;
class QuorlStringsController;

class PageRuntime {
public:
    struct Options {
        // Storage and records survive the process (in the user's folder).
        bool persistent = false;
        // The platform language the page sees ("ru-RU"); the desktop's when absent.
        std::optional<QString> locale;
    };

    // Installs the hosts and the strings controller for `page`'s project. A data folder that
    // cannot be made is reported on standard error and the page runs with data in memory.
    [[nodiscard]] static std::unique_ptr<PageRuntime> install(const QString& page,
                                                              const Options& options);
    // Writes what is still pending (waiting a while for record writes under way) and leaves the
    // engine's scope.
    ~PageRuntime();

    PageRuntime(const PageRuntime&) = delete;
    PageRuntime& operator=(const PageRuntime&) = delete;

    // Serves the event loop until the texts of the page's locale are read, the project's fonts
    // registered and its record schema read, for at most the timeout (a snapshot is taken once
    // and a window's first frame loads the collections: neither must miss them).
    // Call it once the page is parsed: the records read the project's schema and fixtures then.
    void waitForProjectData(int timeoutMilliseconds);

    // Serves the event loop until the collections `root` reads are loaded (a first load imports
    // the collection's fixture from its file), for at most the timeout: a snapshot must not show
    // them loading. After waitForProjectData.
    void loadCollections(const QuorlRootElement& root, int timeoutMilliseconds) const;

    // Where storage and records of `projectRoot` are kept by "quorl view".
    [[nodiscard]] static QString dataFolderFor(const QString& projectRoot);

private:
    PageRuntime() = default;
    // The record schema and fixtures ("data/records") for the controller the page's register made.
    void attachRecords();

    std::shared_ptr<PreferencesFileStorage> m_storage;
    std::shared_ptr<QuorlStringsController> m_strings;
    std::shared_ptr<bool> m_fontsRegistered = std::make_shared<bool>(false);
    bool m_recordsAttaching = false;
    std::shared_ptr<bool> m_recordsAttached = std::make_shared<bool>(false);
    // Record writes under way; the end waits this long for them.
    std::shared_ptr<int> m_pendingWrites = std::make_shared<int>(0);
    static constexpr int kWriteWaitMilliseconds = 5'000;
};

} // namespace quorl
