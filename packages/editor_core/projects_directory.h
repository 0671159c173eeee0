#pragma once

// The folder new projects go to: the "projectsBaseDir" preference when it is not empty, else the
// default folder the editor gives ("QuorlProjects" in the documents folder). Ensuring it creates
// it; when that is refused for lack of access (EACCES, EPERM, EROFS) the folder is marked
// unavailable until the person chooses another, and listeners hear of it once. Other failures (a
// preference naming a file, a folder that vanished under it) give none without the mark.
//
// Owned by the window's editor plug-in; engine thread only (ensure() makes the folder on the
// calling thread: one small blocking call). Listeners hear every change of the folder or the flag.

#include "async/notifier.h"
#include "async/task.h"

#include <QString>

#include <functional>
#include <optional>
#include <system_error>

namespace quorl {

class ProjectsDirectory : public ChangeNotifier {
public:
    struct Options {
        // Creates the folder and its parents; the error of the first step that failed.
        std::function<std::error_code(const QString& folder)> createDirectory = createFolderTree;
        // The folder when the preference is empty.
        std::function<QString()> defaultBaseFolder{};
        // Lets the person pick a folder; none when cancelled.
        std::function<Task<std::optional<QString>>()> pickDirectory{};
        // The preference; none without a key-value storage.
        std::function<std::optional<QString>()> preference{};
        std::function<void(const QString& folder)> storePreference{};
    };
    explicit ProjectsDirectory(Options options);

    // The preference when it is not blank, else the default folder.
    [[nodiscard]] QString base() const;
    [[nodiscard]] QString folder() const { return base(); }
    // Creates the base folder and gives it; none when it cannot be had.
    [[nodiscard]] std::optional<QString> ensure();
    // Set when access to the folder was refused; choosing a folder clears it.
    [[nodiscard]] bool unavailable() const { return m_unavailable; }
    // Opens the folder picker; a chosen non-blank folder becomes the preference, clears the flag
    // and notifies. A cancelled pick changes nothing.
    [[nodiscard]] Task<> choose();

    // The default of Options::createDirectory.
    [[nodiscard]] static std::error_code createFolderTree(const QString& folder);

private:
    Options m_options;
    bool m_unavailable = false;
};

} // namespace quorl
