#pragma once

// A content provider that lists the project's sources from the disk while the editor it wraps
// lists none (a window without a file tree, such as `quorl edit`), and otherwise answers as that
// editor does: its unsaved texts, its writes. So a project sweep sees every source, and a fix
// still lands in an open buffer as an undo step.
//
// Engine thread.

#include "plugin_manager/quorl_content_provider.h"

#include <functional>
#include <memory>

namespace quorl {

class DiskListedContentProvider final : public QuorlContentProvider {
public:
    // `editor` may be absent (then only the disk is listed and read); `root` is asked each time.
    DiskListedContentProvider(std::function<std::shared_ptr<QuorlContentProvider>()> editor,
                              std::function<QString()> root);

    [[nodiscard]] std::optional<QString> workspaceRoot() const override;
    [[nodiscard]] QStringList projectFiles() const override;
    [[nodiscard]] QStringList openFiles() const override;
    [[nodiscard]] std::optional<ActiveFile> activeFile() const override;
    [[nodiscard]] std::optional<QString> getFileContent(const QString& path) const override;
    [[nodiscard]] Task<Result<bool>> writeFileContent(QString path, QString text) override;

private:
    std::function<std::shared_ptr<QuorlContentProvider>()> m_editor;
    std::function<QString()> m_root;
};

} // namespace quorl
