/*
 * Publishes device services into document variables while the child is shown as it is. A builder
 * reads the element's parameters into a props struct and makes a view, and the view's state writes
 * the starting values through publishInitial(), which the shared base calls on creation and again
 * when a compared output is rebound. After that, work begins only when the document runs a
 * published action, which checks its anchor before it touches the state. A location request goes
 * from the action through requestPosition() and awaitPosition() to publishResult(), while the copy
 * action reads its parameters each time it runs. Permission and assistant publish fixed values and
 * actions that do nothing.
 */
#include "render/builders/devices/device_services.h"

#include "render/builders/builder_reads.h"
#include "render/builders/callback_arguments.h"
#include "render/builders/element_outputs.h"
#include "render/components/toast.h"
#include "render/device_hosts.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/quorl_params.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/services/clipboard.h"
#include "toolkit/widgets/binding.h"

#include <algorithm>
#include <cmath>

namespace quorl {

using namespace builderReads;

namespace {

using Output = std::shared_ptr<QuorlSubscribeVariable>;
using Outputs = std::vector<Output>;

// A stateful view that publishes its initial values when made and whenever one of the compared
// outputs is bound to another variable.
template <class P> class PublishingView : public tk::StatefulView {
public:
    using Props = P;
    // The base takes its key before the props are moved into the member, because a base class is
    // initialized ahead of members. A props type therefore needs a `key`, and for PublishingState
    // also `child` and `compared()`.
    explicit PublishingView(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }

private:
    Props m_props;
};

// Shared life cycle of the four states. A subclass supplies only publishInitial(), which can run
// several times in one state's life and so must be repeatable.
template <class View> class PublishingState : public tk::State<View> {
public:
    void initState() override { publishInitial(); }
    void didUpdateView(const tk::View& oldView) override
    {
        // The lists hold shared pointers, so this compares which variables are bound, not their
        // values. A rebuild with the same variables publishes nothing, and a status that has
        // reached "granted" is not set back to "idle".
        if (static_cast<const View&>(oldView).props().compared() != this->view().props().compared())
            publishInitial();
    }
    tk::ViewPtr build(tk::BuildContext&) override { return this->view().props().child; }

protected:
    virtual void publishInitial() = 0;
};

// ---- GeoData

struct GeoDataProps {
    tk::KeyPtr key{};
    // Null when there is no geolocation service. That alone decides "supported" and the first
    // "status", and makes requestPosition() return at once.
    std::shared_ptr<QuorlGeolocationInterface> host{};
    Output supported{}, status{}, latitude{}, longitude{}, request{};
    std::shared_ptr<QuorlCallbackVariable> onLocated{};
    tk::ViewPtr child{};
    // Latitude and longitude are left out because publishInitial() writes neither of them. If only
    // one of those is rebound, the new variable gets its value from the next located position.
    Outputs compared() const { return {supported, status, request}; }
};

class QuorlGeoDataWidget final : public PublishingView<GeoDataProps> {
public:
    TK_VIEW_CLASS(QuorlGeoDataWidget)
    using PublishingView::PublishingView;
    std::unique_ptr<tk::StateBase> createState() const override;
};

class GeoDataState final : public PublishingState<QuorlGeoDataWidget> {
protected:
    void publishInitial() override
    {
        const GeoDataProps& props = view().props();
        quorlWriteSilently(props.supported, Value(bool(props.host)));
        quorlWriteSilently(props.status, Value(props.host ? u"idle"_qs : u"unavailable"_qs));
        // The action may outlive the view: it does nothing once the view is gone.
        quorlPublishAction(props.request, [self = this, alive = anchor()]() -> Result<Value> {
            // The lambda holds a raw pointer that keeps nothing alive, so the anchor has to be
            // asked before `self` is used.
            if (alive.mounted())
                self->requestPosition();
            // The action returns an empty value at once. The position arrives later, through the
            // variables and onLocated.
            return Value();
        });
    }

private:
    void requestPosition()
    {
        // Without a host the status stays "unavailable". A request made while another is pending
        // is dropped, so a state has at most one outstanding.
        if (!mounted() || !view().props().host || m_inFlight)
            return;
        // Set before the notifying write, so that a listener which answers "requesting" by asking
        // again finds the request already under way.
        m_inFlight = true;
        quorlWriteNotifying(view().props().status, Value(u"requesting"_qs));
        awaitPosition(view().props().host, anchor(), this);
    }

