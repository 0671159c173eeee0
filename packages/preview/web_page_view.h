#pragma once

// WebPageView: the web preview's page inside the panel, laid out at the view's size by a
// headless Chromium of its own (WebPageScreencast) and drawn from its frames; the pointer goes
// to the page. It enters through the preview server's one-time address, so the page is served
// to this browser alone. When the browser cannot start it tells its owner, which shows the
// runtime-missing notice in its place (the view itself may be drawn scaled down with the page);
// without an owner to tell, it shows the notice itself.
//
// Engine thread only.

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

class WebPageScreencast;

class WebPageView final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        // A one-time address of the page to show.
        std::function<std::optional<QString>()> openAddress{};
        bool mobile = false;
        // The running screencast (for captures), or null when it ends.
        std::function<void(WebPageScreencast*)> onScreencast{};
        // The browser could not start.
        std::function<void(const QString& reason)> onFailed{};
    };
    TK_VIEW_CLASS(WebPageView)
    TK_VIEW_FACTORY(WebPageView)
    explicit WebPageView(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
