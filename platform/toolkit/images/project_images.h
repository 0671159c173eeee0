#pragma once

// Project images: raster files of the open project, loaded through the project's bytes loader
// and stamped with a cache generation, so that a provider made after the file changed compares
// unequal to the old one and loads again.
//
// A scoped key is the path, or the runtime scope id, a NUL character and the path. Each scoped
// key has its own generation, raised by evictPath; a global generation is raised by evictAll.
// A provider's generation is the sum at its creation. Every eviction raises `revision`, which
// views showing project images listen to so they rebuild with providers of the new generation.
// A missing file is reported to the missing-file hook once per scoped key until it is evicted.
//
// One per engine (current()); used on the engine thread only.

#include "toolkit/images/image_provider.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tk {

class ProjectImage final : public ImageProvider {
public:
    ProjectImage(QString path, QString scopeId, int generation, ImageProviderOptions options);
    const QString& path() const { return m_path; }
    // Empty for the project's own runtime.
    const QString& scopeId() const { return m_scopeId; }
    int generation() const { return m_generation; }

    const char* typeName() const override { return "ProjectImage"; }
    // `ProjectImage("img/a.png", scope: , scale: 1)`
    QString describe() const override;
    quorl::Task<quorl::Result<QByteArray>> loadBytes(ImageServices services) const override;

protected:
    bool sameSource(const ImageProvider& other) const override;
    std::size_t sourceHash() const override;

private:
    QString m_path;
    QString m_scopeId;
    int m_generation = 0;
};

class ProjectImages {
public:
    static ProjectImages& current();

    [[nodiscard]] static QString scopedKey(const QString& path, const QString& scopeId);
    // A decode side for a layout length: finite and above zero, rounded up; else none.
    [[nodiscard]] static std::optional<int> decodeTarget(std::optional<double> length);

    // A provider for the path at the current generation; the cache entry it makes is dropped by
    // the next eviction of the path.
    [[nodiscard]] ImageProviderPtr provider(const QString& path, ImageProviderOptions options = {},
                                            const QString& scopeId = {});
    [[nodiscard]] int generationOf(const QString& path, const QString& scopeId = {}) const;

    // The project file at `path` changed: its images load again.
    void evictPath(const QString& path);
    // Everything may have changed.
    void evictAll();

    int revision() const { return m_revision; }
    std::uint64_t addRevisionListener(std::function<void()> listener);
    void removeRevisionListener(std::uint64_t id);

    // Told the path of a missing file (once per scoped key until evicted).
    void setMissingFileHook(std::function<void(const QString& path)> hook)
    {
        m_missingHook = std::move(hook);
    }
    void reportMissing(const QString& path, const QString& scopeId);
    // Words the error a missing file fails with (projectFileMissingMessage by default).
    void setMissingMessage(std::function<QString(const QString& path)> message)
    {
        m_missingMessage = std::move(message);
    }
    [[nodiscard]] QString missingMessage(const QString& path) const;

private:
    void raiseRevision();

    QHash<QString, int> m_generations;
    int m_globalGeneration = 0;
    QHash<QString, std::vector<ImageProviderPtr>> m_issued;
    QSet<QString> m_reported;
    int m_revision = 0;
    std::map<std::uint64_t, std::function<void()>> m_revisionListeners;
    std::uint64_t m_nextListener = 1;
    std::function<void(const QString&)> m_missingHook;
    std::function<QString(const QString&)> m_missingMessage;
};

// The text of the error a missing project image fails with.
[[nodiscard]] QString projectFileMissingMessage(const QString& path);

} // namespace tk
