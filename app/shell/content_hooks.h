#pragma once

// What the application's content puts into the renderer's host hooks beside the services: the
// bundle of the running interface content, the change channels of a development content folder
// and the marker that a development folder can be chosen. The renderer holds them without looking
// inside; the shell's own views and the editor's settings read them.
//
// AssetQuorlDataLoader reads the renderer's data files from a bundle below a key prefix.
//
// Per engine; engine thread only.

#include "async/notifier.h"
#include "render/content_changes.h"
#include "render/host_interfaces.h"

#include <QString>

#include <memory>

namespace quorl {

class ContentBundle;
class QuorlContentSource;

// The bundle of the running interface content (the application's assets).
class QuorlContentBundle {
public:
    explicit QuorlContentBundle(std::shared_ptr<const ContentBundle> bundle)
        : m_bundle(std::move(bundle))
    {}
    [[nodiscard]] const std::shared_ptr<const ContentBundle>& bundle() const { return m_bundle; }

private:
    std::shared_ptr<const ContentBundle> m_bundle;
};

// Present when a development content folder can be chosen (development builds only).
class QuorlDevContentTarget final {};

// Data files of a bundle: the key of a path is the path itself when the prefix is empty, else
// prefix, "/", path. Any failure reads as nothing.
class AssetQuorlDataLoader final : public QuorlDataLoaderInterface,
                                   public QuorlBytesLoaderInterface {
public:
    AssetQuorlDataLoader(std::shared_ptr<const ContentBundle> bundle, QString prefix)
        : m_bundle(std::move(bundle))
        , m_prefix(std::move(prefix))
    {}

    [[nodiscard]] QString keyOf(const QString& path) const;
    [[nodiscard]] Task<std::optional<QString>> loadString(QString path) override;
    [[nodiscard]] Task<std::optional<QByteArray>> loadBytes(QString path) override;

private:
    std::shared_ptr<const ContentBundle> m_bundle;
    QString m_prefix;
};

// The renderer's data loader over the engine's content source (stored revision, shipped revision,
// assets).
class ContentSourceDataLoader final : public QuorlDataLoaderInterface,
                                      public QuorlBytesLoaderInterface,
                                      public QuorlRemoteBytesLoaderInterface {
public:
    explicit ContentSourceDataLoader(std::shared_ptr<QuorlContentSource> source)
        : m_source(std::move(source))
    {}
    [[nodiscard]] Task<std::optional<QString>> loadString(QString path) override;
    [[nodiscard]] Task<std::optional<QByteArray>> loadBytes(QString path) override;
    // The file from the content service when the local content lacks it.
    [[nodiscard]] Task<std::optional<QByteArray>> fetchRemote(QString path) override;

private:
    std::shared_ptr<QuorlContentSource> m_source;
};

} // namespace quorl
