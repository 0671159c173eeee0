#pragma once

// The client script of one compiled page: the page state, one effect per reactive output, the
// event listeners and the runtime fragments the page uses, as one immediately invoked function.
// A page without anything reactive gets the empty text, never an empty function.
//
// The state object is a Proxy: assigning a key runs every effect registered under it, in
// registration order, also when the value is unchanged, and never re-enters an effect that is
// already running. Effects run once at start; then the start statements (listeners) run.
//
// Called once per page compile, after the HTML and the stylesheet are written, on the compiling
// engine's thread.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quorl {

class OriginModel;
class QuorlSubscribeVariable;
class WebNode;
struct WebPageState;

struct ClientScriptInputs {
    const WebNode* root = nullptr;
    const OriginModel* origins = nullptr;
    const WebPageState* page = nullptr;
    // The ambient's brightness variable; declared only when something reads it.
    std::shared_ptr<QuorlSubscribeVariable> brightness;
    // The editor's web preview: the state is exposed to the window.
    bool stampSources = false;
    // Origins besides the page's own that get the page's request headers.
    QStringList headerOrigins;
    // The variables behind `consent.analytics` and `consent.marketing`, written by the consent
    // runtime when the page has a banner.
    std::shared_ptr<QuorlSubscribeVariable> consentAnalytics;
    std::shared_ptr<QuorlSubscribeVariable> consentMarketing;
    // Records a compile warning (code, message); de-duplicated by the caller.
    std::function<void(const QString&, const QString&)> warn;
};

// The page script; the empty text when the page needs none.
[[nodiscard]] QString emitClientScript(const ClientScriptInputs& inputs);

} // namespace quorl
