/*
 * Stands in for elements and page APIs that do their work on the web, so that the same page also
 * builds and runs here. The builders read their parameters and throw the values away, then show an
 * empty box, a box of the requested size or the child. The captcha element also publishes fixed
 * outputs and an action that does nothing. The consent and analytics APIs are registered
 * separately, with operations that accept any call and change nothing.
 */
#include "render/builders/data/web_service_elements.h"

#include "render/ambient_scope.h"
#include "render/builders/builder_reads.h"
#include "render/builders/element_outputs.h"
#include "render/quorl_params.h"
#include "render/values/lengths.h"

#include "element_parser/expressions/invocable.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/widgets/layout_views.h"

namespace quorl {

namespace {

// Takes no space but still carries the element's key, so the toolkit can match it across rebuilds.
tk::ViewPtr inertEmptyBox(const QuorlParams& params)
{
    return tk::make<tk::SizedBox>({.key = params.getWidgetKey(), .width = 0.0, .height = 0.0});
}

// The reads are made for their side effect, as a parameter of the wrong kind is reported when it
// is read. A new parameter of an inert element belongs in its list for the same reason.
void readInertTexts(const QuorlParams& params, std::initializer_list<const char16_t*> keys)
{
    for (const char16_t* key : keys)
        (void)params.get<QString>(Value(QString::fromUtf16(key)));
}

void readInertFlags(const QuorlParams& params, std::initializer_list<const char16_t*> keys)
{
    for (const char16_t* key : keys)
        (void)params.get<bool>(Value(QString::fromUtf16(key)));
}

// Accepts any arguments and returns null as a success, so a page that calls the operation carries
// on instead of meeting an error.
Value inertOperation()
{
    return Value(HostRef(std::make_shared<QuorlInvocable>(
        [](const ValueList&, const ValueMap&) -> Result<Value> { return Value(); })));
}

class CaptchaState final : public tk::State<QuorlCaptchaWidget> {
public:
    void initState() override { publish(); }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const QuorlCaptchaWidget&>(oldView).props();
        const auto& now = view().props();
        // Fixed values need writing again just when a variable was swapped for another one. The
        // child is left out because build() takes it from the current props.
        if (old.token != now.token || old.failed != now.failed || old.verify != now.verify)
            publish();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        return view().props().child ? view().props().child : tk::make<tk::SizedBox>({});
    }

private:
    void publish()
    {
        const auto& props = view().props();
        // Written silently, so mounting the element does not set off the page's reactions to a new
        // token or a failure. Nothing here changes the two values afterwards.
        quorlWriteSilently(props.token, Value(QString()));
        quorlWriteSilently(props.failed, Value(false));
        (void)quorlPublishAction(props.verify, [] { return Result<Value>(Value()); });
    }
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlCaptchaWidget::createState() const
{
    return std::make_unique<CaptchaState>();
}

tk::ViewPtr QuorlCaptchaBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    // Read so that a wrong kind is reported; the web page calls it.
    (void)params->getCallbackVariable(Value(u"onVerified"_qs));
    return tk::make<QuorlCaptchaWidget>(
        {.key = params->getWidgetKey(),
         .token = quorlOutputVariable(*params, u"token"_qs),
         .failed = quorlOutputVariable(*params, u"failed"_qs),
         .verify = quorlOutputVariable(*params, u"verify"_qs),
         .child = child});
}

tk::ViewPtr QuorlHtmlEmbedBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    readInertTexts(*params, {u"src", u"requiresConsent"});
    readInertFlags(*params, {u"isolate"});
    // The order of the names fixes the indexes: 0 is the width and 1 is the height. The code below
    // relies on both entries being there, each possibly empty.
    const std::vector<OptionalLength> sides = builderReads::reportedLengths(*params, {u"width"_qs, u"height"_qs});
    if (!sides[0] && !sides[1])
        return inertEmptyBox(*params);
    // The lengths are resolved inside the callback, once a scope to measure against is known. It
    // captures the parameters and the sides by value, so it does not depend on this call's locals.
    return quorlWithLengths(sides, [params, sides](const QuorlLengthScope& scope) {
        return tk::make<tk::SizedBox>({.key = params->getWidgetKey(),
                                       .width = scope.width(sides[0]),
                                       .height = scope.height(sides[1])});
    });
}

tk::ViewPtr QuorlScriptBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    readInertTexts(*params, {u"src", u"id", u"requiresConsent"});
    readInertFlags(*params, {u"async", u"defer"});
    (void)params->get<MapRef>(Value(u"attrs"_qs));
    return inertEmptyBox(*params);
}

tk::ViewPtr QuorlConsentBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    readInertTexts(*params, {u"position", u"title", u"message", u"acceptLabel", u"rejectLabel",
                        u"policyLabel", u"policyUrl"});
    readInertFlags(*params, {u"always"});
    return inertEmptyBox(*params);
}

// Puts both APIs into the ambient scope under the names pages use. Calling consent.acceptAll()
// returns null and leaves consent.analytics at false, so content that waits for that consent stays
// off.
void quorlRegisterInertWebApis()
{
    auto consent = std::make_shared<ValueMap>();
    consent->insert(Value(u"necessary"_qs), Value(true));
    consent->insert(Value(u"analytics"_qs), Value(false));
    consent->insert(Value(u"marketing"_qs), Value(false));
    for (const char16_t* operation : {u"open", u"acceptAll", u"rejectAll", u"allow", u"deny"})
        consent->insert(Value(QString::fromUtf16(operation)), inertOperation());
    QuorlAmbient::scope().registerApi(u"consent"_qs, Value(consent));

    auto analytics = std::make_shared<ValueMap>();
    analytics->insert(Value(u"goal"_qs), inertOperation());
    QuorlAmbient::scope().registerApi(u"analytics"_qs, Value(analytics));
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlCaptchaWidget)
