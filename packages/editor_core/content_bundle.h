#pragma once

// The assets of the running content (the editor's own markup screens, their data files and
// images), by key. The application shell decides where they come from; for now that is a folder.

#include "async/task.h"
#include "base/result.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

namespace quorl {

class ContentBundle {
public:
    virtual ~ContentBundle();

    // Every asset key, in the bundle's manifest order.
    [[nodiscard]] virtual QStringList assetKeys() const = 0;
    // The asset's bytes; a key the bundle does not hold fails with "content.missing".
    [[nodiscard]] virtual Task<Result<QByteArray>> load(QString key) const = 0;
    // The asset as UTF-8 text (strict).
    [[nodiscard]] virtual Task<Result<QString>> loadString(QString key) const = 0;
};

// A bundle over a folder: the keys are the paths of the files below it, relative with "/"
// separators, in name order; the listing is taken once, when the bundle is made. Files are read on
// the engine's file worker.
class FolderContentBundle final : public ContentBundle {
public:
    explicit FolderContentBundle(QString folder);

    [[nodiscard]] QStringList assetKeys() const override { return m_keys; }
    [[nodiscard]] Task<Result<QByteArray>> load(QString key) const override;
    [[nodiscard]] Task<Result<QString>> loadString(QString key) const override;

private:
    QString m_folder;
    QStringList m_keys;
};

// The development content folder (QUORL_SHELL_DIR, or the launch argument "shellContentDir"):
// a developer's working copy of the content, read afresh on every load. Paths that lead out of
// the folder read as absent. Files are read on the engine's file worker; a load takes the folder
// when it is called, so it may outlive this object.
class DevContentFolder {
public:
    explicit DevContentFolder(QString folder);

    // folder + "/quorl/" + fragment + ".quorl" (one leading "/" of the fragment dropped).
    [[nodiscard]] Task<std::optional<QString>> loadView(QString fragment) const;
    // folder + "/" + path
    [[nodiscard]] Task<std::optional<QString>> loadString(QString path) const;
    [[nodiscard]] Task<std::optional<QByteArray>> loadBytes(QString path) const;

    [[nodiscard]] const QString& folder() const { return m_folder; }

private:
    QString m_folder;
};

} // namespace quorl