    // Static, with everything passed by value, so the coroutine owns its copies across the wait.
    // The shared pointer keeps the host alive even if the view that supplied it is replaced or
    // removed meanwhile.
    static Task<> awaitPosition(std::shared_ptr<QuorlGeolocationInterface> host,
                                tk::StateAnchor anchor, GeoDataState* self)
    {
        auto asking = host->requestPosition();
        Result<QuorlGeoResult> result = co_await std::move(asking);
        // The state may have been destroyed during the wait, and `self` must not be touched before
        // this check. The result is then dropped.
        if (!anchor.mounted())
            co_return;
        // Cleared for failures as well as successes, and before publishing, so a status listener
        // or the onLocated callback can start the next request straight away.
        self->m_inFlight = false;
        self->publishResult(result);
    }

    // Reads the props of the current view, so a result that arrives after a rebuild goes to the
    // variables bound now, not to those bound when the request began.
    void publishResult(const Result<QuorlGeoResult>& result)
    {
        const GeoDataProps& props = view().props();
        if (!result) {
            quorlWriteNotifying(props.status, Value(u"unavailable"_qs));
            return;
        }
        // The status is published by name and the coordinates keep their earlier values, as they
        // do after an error.
        if (result->status != QuorlGeoStatus::granted || !result->position) {
            quorlWriteNotifying(props.status, Value(quorlGeoStatusName(result->status)));
            return;
        }
        const QuorlGeoPosition position = *result->position;
        // Both coordinates are written before the status, so a listener waiting for "granted"
        // finds the new position complete.
        quorlWriteNotifying(props.latitude, Value(position.latitude));
        quorlWriteNotifying(props.longitude, Value(position.longitude));
        quorlWriteNotifying(props.status, Value(u"granted"_qs));
        // Called last, so the callback's own reads of the three variables see this position too.
        if (props.onLocated)
            callOnLocated(props.onLocated, position);
    }

    // The first declared argument gets the latitude, the second the longitude.
    static void callOnLocated(const std::shared_ptr<QuorlCallbackVariable>& callback,
                              const QuorlGeoPosition& position)
    {
        // The document chooses the argument names, so the values are matched by position. With
        // names "a" and "b", a position of 48.5 and 9.0 gives {a: 48.5, b: 9.0}. With one name
        // only the latitude is passed, and with none the callback still runs, with an empty map.
        const QStringList& names = callback->argumentNames();
        auto arguments = std::make_shared<ValueMap>();
        if (!names.isEmpty())
            arguments->insert(Value(names[0]), Value(position.latitude));
        if (names.size() >= 2)
            arguments->insert(Value(names[1]), Value(position.longitude));
        (void)callback->call(arguments);
    }

