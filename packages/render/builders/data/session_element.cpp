/*
 * Runs one sign-in session for a page element and mirrors it into page variables. The builder
 * turns the parameters into a config and a set of child slots, and the widget's state creates the
 * session from them when it mounts. From then on control runs both ways: the published actions
 * call into the session, and the session calls back to send requests, publish its state, leave the
 * page or clear the cache. Each publish writes the outputs first and then asks for a rebuild, and
 * the build picks the child from the session's current status.
 */
#include "render/builders/data/session_element.h"

#include "render/ambient_scope.h"
#include "render/build_phase.h"
#include "render/builders/builder_reads.h"
#include "render/builders/element_outputs.h"
#include "render/data/scoped_http_headers.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"
#include "render/scope_views.h"

#include "base/json.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/invocable.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_kinds.h"

#include "toolkit/widgets/build_context.h"

#include <exception>

namespace quorl {

namespace {

// Unwraps a single Macros layer so that the body is built in place of its wrapper. A null child,
// another kind of element, or a Macros element without a body comes back as it was given.
QuorlElementRef expanded(const QuorlElementRef& child)
{
    if (child && child->kind() == QuorlElementKind::Macros) {
        if (const QuorlElementRef& body = static_cast<const QuorlMacrosElement&>(*child).child())
            return body;
    }
    return child;
}

// The status code is kept whatever the body holds, so the session can judge a failed request by
// it. Only a JSON map becomes the reply's body: a list, a bare value or text that does not decode
// leaves the body at its default.
QuorlSessionReply replyOf(const QuorlHttpResponse& response)
{
    QuorlSessionReply reply;
    reply.status = response.statusCode;
    const Result<Value> decoded = decodeJson(response.body);
    if (decoded && decoded->isMap())
        reply.body = decoded->toMap();
    return reply;
}

// Owns the session for as long as the element is mounted. The build reads the status straight from
// the session, so no copy of it is kept here that could fall out of step.
class SessionState final : public tk::State<QuorlSessionWidget> {
public:
    void initState() override
    {
        const auto& props = view().props();
        // The config, the storage and the cache are taken from the props once, here; a later view
        // update does not recreate the session. The callbacks that use this state test the anchor
        // first, because the session may call them after the view is gone. "cleared" captures just
        // the cache, so it needs no such test.
        m_session = QuorlSession::create(
            props.config, QuorlSessionStore(props.storage, props.secrets, props.storageKey),
            {.send = [this, alive = anchor()](QString path, QString method, Value json,
                                              std::optional<QString> bearer)
                 -> Task<QuorlSessionReply> {
                 if (!alive.mounted())
                     return emptyReply();
                 // The props are read at the time of the request, so a changed base URL, client or
                 // scope applies from the next request on.
                 return send(view().props(), std::move(path), std::move(method), std::move(json),
                             std::move(bearer));
             },
             .publish = [this, alive = anchor()] {
                 if (alive.mounted())
                     publish();
             },
             .leave = [this, alive = anchor()] {
                 if (alive.mounted())
                     leave();
             },
             .cleared = [cache = props.cache] {
                 if (cache)
                     (void)cache->clear();
             }});
        // This has to follow the assignment above, since publish() reads m_session. It gives the
        // outputs their first values before any request is started.
        publish();
        publishActions();
        // On a design surface the preview values replace those just published and start() is not
        // called, so the session's own startup never runs there.
        m_designPreview = QuorlDesignSurface::of(context());
        if (m_designPreview)
            showDesignPreview();
        else
            (void)m_session->start();
    }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const QuorlSessionWidget&>(oldView).props();
        const auto& now = view().props();
        // Just the four action variables need publishing again when they are swapped. The value
        // outputs are looked up in the current props at each publish().
        if (old.signIn != now.signIn || old.signOut != now.signOut ||
            old.refresh != now.refresh || old.acceptPair != now.acceptPair)
            publishActions();
    }

    void dispose() override
    {
        if (m_session)
            m_session->dispose();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        // May be null, for example when the status asks for the ready child and there is none; the
        // element then shows an empty box.
        const QuorlElementRef shown =
            view().props().slots.shownFor(m_session->status(), m_designPreview);
        if (!shown)
            return builderReads::emptyBox();
        tk::ViewPtr built = buildWidgetFromQuorlElement(expanded(shown));
        return built ? built : builderReads::emptyBox();
    }

private:
    // The send callback is a plain lambda and not a coroutine, so it needs a task to hand back
    // when it refuses to send.
    static Task<QuorlSessionReply> emptyReply() { co_return QuorlSessionReply{}; }

