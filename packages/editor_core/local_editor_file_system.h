#pragma once

// The editor file system over the local disk (Qt files). The work is synchronous inside each
// task: project and state files are small.

#include "editor_core/editor_file_system.h"

namespace quorl {

class LocalEditorFileSystem final : public EditorFileSystem {
public:
    [[nodiscard]] Task<Result<void>> createDirectory(QString path) override;
    [[nodiscard]] Task<bool> exists(QString path) override;
    [[nodiscard]] Task<Result<std::vector<FileEntry>>>
    listDirectory(QString path, FileEntryFilter filter) override;
    [[nodiscard]] Task<Result<QString>> readFile(QString path) override;
    [[nodiscard]] Task<Result<void>> writeFile(QString path, QString text) override;
};

} // namespace quorl