    // True from an accepted request until its result comes back. A plain bool is enough because
    // all of this runs on the engine thread.
    bool m_inFlight = false;
};

std::unique_ptr<tk::StateBase> QuorlGeoDataWidget::createState() const
{
    return std::make_unique<GeoDataState>();
}

// ---- PermissionData

struct PermissionDataProps {
    tk::KeyPtr key{};
    Output supported{}, status{}, request{};
    tk::ViewPtr child{};
    Outputs compared() const { return {supported, status, request}; }
};

class QuorlPermissionDataWidget final : public PublishingView<PermissionDataProps> {
public:
    TK_VIEW_CLASS(QuorlPermissionDataWidget)
    using PublishingView::PublishingView;
    std::unique_ptr<tk::StateBase> createState() const override;
};

class PermissionDataState final : public PublishingState<QuorlPermissionDataWidget> {
protected:
    // The request action is published even though it does nothing, so a document that runs it
    // finds an action there. The status never moves on from this value.
    void publishInitial() override
    {
        const PermissionDataProps& props = view().props();
        quorlWriteSilently(props.supported, Value(false));
        quorlWriteSilently(props.status, Value(u"unavailable"_qs));
        quorlPublishAction(props.request, [] { return Result<Value>(Value()); });
    }
};

std::unique_ptr<tk::StateBase> QuorlPermissionDataWidget::createState() const
{
    return std::make_unique<PermissionDataState>();
}

// ---- Clipboard

struct ClipboardProps {
    tk::KeyPtr key{};
    // The element's parameters, read when the action runs.
    QuorlParamsRef params{};
    Output copy{};
    tk::ViewPtr child{};
    // Only the action's variable matters here. Text, message and duration are read when the action
    // runs, so a change in them needs no new publication.
    Outputs compared() const { return {copy}; }
};

class QuorlClipboardWidget final : public PublishingView<ClipboardProps> {
public:
    TK_VIEW_CLASS(QuorlClipboardWidget)
    using PublishingView::PublishingView;
    std::unique_ptr<tk::StateBase> createState() const override;
};

// "duration": a number of seconds (2 when absent), or a duration as written ("1500ms"); a toast
// stays at most ten minutes.
Duration toastDuration(const QuorlParams& p)
{
    // Upper limit in milliseconds. It bounds the number before rounding and the final result.
    constexpr std::int64_t kLongestMs = 600000;
    std::int64_t milliseconds = 2000;
    // An absent value leaves the 2000 ms default. So does a value of the wrong kind or a number
    // that is not finite, and these are reported as well.
    if (const std::optional<Value> written = p.get<Value>(Value(u"duration"_qs))) {
        // A plain number is limited before llround, since a huge one would not fit the integer.
        // For example, 2.5 gives 2500, 1e300 gives 600000, and -3 becomes -1 here and 0 in the
        // final clamp.
        if (written->isDuration())
            milliseconds = written->toDuration().inMilliseconds();
        else if (written->isNumber() && std::isfinite(written->toNumber()))
            milliseconds =
                std::llround(std::clamp(written->toNumber() * 1000, -1.0, double(kLongestMs)));
        else
            p.reportCoercion(Value(u"duration"_qs), *written, u"number of seconds or duration"_qs);
    }
    // Written durations have not been limited yet, so both ends are applied here: twenty minutes
    // (1200000 ms) becomes 600000, and a negative duration becomes 0.
    return Duration::fromMilliseconds(std::clamp<std::int64_t>(milliseconds, 0, kLongestMs));
}

class ClipboardState final : public PublishingState<QuorlClipboardWidget> {
protected:
    void publishInitial() override
    {
        // The action captures the state and not the parameters, so one published earlier copies
        // the text of the view that is current when it runs.
        quorlPublishAction(view().props().copy, [self = this, alive = anchor()]() -> Result<Value> {
            if (alive.mounted())
                self->copy();
            return Value();
        });
    }

private:
    void copy()
    {
        if (!mounted())
            return;
        const QuorlParams& p = *view().props().params;
        const QString text = p.getValue<QString>(Value(u"text"_qs), u""_qs);
        // Absent and empty text are treated alike: the clipboard keeps what it holds and no toast
        // appears.
        if (text.isEmpty())
            return;
        if (tk::Clipboard* clipboard = tk::Binding::current().clipboard())
            clipboard->setText(text);
        const QString message = p.getValue<QString>(Value(u"message"_qs), u""_qs);
        // Asked again after the parameter reads and the clipboard call, because context() below
        // needs a state that is still mounted. An empty message means no toast.
        if (!mounted() || message.isEmpty())
            return;
        QuorlToast::show(context(), message,
                         {.duration = toastDuration(p),
                          .icon = p.getValue<QString>(Value(u"icon"_qs), u""_qs),
                          .iconFont = p.get<QString>(Value(u"iconFont"_qs))});
    }
};

std::unique_ptr<tk::StateBase> QuorlClipboardWidget::createState() const
{
    return std::make_unique<ClipboardState>();
}

// ---- Assistant

struct AssistantProps {
    tk::KeyPtr key{};
    Output ask{}, state{}, message{}, blocks{}, action{}, pending{}, history{}, forget{};
    tk::ViewPtr child{};
    Outputs compared() const
    {
        // Each output is listed because publishInitial() writes each of them. Rebinding one writes
        // the whole set again.
        return {ask, state, message, blocks, action, pending, history, forget};
    }
};

class QuorlAssistantWidget final : public PublishingView<AssistantProps> {
public:
    TK_VIEW_CLASS(QuorlAssistantWidget)
    using PublishingView::PublishingView;
    std::unique_ptr<tk::StateBase> createState() const override;
};

class AssistantState final : public PublishingState<QuorlAssistantWidget> {
protected:
    // The empty values keep the kind a document expects, a list for "blocks" and "history" and a
    // map for "action", so expressions that loop over them or look inside find something empty of
    // the right kind.
    void publishInitial() override
    {
        const AssistantProps& props = view().props();
        const auto nothing = [] { return Result<Value>(Value()); };
        quorlPublishAction(props.ask, nothing);
        quorlWriteSilently(props.state, Value(u"unavailable"_qs));
        quorlWriteSilently(props.message, Value(u""_qs));
        quorlWriteSilently(props.blocks, Value::list());
        quorlWriteSilently(props.action, Value::map());
        quorlWriteSilently(props.pending, Value(false));
        quorlWriteSilently(props.history, Value::list());
        quorlPublishAction(props.forget, nothing);
    }
};

std::unique_ptr<tk::StateBase> QuorlAssistantWidget::createState() const
{
    return std::make_unique<AssistantState>();
}

Output output(const QuorlParams& params, const QString& key)
{
    return quorlOutputVariable(params, key);
}

} // namespace

tk::ViewPtr QuorlGeoDataBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    // onLocated is taken as the callback object itself, to be called once a position arrives.
    // publishResult() tests it for null.
    return tk::make<QuorlGeoDataWidget>(GeoDataProps{
        .key = p.getWidgetKey(),
        .host = m_host,
        .supported = output(p, u"supported"_qs),
        .status = output(p, u"status"_qs),
        .latitude = output(p, u"latitude"_qs),
        .longitude = output(p, u"longitude"_qs),
        .request = output(p, u"request"_qs),
        .onLocated = p.rawValue(Value(u"onLocated"_qs)).hostAs<QuorlCallbackVariable>(),
        .child = childOrEmptyBox(child),
    });
}

