#pragma once

// The project's data files as the editor window reads them: EditorDataLoader serves the renderer,
// the fonts and the project's strings with paths relative to the open project; scanDataFolder
// finds the project's string and theme files by key ("data/strings/app_en.arb" under "en").
//
// A relative path is read against the project root only, and an absolute one only when it lies
// inside the root (links resolved); without an open project nothing is read. Reads never fail:
// a missing, unreadable or outside file gives none.
//
// Engine thread only.

#include "project/named_entries.h"
#include "render/host_interfaces.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class EditorFileSystem;

class EditorDataLoader final : public QuorlDataLoaderInterface, public QuorlBytesLoaderInterface {
public:
    // `projectRoot`: the open project's folder now, or none.
    EditorDataLoader(std::function<std::optional<QString>()> projectRoot,
                     std::shared_ptr<EditorFileSystem> files)
        : m_projectRoot(std::move(projectRoot))
        , m_files(std::move(files))
    {}

    [[nodiscard]] Task<std::optional<QString>> loadString(QString path) override;
    [[nodiscard]] Task<std::optional<QByteArray>> loadBytes(QString path) override;

private:
    [[nodiscard]] Task<std::optional<QString>> resolve(QString path);

    std::function<std::optional<QString>()> m_projectRoot;
    std::shared_ptr<EditorFileSystem> m_files;
};

// The ".arb" and ".json" files directly in root/folder by key, in name order; a later file of
// the same key replaces the earlier one's path in its place. Paths are project-relative
// ("data/strings/app_en.arb"). No root, or no such folder, gives none.
[[nodiscard]] Task<NamedEntries<QString>> scanDataFolder(std::shared_ptr<EditorFileSystem> files,
                                                         std::optional<QString> root,
                                                         QString folder);

} // namespace quorl
