#pragma once

// Image providers: where an image's bytes come from, and the key the image cache knows it by.
//
// A provider is an immutable value shared as ImageProviderPtr. Two providers are equal when they
// are of the same kind, name the same source and ask for the same scale, decode size and SVG
// colour; equal providers share one cache entry, so the image is loaded and decoded once.
//
//   MemoryImage   bytes in memory; equal only when they share one byte buffer
//   FileImage     a file by path (the caller has checked the path is one it may read)
//   NetworkImage  an address with request headers, fetched through ImageHttpClient
//   AssetImage    a named asset of the application's AssetBundle
//   ProjectImage  a project file through the project loader, stamped with its generation
//                 (project_images.h)
//
// loadBytes runs on the engine thread; the services come from the engine's ImageCache.

#include "async/task.h"
#include "base/result.h"
#include "toolkit/images/image_codec.h"

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QThreadPool;

namespace tk {

using HttpHeaders = QList<std::pair<QString, QString>>;

// Fetches a network image's bytes (GET). Implemented over the application's HTTP stack; tests
// install a fake.
class ImageHttpClient {
public:
    virtual ~ImageHttpClient();
    [[nodiscard]] virtual quorl::Task<quorl::Result<QByteArray>> get(QString url,
                                                                     HttpHeaders headers) = 0;
};

// The application's bundled assets by name.
class ImageAssetBundle {
public:
    virtual ~ImageAssetBundle();
    [[nodiscard]] virtual quorl::Task<quorl::Result<QByteArray>> load(QString name) = 0;
};

class ProjectImages;

// What providers load through; one set per engine, held by the ImageCache. Absent services make
// the providers that need them fail with a clear error.
struct ImageServices {
    std::shared_ptr<ImageHttpClient> http{};
    std::shared_ptr<ImageAssetBundle> assets{};
    // Reads a project file's bytes (ProjectImage); a null or empty result means it is missing.
    std::function<quorl::Task<std::optional<QByteArray>>(QString path, QString scopeId)>
        projectBytes{};
    // Decodes run on this pool when set, else on the engine thread (tests).
    QThreadPool* decodePool = nullptr;
    DecodeLimits limits{};
};

struct ImageProviderOptions {
    // Pixels of the image per logical pixel.
    double scale = 1.0;
    // The size to decode to (cacheWidth, cacheHeight).
    TargetSize target{};
    // What `currentColor` means when the bytes are an SVG.
    std::optional<QRgb> svgCurrentColor{};

    friend bool operator==(const ImageProviderOptions&, const ImageProviderOptions&) = default;
};

class ImageProvider {
public:
    explicit ImageProvider(ImageProviderOptions options)
        : m_options(std::move(options))
    {}
    virtual ~ImageProvider();

    const ImageProviderOptions& options() const { return m_options; }
    double scale() const { return m_options.scale; }

    // The class name, for dumps and equality.
    [[nodiscard]] virtual const char* typeName() const = 0;
    // A short text for reports: `NetworkImage("https://…", scale: 1)`.
    [[nodiscard]] virtual QString describe() const = 0;
    [[nodiscard]] virtual quorl::Task<quorl::Result<QByteArray>>
    loadBytes(ImageServices services) const = 0;

    [[nodiscard]] bool equals(const ImageProvider& other) const;
    [[nodiscard]] std::size_t hash() const;

protected:
    // Called only with a provider of the same typeName().
    [[nodiscard]] virtual bool sameSource(const ImageProvider& other) const = 0;
    [[nodiscard]] virtual std::size_t sourceHash() const = 0;

private:
    ImageProviderOptions m_options;
};

using ImageProviderPtr = std::shared_ptr<const ImageProvider>;

// Equal when both are absent or both equal.
[[nodiscard]] bool sameProvider(const ImageProviderPtr& a, const ImageProviderPtr& b);

class MemoryImage final : public ImageProvider {
public:
    MemoryImage(std::shared_ptr<const QByteArray> bytes, ImageProviderOptions options = {});
    [[nodiscard]] static ImageProviderPtr make(std::shared_ptr<const QByteArray> bytes,
                                               ImageProviderOptions options = {});
    const std::shared_ptr<const QByteArray>& bytes() const { return m_bytes; }

    const char* typeName() const override { return "MemoryImage"; }
    QString describe() const override;
    quorl::Task<quorl::Result<QByteArray>> loadBytes(ImageServices services) const override;

protected:
    bool sameSource(const ImageProvider& other) const override;
    std::size_t sourceHash() const override;

private:
    std::shared_ptr<const QByteArray> m_bytes;
};

class FileImage final : public ImageProvider {
public:
    FileImage(QString path, ImageProviderOptions options = {});
    const QString& path() const { return m_path; }

    const char* typeName() const override { return "FileImage"; }
    QString describe() const override;
    quorl::Task<quorl::Result<QByteArray>> loadBytes(ImageServices services) const override;

protected:
    bool sameSource(const ImageProvider& other) const override;
    std::size_t sourceHash() const override;

private:
    QString m_path;
};

class NetworkImage final : public ImageProvider {
public:
    NetworkImage(QString url, HttpHeaders headers = {}, ImageProviderOptions options = {});
    const QString& url() const { return m_url; }
    const HttpHeaders& headers() const { return m_headers; }

    const char* typeName() const override { return "NetworkImage"; }
    QString describe() const override;
    quorl::Task<quorl::Result<QByteArray>> loadBytes(ImageServices services) const override;

protected:
    bool sameSource(const ImageProvider& other) const override;
    std::size_t sourceHash() const override;

private:
    QString m_url;
    HttpHeaders m_headers;
};

class AssetImage final : public ImageProvider {
public:
    AssetImage(QString name, ImageProviderOptions options = {});
    const QString& name() const { return m_name; }

    const char* typeName() const override { return "AssetImage"; }
    QString describe() const override;
    quorl::Task<quorl::Result<QByteArray>> loadBytes(ImageServices services) const override;

protected:
    bool sameSource(const ImageProvider& other) const override;
    std::size_t sourceHash() const override;

private:
    QString m_name;
};

// The transparent 1 x 1 PNG (67 bytes) shown for whatever cannot be shown as an image.
[[nodiscard]] std::shared_ptr<const QByteArray> transparentPixelPng();

} // namespace tk