tk::ViewPtr QuorlPermissionDataBuilder::build(const QuorlParamsRef& params,
                                              const tk::ViewPtr& child) const
{
    // The name is still read as a string, so that a value of another kind is reported.
    const QuorlParams& p = *params;
    // The permission's name has no effect here.
    (void)p.get<QString>(Value(0));
    return tk::make<QuorlPermissionDataWidget>(PermissionDataProps{
        .key = p.getWidgetKey(),
        .supported = output(p, u"supported"_qs),
        .status = output(p, u"status"_qs),
        .request = output(p, u"request"_qs),
        .child = childOrEmptyBox(child),
    });
}

tk::ViewPtr QuorlClipboardBuilder::build(const QuorlParamsRef& params,
                                         const tk::ViewPtr& child) const
{
    // The parameters themselves are handed on, where the other builders pass only resolved
    // outputs, because copy() reads them when the action runs.
    return tk::make<QuorlClipboardWidget>(ClipboardProps{
        .key = params->getWidgetKey(),
        .params = params,
        .copy = output(*params, u"copy"_qs),
        .child = childOrEmptyBox(child),
    });
}

tk::ViewPtr QuorlAssistantBuilder::build(const QuorlParamsRef& params,
                                         const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    // Read for documents written for a web site's assistant; no effect here.
    (void)p.get<Value>(Value(u"question"_qs));
    (void)p.get<Value>(Value(u"consent"_qs));
    return tk::make<QuorlAssistantWidget>(AssistantProps{
        .key = p.getWidgetKey(),
        .ask = output(p, u"ask"_qs),
        .state = output(p, u"state"_qs),
        .message = output(p, u"message"_qs),
        .blocks = output(p, u"blocks"_qs),
        .action = output(p, u"action"_qs),
        .pending = output(p, u"pending"_qs),
        .history = output(p, u"history"_qs),
        .forget = output(p, u"forget"_qs),
        .child = childOrEmptyBox(child),
    });
}

// Names must match exactly. The geolocation host is taken from the hooks at this moment and kept
// by the builder, so a host installed later reaches only builders made after it.
QuorlElementBuilderRef makeDeviceServiceBuilder(const QString& name)
{
    if (name == u"GeoData")
        return std::make_shared<QuorlGeoDataBuilder>(QuorlRegister::hooks().geolocation);
    if (name == u"PermissionData")
        return std::make_shared<QuorlPermissionDataBuilder>();
    if (name == u"Clipboard")
        return std::make_shared<QuorlClipboardBuilder>();
    if (name == u"Assistant")
        return std::make_shared<QuorlAssistantBuilder>();
    return nullptr;
}

} // namespace quorl
