#pragma once

// SVG pictures stored in the project: the bytes of the file, read through the same data loader
// as the project's raster pictures, rendered by the toolkit's SVG codec with no base address (so
// nothing outside the bytes is loaded). A file that cannot be read is no error: it shows as an
// empty 1 x 1 document, and the host's asset-missing hook hears of it on every load.
//
// A source carries the generation of its path (ProjectImages), so a source made after the file
// changed compares unequal and loads again; every eviction also drops every SVG picture from the
// image cache.
//
// Engine thread only.

#include "async/task.h"
#include "toolkit/images/image_provider.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorl {

class QuorlProjectSvgLoader final : public tk::ImageProvider {
public:
    // `options.svgCurrentColor` is the colour the document's currentColor means (its theme).
    QuorlProjectSvgLoader(QString path, QString scopeId, int generation,
                          tk::ImageProviderOptions options);

    // A source for the path at its current generation.
    [[nodiscard]] static tk::ImageProviderPtr current(const QString& path, const QString& scopeId,
                                                      tk::ImageProviderOptions options);

    const QString& path() const { return m_path; }
    const QString& scopeId() const { return m_scopeId; }

    // The file's bytes, or none (reported to the asset-missing hook).
    [[nodiscard]] Task<std::optional<QByteArray>> prepareMessage() const;
    // The document to render: the bytes, or the empty 1 x 1 document for none.
    [[nodiscard]] static QByteArray provideSvg(const std::optional<QByteArray>& message);

    const char* typeName() const override { return "QuorlProjectSvgLoader"; }
    // `QuorlProjectSvgLoader("icons/a.svg", scope: )`
    QString describe() const override;
    Task<Result<QByteArray>> loadBytes(tk::ImageServices services) const override;

protected:
    bool sameSource(const tk::ImageProvider& other) const override;
    std::size_t sourceHash() const override;

private:
    QString m_path;
    QString m_scopeId;
    int m_generation = 0;
};

// Drops every project SVG picture of the engine from the image cache.
void evictProjectSvgPictures();

} // namespace quorl
