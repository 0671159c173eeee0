#pragma once

// WebPageScreencast: the web preview's page as the panel shows it. A headless Chromium (the
// agents' kind, a browser of its own) lays the page out at the view's size, sends its frames
// (Page.startScreencast) into an external image that a Texture view paints, and takes the
// view's pointer input (Input.dispatchMouseEvent). The page cannot be zoomed: its metrics are
// fixed to the view's. The scrollbars are styled for a phone or a desktop before every document.
//
// capture() takes a PNG (Page.captureScreenshot) at a pixel ratio, or, lossy, the latest frame
// as a BMP (bmpFromRgba).
//
// Owned by the page view; engine thread only.

#include "async/lifetime.h"
#include "async/subscription.h"
#include "async/task.h"
#include "base/result.h"
#include "web_preview/browser_control.h"
#include "web_preview/headless_browser.h"

#include "toolkit/images/external_images.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tk {
struct KeyEvent;
}

namespace quorl {

// An uncompressed 32-bit BMP (version 4 header, bit fields, rows top-down) of RGBA bytes.
[[nodiscard]] QByteArray bmpFromRgba(const QByteArray& rgba, int width, int height);

// The style sheet of the page's scrollbars, "mobile" or "desktop".
[[nodiscard]] QString scrollbarStyle(bool mobile);

class WebPageScreencast {
public:
    explicit WebPageScreencast(HeadlessBrowser::Options options = {});
    ~WebPageScreencast();
    WebPageScreencast(const WebPageScreencast&) = delete;
    WebPageScreencast& operator=(const WebPageScreencast&) = delete;

    // Starts the browser and shows the address; fails when no browser can run.
    [[nodiscard]] Task<Result<void>> start(QString url, int width, int height, bool mobile);
    void resize(int width, int height);
    void setMobile(bool mobile);
    // Loads another address (a one-time address of the preview server).
    void load(const QString& url);

    enum class Mouse { moved, pressed, released };
    void mouse(Mouse kind, double x, double y, int buttons);
    void wheel(double x, double y, double deltaX, double deltaY);
    // Hands a key to the page; false for a key the page cannot be given (see web_page_keys.h).
    bool key(const tk::KeyEvent& event);

    [[nodiscard]] Task<Result<std::optional<QByteArray>>> capture(double pixelRatio, bool lossy);

    [[nodiscard]] tk::ExternalImageId image() const { return m_image; }
    [[nodiscard]] bool running() const { return m_session != nullptr; }
    // The page's DevTools session while running, to read what the page holds.
    [[nodiscard]] BrowserSession* session() const { return m_session.get(); }
    [[nodiscard]] int framesShown() const { return m_frames; }
    // Called after each frame shown.
    void onFrame(std::function<void()> callback) { m_onFrame = std::move(callback); }

private:
    [[nodiscard]] Task<> send(QString method, Value params);
    void startScreencast();
    void injectScrollbars();

    HeadlessBrowser::Options m_options;
    std::unique_ptr<HeadlessBrowser> m_browser;
    std::unique_ptr<BrowserSession> m_session;
    Subscription m_frameEvents;
    tk::ExternalImageId m_image = 0;
    int m_width = 0;
    int m_height = 0;
    std::optional<bool> m_mobile;
    std::optional<QString> m_scrollbarScript;
    int m_frames = 0;
    std::function<void()> m_onFrame;
    LifetimeToken m_lifetime;
};

} // namespace quorl
