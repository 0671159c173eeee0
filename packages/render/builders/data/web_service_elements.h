#pragma once

// Elements that do their work only in the web site built from a project — "Captcha", "HtmlEmbed",
// "Script" and "Consent" — as the native renderer shows them: every parameter is read with its
// kind (so a value of the wrong kind is reported as anywhere else), the element takes the room it
// would take on the page and publishes neutral outputs, and nothing else happens. So one project
// renders everywhere, and a form that waits for a captcha token never receives one here.
//
// Engine thread only.

#include "render/builder_kinds.h"

#include "toolkit/widgets/component.h"

#include <memory>

namespace quorl {

class QuorlSubscribeVariable;

// The child (or an empty box); publishes token "", failed false and a "verify" action that does
// nothing, silently, when mounted and when one of those variables is replaced.
class QuorlCaptchaBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

// An empty box of the given "width" and "height" (lengths); no room without both.
class QuorlHtmlEmbedBuilder final : public QuorlWidgetBuilder, public QuorlNonVisualMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

// An empty box of no size.
class QuorlScriptBuilder final : public QuorlWidgetBuilder, public QuorlNonVisualMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

// An empty box of no size (the banner is the web page's).
class QuorlConsentBuilder final : public QuorlWidgetBuilder, public QuorlNonVisualMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

class QuorlCaptchaWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<QuorlSubscribeVariable> token{};
        std::shared_ptr<QuorlSubscribeVariable> failed{};
        std::shared_ptr<QuorlSubscribeVariable> verify{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlCaptchaWidget)
    TK_VIEW_FACTORY(QuorlCaptchaWidget)
    explicit QuorlCaptchaWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// The web site's "consent" and "analytics" APIs, as the native renderer offers them: consent
// reads necessary true, analytics and marketing false, and every operation ("open",
// "acceptAll", "rejectAll", "allow", "deny"; "goal") answers nothing and changes nothing.
// Registered in the default ambient scope by the register.
void quorlRegisterInertWebApis();

} // namespace quorl
