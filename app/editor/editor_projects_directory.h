#pragma once

// The projects folder of one window over the "projectsBaseDir" preference (the default folder
// when it is empty): choosing a folder stores the preference, and whether the folder can be used
// is mirrored into the window's StorageAccess.
//
// Owned by the window's studio services for the window's life; engine thread only.

#include "ai_ui/projects/projects_directory.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class StorageAccess;

class EditorProjectsDirectory final : public ProjectsDirectory {
public:
    struct Options {
        // The preference; none without a key-value storage.
        std::function<std::optional<QString>()> preference{};
        std::function<void(const QString& folder)> storePreference{};
        // Lets the person pick a folder; none when cancelled.
        std::function<Task<std::optional<QString>>()> pickFolder{};
        std::shared_ptr<StorageAccess> storageAccess{};
    };
    explicit EditorProjectsDirectory(Options options);

    QString folder() const override;
    bool unavailable() const override { return m_unavailable; }
    Task<> choose() override;

    // Marks the folder unusable (access denied, cannot be created).
    void markUnavailable();

private:
    void changed();

    Options m_options;
    bool m_unavailable = false;
};

} // namespace quorl
