/*
 * Turns a parsed document into a view and, through an offscreen host, into PNG bytes. The snapshot
 * attaches the view to the host, then repeats three steps: drain microtasks, wait for pending
 * loads, render a frame. They repeat because a frame can start new loads or ask for another frame.
 * The last frame is then encoded in memory. An engine must be current throughout, since the host
 * and the microtasks depend on it.
 */
#include "render/document_render.h"

#include "render/ambient_theme.h"
#include "render/builders/data/http_data_element.h"
#include "render/builders/data/json_data_element.h"
#include "render/builders/markdown/markdown_builder.h"
#include "render/pipeline.h"

#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "engine/microtask_queue.h"

#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/material/theme.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"

#include "toolkit/images/image_cache.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImageWriter>
#include <QTimer>

namespace quorl {

namespace {

// Post-frame rebuilds may ask for a few more frames; a page that keeps asking (an animation) is
// captured as it stands after this many.
constexpr int kMaxFrames = 10;
// How long one wait for loading images serves the event loop before the deadline is checked.
constexpr int kImagePollMillis = 20;

// Only the first child that is neither an import nor macros becomes the page; later siblings are
// ignored. A root with no such child gives null.
QuorlElementRef pageElement(const QuorlRootElement& root)
{
    for (const QuorlElementRef& child : root.children()) {
        if (child->kind() != QuorlElementKind::Import && child->kind() != QuorlElementKind::Macros)
            return child;
    }
    return nullptr;
}

// Serves the event loop while the engine's image cache, the Markdown elements or the data
// elements have loads in flight, until the deadline.
void waitForImages(const QDeadlineTimer& deadline)
{
    tk::ImageCache& images = tk::ImageCache::current();
    while ((images.pendingCount() > 0 || QuorlMarkdownBuilder::pendingLoads() > 0 ||
            QuorlJsonDataBuilder::pendingLoads() > 0 || QuorlHttpDataBuilder::pendingCalls() > 0) &&
           !deadline.hasExpired()) {
        // Each pass serves events for about 20 ms, so a 50 ms deadline is checked after roughly
        // 20, 40 and 60 ms and can be overrun by about one pass.
        QEventLoop loop;
        QTimer::singleShot(kImagePollMillis, &loop, &QEventLoop::quit);
        loop.exec();
        // Work queued by a load that just finished has to run before the counts are read again, as
        // it may start further loads.
        EngineContext::require().microtasks().drain();
    }
}

} // namespace

tk::ViewPtr quorlOnThemePage(tk::ViewPtr page)
{
    // The Builder delays the theme lookup until the page has a context, which lies below the
    // ambient theme when one wraps it.
    return tk::make<tk::Builder>({.builder = [page](tk::BuildContext& context) -> tk::ViewPtr {
        return tk::make<tk::ColoredBox>(
            {.color = tk::Theme::of(context).scaffoldBackgroundColor, .child = page});
    }});
}

tk::ViewPtr quorlDocumentView(const std::shared_ptr<QuorlRootElement>& root)
{
    // The closure shares ownership of the root, so the document lives as long as this builder. A
    // null root gives the empty box.
    return tk::make<tk::Builder>({.builder = [root](tk::BuildContext&) -> tk::ViewPtr {
        tk::ViewPtr view = root ? buildWidgetFromQuorlElement(pageElement(*root)) : nullptr;
        return view ? view : tk::SizedBox::shrink();
    }});
}

Result<QByteArray> renderQuorlDocumentToPng(const std::shared_ptr<QuorlRootElement>& root,
                                            const QuorlSnapshotOptions& options)
{
    EngineContext& engine = EngineContext::require();
    tk::OffscreenHost host(engine,
                           {.size = options.size, .devicePixelRatio = options.devicePixelRatio});
    tk::ViewPtr page = quorlDocumentView(root);
    if (options.ambientTheme)
        page = tk::make<QuorlAmbientTheme>({.child = quorlOnThemePage(std::move(page))});
    host.binding().attachRootView(
        tk::make<tk::AppRoot>({.locale = options.locale, .child = std::move(page)}));
    // One deadline covers the waits of all frames together; with an imageWait of zero it has
    // already expired and no wait takes place.
    const QDeadlineTimer imageDeadline(options.imageWait.inMilliseconds());
    for (int frame = 0; frame < kMaxFrames; ++frame) {
        engine.microtasks().drain();
        waitForImages(imageDeadline);
        if (!host.renderFrame())
            break;
    }
    if (host.frame().isNull())
        return fail(u"render"_qs, u"No frame was rendered"_qs);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(host.frame()))
        return fail(u"render"_qs, u"Cannot encode the image: "_qs + writer.errorString());
    return bytes;
}

} // namespace quorl
