#pragma once

// Where a revision reader gets a revision: its id, its signed manifest and the stored bytes of
// each manifest path. StoredRevisionSource serves the revision store's current revision (whatever
// is current at the time of each call); BundledRevisionSource the revision that ships with the app,
// from its asset bundle (revision id "bundled", ".manifest.json" and the files below the root).
//
// Used on one engine's thread.

#include "async/task.h"
#include "base/result.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace quorl {

class ContentBundle;
class RevisionStore;

class RevisionSource {
public:
    virtual ~RevisionSource() = default;
    [[nodiscard]] virtual Task<std::optional<QString>> revisionId() = 0;
    [[nodiscard]] virtual Task<std::optional<Value>> manifest() = 0;
    // The bytes stored for a manifest path, nothing when there are none; a path that leaves the
    // revision is an error.
    [[nodiscard]] virtual Task<Result<std::optional<QByteArray>>> blob(QString path) = 0;
};

class StoredRevisionSource final : public RevisionSource {
public:
    explicit StoredRevisionSource(std::shared_ptr<RevisionStore> store)
        : m_store(std::move(store))
    {}
    [[nodiscard]] Task<std::optional<QString>> revisionId() override;
    [[nodiscard]] Task<std::optional<Value>> manifest() override;
    [[nodiscard]] Task<Result<std::optional<QByteArray>>> blob(QString path) override;

private:
    std::shared_ptr<RevisionStore> m_store;
};

class BundledRevisionSource final : public RevisionSource {
public:
    BundledRevisionSource(std::shared_ptr<const ContentBundle> assets, QString root)
        : m_assets(std::move(assets))
        , m_root(std::move(root))
    {}
    [[nodiscard]] Task<std::optional<QString>> revisionId() override;
    [[nodiscard]] Task<std::optional<Value>> manifest() override;
    [[nodiscard]] Task<Result<std::optional<QByteArray>>> blob(QString path) override;

private:
    [[nodiscard]] QString keyOf(const QString& path) const;

    std::shared_ptr<const ContentBundle> m_assets;
    QString m_root;
};

// The asset key of a path below a root: the path alone when the root is empty.
[[nodiscard]] QString assetKeyBelow(const QString& root, const QString& path);

} // namespace quorl
