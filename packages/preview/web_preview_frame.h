#pragma once

// The web preview's views: the site framed in the chosen device (or filling the area), with the
// warnings of the web compiler and, when no Chrome-type browser was found for the app window, a
// banner over it.
//
//   WebPreviewSurface  the page view at the frame's scale: below 0.999 the page lays out at the
//                      frame's full logical size (available / scale) and is drawn smaller,
//                      anchored at the top left; without a page view, the runtime-missing notice
//   WebPreviewFrame    the banners over the framed surface; a spinner before there is an address
//
// Engine thread only.

#include "preview/preview_settings.h"

#include "web_render/compile_warning.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

class WebPreviewSurface final : public tk::StatelessView {
public:
    // Shown where the embedded page cannot run, in the editor's language.
    [[nodiscard]] static QString runtimeMissingNotice(bool russian);

    struct Props {
        tk::KeyPtr key{};
        double scale = 1;
        // Why the page did not start, shown under the notice; empty when nothing was tried.
        QString failure{};
        // The page at its logical size; none: the notice.
        std::function<tk::ViewPtr()> page{};
    };
    TK_VIEW_CLASS(WebPreviewSurface)
    TK_VIEW_FACTORY(WebPreviewSurface)
    explicit WebPreviewSurface(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

class WebPreviewFrame final : public tk::StatelessView {
public:
    // The banner shown when no Chrome-type browser was found for the app window.
    [[nodiscard]] static QString chromeMissingText(bool russian);

    struct Props {
        tk::KeyPtr key{};
        // The page's address on the preview server; none while it starts.
        std::optional<QString> address{};
        // None: the site fills the area.
        std::optional<PreviewSize> device{};
        std::vector<CompileWarning> warnings{};
        bool chromeMissing = false;
        // Opens the browser's download page.
        std::function<void()> onDownloadChrome{};
        // Restarting the web preview counts up: a new surface for a new page.
        int epoch = 0;
        // Why the page did not start (WebPreviewSurface::Props::failure).
        QString failure{};
        // The page view for a scale and the phone-sized flag; none: the runtime-missing notice.
        std::function<tk::ViewPtr(double scale, bool phoneSized)> page{};
    };
    TK_VIEW_CLASS(WebPreviewFrame)
    TK_VIEW_FACTORY(WebPreviewFrame)
    explicit WebPreviewFrame(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace quorl
