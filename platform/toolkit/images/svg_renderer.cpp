/*
 * Turns SVG bytes into a size or a finished QImage by way of librsvg and cairo. Both entry points
 * begin with openHandle, which parses the bytes into an owned RsvgHandle; inspectSvg then asks the
 * handle for its size, while renderSvg adds the colour and lets cairo paint straight into the
 * QImage's own pixels. librsvg reports failures as GError, and takeMessage and svgError turn them
 * into results. No state is kept between calls, so inspecting and then rendering parses the
 * document twice.
 */
#include "toolkit/images/svg_renderer.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <QColor>

#include <memory>

namespace tk {

namespace {

quorl::Error svgError(const QString& message)
{
    return quorl::Error(QStringLiteral("image.decode"), message);
}

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using HandlePtr = std::unique_ptr<RsvgHandle, GObjectUnref>;

// Takes over the GError: the text is copied before the error is freed, so the caller must not use
// the pointer afterwards. A null error gives an empty string.
QString takeMessage(GError* error)
{
    const QString message = error ? QString::fromUtf8(error->message) : QString();
    if (error)
        g_error_free(error);
    return message;
}

// Parses from memory. No base file is given, so librsvg has nothing to resolve relative or
// absolute references against and refuses to load them.
quorl::Result<HandlePtr> openHandle(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return tl::unexpected(svgError(QStringLiteral("The SVG document is empty.")));
    // The null destroy callback means GLib only borrows the buffer. That is enough because the
    // load below is synchronous and ends while `bytes` is still alive.
    GInputStream* stream =
        g_memory_input_stream_new_from_data(bytes.constData(), bytes.size(), nullptr);
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
    g_object_unref(stream);
    if (!handle) {
        return tl::unexpected(svgError(
            QStringLiteral("The SVG document could not be read: %1").arg(takeMessage(error))));
    }
    return HandlePtr(handle);
}

QSize intrinsicSizeOf(RsvgHandle* handle)
{
    gdouble width = 0;
    gdouble height = 0;
    // This fails for lengths with no fixed pixel value, such as percentages. A width of 0.3 rounds
    // to 0 and is lifted to 1, so the size is never empty.
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) && width > 0 &&
        height > 0) {
        return QSize(qMax(1, qRound(width)), qMax(1, qRound(height)));
    }
    gboolean hasWidth = false;
    gboolean hasHeight = false;
    gboolean hasViewBox = false;
    RsvgLength lengthW{};
    RsvgLength lengthH{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &lengthW, &hasHeight, &lengthH,
                                         &hasViewBox, &viewBox);
    // A document with only a 24 x 24 view box is reported as 24 x 24.
    if (hasViewBox && viewBox.width > 0 && viewBox.height > 0)
        return QSize(qMax(1, qRound(viewBox.width)), qMax(1, qRound(viewBox.height)));
    return QSize(300, 150);
}

} // namespace

quorl::Result<SvgDocumentInfo> inspectSvg(const QByteArray& bytes)
{
    auto handle = openHandle(bytes);
    if (!handle)
        return tl::unexpected(handle.error());
    return SvgDocumentInfo{intrinsicSizeOf(handle->get())};
}

quorl::Result<QImage> renderSvg(const QByteArray& bytes, QSize size,
                                std::optional<QRgb> currentColor)
{
    if (size.isEmpty())
        return tl::unexpected(svgError(QStringLiteral("The SVG has no area to render into.")));
    auto handle = openHandle(bytes);
    if (!handle)
        return tl::unexpected(handle.error());
    if (currentColor) {
        // `currentColor` is the inherited CSS colour: setting it on the root reaches every use.
        const QByteArray css = QByteArrayLiteral("svg { color: ") +
                               QColor::fromRgba(*currentColor).name(QColor::HexRgb).toLatin1() +
                               QByteArrayLiteral("; }");
        GError* error = nullptr;
        if (!rsvg_handle_set_stylesheet(handle->get(), reinterpret_cast<const guint8*>(css.data()),
                                        gsize(css.size()), &error)) {
            // A refused style sheet does not stop the rendering; the call is here to free the
            // error, and its text is dropped.
            takeMessage(error);
        }
    }

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return tl::unexpected(svgError(QStringLiteral("Not enough memory to render the SVG.")));
    // A new QImage holds uninitialised pixels, and cairo blends over what is there.
    image.fill(Qt::transparent);
    // Cairo's ARGB32 is premultiplied native-endian ARGB, the same layout as QImage's.
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, image.width(),
                                            image.height(), int(image.bytesPerLine()));
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, double(size.width()), double(size.height())};
    GError* error = nullptr;
    const gboolean rendered = rsvg_handle_render_document(handle->get(), cr, &viewport, &error);
    // The surface borrows the image's pixels, so context and surface must both be gone before the
    // image is returned.
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (!rendered) {
        return tl::unexpected(svgError(
            QStringLiteral("The SVG document could not be drawn: %1").arg(takeMessage(error))));
    }
    return image;
}

} // namespace tk