    // Static, with its parameters taken by value: the coroutine frame owns all it uses and can
    // resume after the view was replaced or unmounted. A missing client and a thrown exception
    // both end in a default reply, so the session handles them like any other answer.
    static Task<QuorlSessionReply> send(QuorlSessionWidget::Props props, QString path,
                                        QString method, Value json,
                                        std::optional<QString> bearer)
    {
        if (!props.client)
            co_return QuorlSessionReply{};
        // The two parts are joined as they are. With a base URL that has no trailing slash, the
        // path must bring its own, as '/login' does.
        const QString url = props.baseUrl + path;
        // The headers of the scope go in first, so the session's bearer token replaces an
        // "Authorization" entry set there.
        QHash<QString, QString> headers = QuorlScopedHttpHeaders::current().headersFor(props.scopeId);
        if (bearer)
            headers.insert(u"Authorization"_qs, u"Bearer "_qs + *bearer);
        QuorlHttpRequestOptions options;
        // A null value means a request without a body and without a content type. A value that
        // cannot be encoded is sent as an empty JSON object.
        if (!json.isNull()) {
            headers.insert(u"Content-Type"_qs, u"application/json"_qs);
            options.body = encodeJson(json).value_or(u"{}"_qs);
        }
        options.headers = std::move(headers);
        try {
            auto sending =
                props.client->send(method == u"POST" ? u"POST"_qs : u"GET"_qs, url, std::move(options));
            const QuorlHttpResponse response = co_await std::move(sending);
            co_return replyOf(response);
        } catch (const std::exception&) {
            co_return QuorlSessionReply{};
        }
    }

    // Writes the whole state on each call instead of tracking what changed. Absent values are
    // written as null, which clears what an earlier status left in the variable.
    void publish()
    {
        const auto& props = view().props();
        const QuorlSessionStatus status = m_session->status();
        write(props.user, m_session->user() ? Value(m_session->user()) : Value());
        write(props.signedIn, Value(status == QuorlSessionStatus::signedIn));
        write(props.status, Value(quorlSessionStatusName(status)));
        write(props.error, m_session->error() ? Value(*m_session->error()) : Value());
        const std::optional<QString> token = m_session->accessToken();
        write(props.accessToken, token ? Value(*token) : Value());
        // The session counts its running work, so with two overlapping calls this stays true until
        // the count has gone from 2 through 1 to 0.
        write(props.pending, Value(m_session->busy() > 0));
        // The preview shows the ready child whatever the status is, so a rebuild would change
        // nothing there.
        if (mounted() && !m_designPreview)
            rebuild();
    }

    void showDesignPreview()
    {
        const auto& props = view().props();
        write(props.user, Value());
        write(props.signedIn, Value(true));
        write(props.status, Value(u"signedIn"_qs));
        write(props.error, Value());
        write(props.accessToken, Value());
    }

    void write(const std::shared_ptr<QuorlSubscribeVariable>& output, const Value& value)
    {
        quorlWriteFrameSafe(output, value, anchor());
    }

    // While the frame builds, the rebuild waits for its end.
    void rebuild()
    {
        if (!viewsAreBeingBuilt(context().binding())) {
            setState([] {});
            return;
        }
        // Several publishes during one frame share one postponed rebuild. The build reads the
        // session when it runs, so it shows the latest status and the earlier ones need no rebuild
        // of their own.
        if (m_rebuildPending)
            return;
        m_rebuildPending = true;
        postFrame([this] {
            m_rebuildPending = false;
            if (mounted())
                setState([] {});
        });
    }

    // The actions live in page variables and can outlast this state, so they hold the session
    // weakly: once it is gone they do nothing. Each returns null whatever the session does with
    // the call; the outcome reaches the page through the outputs.
    void publishActions()
    {
        const auto& props = view().props();
        const std::weak_ptr<QuorlSession> session = m_session;
        (void)quorlPublishAction(props.signOut, [session]() -> Result<Value> {
            if (auto running = session.lock())
                (void)running->signOut();
            return Value();
        });
        (void)quorlPublishAction(props.refresh, [session]() -> Result<Value> {
            if (auto running = session.lock())
                (void)running->recheck();
            return Value();
        });
        (void)quorlPublishAction(props.signIn, {}, [session](const MapRef& arguments) -> Result<Value> {
            // The session gets a map of its own, so it does not share the caller's argument map. A
            // call without arguments passes an empty map, not a null one.
            auto copy = std::make_shared<ValueMap>();
            if (arguments) {
                for (const auto& [key, value] : *arguments)
                    copy->insert(key, value);
            }
            if (auto running = session.lock())
                (void)running->signIn(std::move(copy));
            return Value();
        });
        (void)quorlPublishAction(props.acceptPair, {u"body"_qs},
                        [session](const MapRef& arguments) -> Result<Value> {
                            const Value body =
                                arguments ? arguments->value(Value(u"body"_qs)) : Value();
                            // A "body" that is missing or is not a map is ignored, and the action
                            // still returns null.
                            if (auto running = session.lock(); running && body.isMap())
                                (void)running->accept(body.toMap());
                            return Value();
                        });
    }

    // Each missing piece ends this quietly: no "signedOutRoute", no navigator in the ambient
    // scope, or a navigator without a "show" operation. With signedOutRoute:'login' it calls
    // show('login').
    void leave()
    {
        const std::optional<QString>& route = view().props().signedOutRoute;
        if (!route)
            return;
        const Value navigator = QuorlAmbient::peek(u"navigator"_qs);
        if (!navigator.isMap())
            return;
        if (auto show = navigator.toMap()->value(Value(u"show"_qs)).hostAs<QuorlInvocable>())
            (void)show->invoke({Value(*route)}, {});
    }

