#pragma once

// The one reader of the editor interface's content per engine. Every read is answered from the
// newest trustworthy place: the stored revision the updater installed, then the revision shipped
// with the app, then the plain application assets below the asset root. The application content
// source fills the readers and the download transport; without readers everything comes from the
// assets.
//
// Reads never fail: a missing file is nothing. A reader whose file does not restore (a damaged
// blob) is logged and passed over, so the next source answers.
//
// Used on one engine's thread; the engine's AppContentSource owns it.

#include "async/task.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class ContentBundle;
class ContentTransport;
class RevisionContentReader;

class QuorlContentSource {
public:
    QuorlContentSource(QString assetRoot, std::shared_ptr<const ContentBundle> assets);

    [[nodiscard]] const QString& assetRoot() const { return m_assetRoot; }

    void setStoredReader(std::shared_ptr<RevisionContentReader> reader)
    {
        m_stored = std::move(reader);
    }
    void setShippedReader(std::shared_ptr<RevisionContentReader> reader)
    {
        m_shipped = std::move(reader);
    }
    void setTransport(std::shared_ptr<ContentTransport> transport)
    {
        m_transport = std::move(transport);
    }
    void setBlobLookup(std::function<std::optional<QString>(const QString&)> lookup)
    {
        m_blobLookup = std::move(lookup);
    }
    [[nodiscard]] const std::shared_ptr<RevisionContentReader>& storedReader() const
    {
        return m_stored;
    }
    [[nodiscard]] const std::shared_ptr<RevisionContentReader>& shippedReader() const
    {
        return m_shipped;
    }

    [[nodiscard]] Task<std::optional<QString>> loadString(QString path);
    [[nodiscard]] Task<std::optional<QByteArray>> loadBytes(QString path);
    // loadString of viewPath(view).
    [[nodiscard]] Task<std::optional<QString>> loadView(QString view);
    // "/main" and "main" are both "quorl/main.quorl".
    [[nodiscard]] static QString viewPath(const QString& view);

    // Only images that travel as plain blobs, named by the open revision, with a transport set.
    [[nodiscard]] bool canFetchRemotely(const QString& path) const;
    [[nodiscard]] Task<std::optional<QByteArray>> fetchRemote(QString path);

private:
    [[nodiscard]] Task<std::optional<QByteArray>> fromReaders(QString path);

    QString m_assetRoot;
    std::shared_ptr<const ContentBundle> m_assets;
    std::shared_ptr<RevisionContentReader> m_stored;
    std::shared_ptr<RevisionContentReader> m_shipped;
    std::shared_ptr<ContentTransport> m_transport;
    std::function<std::optional<QString>(const QString&)> m_blobLookup;
};

} // namespace quorl
