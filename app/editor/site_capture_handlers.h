#pragma once

// The served website as the agents see it through a visitor's browser: the whole page as one tall
// image, or one markup component alone on a page of its own. Both are taken with a headless
// browser of their own (the component browser), apart from the agents' browser, which is closed
// again before every answer; a component's page is registered with the web preview for the
// capture and removed after it on every path.
//
// The preview server lets in only browsers that opened one of its one-time addresses, so the
// browser is sent to such an address of the page (the preview's "web_open_url"), never to the
// lasting secret.
//
// Engine thread only.

#include "async/task.h"
#include "base/value.h"
#include "web_preview/headless_browser.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class BrowserControl;
class EmbeddedMcpService;

class SiteCaptureHandlers : public std::enable_shared_from_this<SiteCaptureHandlers> {
public:
    using PreviewControl = std::function<Task<std::optional<Value>>(QString op, Value args)>;

    struct Options {
        std::function<std::optional<QString>()> projectRoot{};
        // The preview's control operations: "get", "web_url", "web_open_url", "virtual_page".
        PreviewControl previewControl{};
        HeadlessBrowser::Options browser{};
    };

    explicit SiteCaptureHandlers(Options options);
    ~SiteCaptureHandlers();

    // {"png": bytes, "width": the width used (1280 when none was known)} or {"error": text}.
    [[nodiscard]] Task<Value> screenshotFullPage(std::optional<int> width);
    // Reads "name", "source", "width" and "height"; {"png": bytes, "url": the page's address} or
    // {"error": text}.
    [[nodiscard]] Task<Value> previewComponent(Value args);

    // Puts both into the service's full-page and component slots; the slots keep this alive.
    static void install(const std::shared_ptr<SiteCaptureHandlers>& handlers,
                        EmbeddedMcpService& service);

    // Handlers over the service's own preview control, put into its slots.
    static void installOn(const std::shared_ptr<EmbeddedMcpService>& service,
                          std::function<std::optional<QString>()> projectRoot);

    [[nodiscard]] bool browserOpen() const;

private:
    [[nodiscard]] Task<std::optional<QString>> siteAddress();
    // Opens the component browser at a one-time address of `page` and takes the whole page.
    [[nodiscard]] Task<Value> capture(QString page, Value width, Value height);

    Options m_options;
    // The site address of the capture running; the browser allows its origin.
    std::optional<QString> m_site;
    bool m_running = false;
    std::unique_ptr<BrowserControl> m_browser;
};

} // namespace quorl