    std::shared_ptr<QuorlSession> m_session;
    // Read once at mount; moving the view to or from a design surface later does not change it.
    bool m_designPreview = false;
    // True from the moment a rebuild is posted until the posted callback runs.
    bool m_rebuildPending = false;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlSessionWidget::createState() const
{
    return std::make_unique<SessionState>();
}

// A child without one of the three ids stands in as the ready one while that slot is empty. For an
// unnamed A followed by B with id 'ready', A is taken first and B then replaces it; in the order
// B, A the slot is already filled and A is dropped. When an id occurs twice, the last child wins.
QuorlSessionSlots QuorlSessionSlots::of(const std::vector<QuorlElementRef>& children)
{
    QuorlSessionSlots slots;
    for (const QuorlElementRef& child : children) {
        const Value id = child->params().value(Value(u"id"_qs));
        const QString text = id.isString() ? id.toString() : QString();
        if (text == u"loading") {
            slots.loading = child;
            slots.named = true;
        } else if (text == u"signedOut") {
            slots.signedOut = child;
            slots.named = true;
        } else if (text == u"ready") {
            slots.ready = child;
            slots.named = true;
        } else if (!slots.ready) {
            slots.ready = child;
        }
    }
    return slots;
}

// Without named children there is nothing to choose from, so the ready child is shown for each
// status. Otherwise a missing slot falls back to the next best: with just 'loading' and 'ready'
// given, a signed-out session shows 'loading'. A signed-in session has no fallback and may yield
// null.
QuorlElementRef QuorlSessionSlots::shownFor(QuorlSessionStatus status, bool designPreview) const
{
    if (designPreview || !named)
        return ready;
    switch (status) {
    case QuorlSessionStatus::signedIn:
        return ready;
    case QuorlSessionStatus::signedOut:
        return signedOut ? signedOut : loading ? loading : ready;
    case QuorlSessionStatus::checking:
        return loading ? loading : signedOut ? signedOut : ready;
    }
    return ready;
}

tk::ViewPtr QuorlSessionBuilder::build(const QuorlParamsRef& params,
                                       const std::vector<QuorlElementRef>& children) const
{
    auto text = [&params](const char16_t* key, QString fallback = {}) {
        return params->getValue<QString>(Value(QString::fromUtf16(key)), std::move(fallback));
    };
    // "logoutPath" stays optional so that the session can tell an absent one from an empty one,
    // while the other paths become empty texts. An absent "transport" compares unequal to 'cookie'
    // and leaves the cookie mode off.
    QuorlSessionConfig config{
        .loginPath = text(u"loginPath"),
        .refreshPath = text(u"refreshPath"),
        .mePath = text(u"mePath"),
        .logoutPath = params->get<QString>(Value(u"logoutPath"_qs)),
        .accessField = text(u"accessField", u"access_token"_qs),
        .refreshField = text(u"refreshField", u"refresh_token"_qs),
        .expiresField = text(u"expiresField", u"expires_in"_qs),
        .cookie = params->get<QString>(Value(u"transport"_qs)) == u"cookie",
        .refreshRotates = params->getValue<bool>(Value(u"refreshRotates"_qs), true)};
    // The web site's session reads these; the native one has nothing to do with them.
    (void)params->get<QString>(Value(u"csrfCookie"_qs));
    (void)quorlRequiredOutputVariable(*params, u"csrfToken"_qs);
    return tk::make<QuorlSessionWidget>(
        {.key = params->getWidgetKey(),
         .config = std::move(config),
         .baseUrl = text(u"baseUrl"),
         .storageKey = text(u"storageKey", u"session"_qs),
         .signedOutRoute = params->get<QString>(Value(u"signedOutRoute"_qs)),
         .client = m_client,
         .storage = m_storage,
         .secrets = QuorlRegister::hooks().secrets,
         .cache = m_cache,
         .scopeId = params->scopeId(),
         .slots = QuorlSessionSlots::of(children),
         .user = quorlRequiredOutputVariable(*params, u"user"_qs),
         .signedIn = quorlRequiredOutputVariable(*params, u"signedIn"_qs),
         .accessToken = quorlRequiredOutputVariable(*params, u"accessToken"_qs),
         .pending = quorlRequiredOutputVariable(*params, u"pending"_qs),
         .status = quorlRequiredOutputVariable(*params, u"status"_qs),
         .error = quorlRequiredOutputVariable(*params, u"error"_qs),
         .signIn = quorlRequiredOutputVariable(*params, u"signIn"_qs),
         .signOut = quorlRequiredOutputVariable(*params, u"signOut"_qs),
         .refresh = quorlRequiredOutputVariable(*params, u"refresh"_qs),
         .acceptPair = quorlRequiredOutputVariable(*params, u"acceptPair"_qs)});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlSessionWidget)
