// The routes of the debug control server: what each path does and answers.

#include "base/number_text.h"
#include "common/app_logger.h"
#include "editing/debug_control_state.h"
#include "editing/frame_scheduler.h"
#include "editing/hidden_frame.h"
#include "editing/synthetic_input_target.h"
#include "editing/synthetic_keys.h"
#include "editing/synthetic_pointer.h"
#include "editing/synthetic_text.h"

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

using StatePtr = std::shared_ptr<DebugControlServer::State>;

// Used when "/screenshot" has no usable ?pr=, which includes a value that does not parse.
constexpr double kDefaultScreenshotRatio = 2.0;
// Fixed for "/webpreview", which does not read ?pr= at all.
constexpr double kWebPreviewRatio = 2.0;
// Pictures larger than this many device pixels per logical pixel are refused: the picture's
// memory grows with the square of the ratio.
constexpr double kMaxPixelRatio = 8.0;
// Nor smaller than this: below it a window is a few pixels wide, and tiny values (denormals)
// make sizes and scales that divide by the ratio meaningless.
constexpr double kMinPixelRatio = 0.1;
// The longest "/hover" settle; it also ends a second before the server would answer for the
// route.
constexpr std::int64_t kMaxSettleMillis = 10'000;
// Taken off the server's answer timeout in hover, so that the settle is over while there is still
// time to send the answer.
constexpr std::int64_t kSettleMarginMillis = 1'000;

const QByteArray kPngType = QByteArrayLiteral("image/png");

DebugAnswer text(const QString& body, int status = 200)
{
    return {status, body.toUtf8(), QByteArrayLiteral("text/plain; charset=utf-8")};
}

// Logs the error and answers 500 with the same message. Routes that answer 503 for something
// unavailable build that answer with text and leave no log entry.
DebugAnswer failed(const Error& error)
{
    LogFacade(QStringLiteral("debug-control"))
        .error(QString(QStringLiteral("error: ") + error.message));
    return text(error.message, 500);
}

// Tells three outcomes apart: a failed capture is 500, a capture that gave nothing or no bytes is
// 503, and the rest is the picture with 200. The outer test is for the Result, the inner one for
// the optional inside it.
DebugAnswer png(const PngCapture& capture)
{
    if (!capture)
        return failed(capture.error());
    if (!capture->has_value() || (*capture)->isEmpty())
        return text(QStringLiteral("not available (no boundary / no preview engine)"), 503);
    return {200, **capture, kPngType};
}

// The query of one request, read the way the routes read it.
class Query {
public:
    // Keeps its own copy of the values, so a Query passed by value into a coroutine stays usable
    // after the request it was read from is gone.
    explicit Query(const HttpRequest& request)
    {
        // When a key repeats, its last value counts.
        for (const auto& [key, value] : request.query)
            m_values.insert(key, value);
    }

    // A key that is present with an empty value gives an empty string, not a missing one; routes
    // that treat both alike do so with value_or.
    std::optional<QString> text(const char* key) const
    {
        const auto found = m_values.constFind(QString::fromLatin1(key));
        if (found == m_values.constEnd())
            return std::nullopt;
        return *found;
    }
    // A decimal number; missing when absent, unparsable or not finite.
    std::optional<double> number(const char* key) const
    {
        const std::optional<QString> value = text(key);
        if (!value)
            return std::nullopt;
        const std::optional<double> number = parseDouble(*value);
        // Infinities and NaN stop here, so the routes can compare coordinates and ratios and pass
        // them on without testing for them again.
        if (!number || !std::isfinite(*number))
            return std::nullopt;
        return number;
    }
    // A whole decimal number, with spaces around it allowed. "2.5", or a value too large for 64
    // bits, counts as missing, so the caller's default applies instead of a rounded or cut number.
    std::optional<std::int64_t> integer(const char* key) const
    {
        const std::optional<QString> value = text(key);
        if (!value)
            return std::nullopt;
        bool ok = false;
        const qlonglong number = value->trimmed().toLongLong(&ok, 10);
        return ok ? std::optional<std::int64_t>(number) : std::nullopt;
    }
    // Set only when its value is exactly "1".
    bool flag(const char* key) const { return text(key) == QStringLiteral("1"); }
    const QHash<QString, QString>& all() const { return m_values; }

private:
    QHash<QString, QString> m_values;
};

QString num(double value)
{
    return doubleToText(value);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// An answer known at once, as a task.
Task<DebugAnswer> ready(DebugAnswer answer)
{
    co_return answer;
}

// ---- Pictures

Task<PngCapture> captureWindow(StatePtr state, std::optional<double> pixelRatio)
{
    // The window gets its frame before the picture is taken. The state is held by value, so it
    // lives across each suspension; when the guarded wait gives false, the host is not touched
    // again and the answer is "nothing", which png turns into 503.
    auto drawing = state->server.guard(drawFrameWhileHidden(state->host->input().frameScheduler()));
    if (!co_await std::move(drawing))
        co_return PngCapture(std::nullopt);
    auto capturing = state->host->captureAppBoundary(pixelRatio.value_or(kDefaultScreenshotRatio));
    co_return co_await std::move(capturing);
}

Task<DebugAnswer> screenshot(StatePtr state, std::optional<double> pixelRatio)
{
    // A reference into the state, valid across the waits below because the coroutine holds its own
    // shared pointer to that state.
    const DebugPreviewOperations& previews = state->previews;
    // Without a freeze operation there is no live preview to hold still, so the window is captured
    // as it is.
    if (!previews.previewFreeze) {
        auto capturing = captureWindow(state, pixelRatio);
        const PngCapture capture = co_await std::move(capturing);
        co_return png(capture);
    }
    // The freeze has to finish before the capture begins, or the picture of the window could miss
    // the still image. If the guarded wait gives false, the route ends without capturing or
    // unfreezing.
    auto freezing = state->server.guard(previews.previewFreeze());
    if (!co_await std::move(freezing))
        co_return png(PngCapture(std::nullopt));
    // A failed capture comes back as a value and does not leave the function, so the unfreeze
    // below is reached in that case too; the answer is built only after it.
    auto capturing = captureWindow(state, pixelRatio);
    const PngCapture capture = co_await std::move(capturing);
    // The preview is live again whatever the capture gave (unless the editor is going away).
    if (previews.previewUnfreeze && state->server.alive())
        previews.previewUnfreeze();
    co_return png(capture);
}

// Hands the ratio on even when it is missing, so the preview applies its own default, where
// "/screenshot" would fall back to 2.0.
Task<DebugAnswer> preview(StatePtr state, std::optional<double> pixelRatio)
{
    if (!state->previews.previewCapture)
        co_return png(PngCapture(std::nullopt));
    auto capturing = state->previews.previewCapture(pixelRatio);
    const PngCapture capture = co_await std::move(capturing);
    co_return png(capture);
}

Task<DebugAnswer> webPreview(StatePtr state)
{
    if (!state->previews.webPreviewCapture)
        co_return png(PngCapture(std::nullopt));
    auto capturing = state->previews.webPreviewCapture(kWebPreviewRatio);
    const PngCapture capture = co_await std::move(capturing);
    co_return png(capture);
}

// ---- Router and window

DebugAnswer go(const StatePtr& state, const Query& query)
{
    // A missing route and an empty one are the same mistake and both get 400, before the router is
    // asked for.
    const QString route = query.text("route").value_or(QString());
    if (route.isEmpty())
        return text(QStringLiteral("missing ?route="), 400);
    if (!state->host->hasRouter())
        return text(QStringLiteral("no router mounted"), 503);
    // navigateTo swallows errors, so the "ok" below means that the navigation was requested, not
    // that the route exists.
    state->host->navigateTo(route);
    return text(QStringLiteral("ok: ") + route);
}

// A platform that does not serve the call is answered with 503 and the reason, as something
// unavailable and not as an internal error.
Task<DebugAnswer> maximize(StatePtr state)
{
    auto maximizing = state->host->maximizeWindow();
    const Result<void> result = co_await std::move(maximizing);
    if (!result)
        co_return text(QStringLiteral("maximize unavailable: ") + result.error().message, 503);
    co_return text(QStringLiteral("ok"));
}

// ---- Pointer

Task<DebugAnswer> hover(StatePtr state, Query query, Duration answerTimeout)
{
    SyntheticInputTarget& input = state->host->input();
    // Clearing wins over any coordinates in the same request: the pointer moves to (-1, -1), above
    // and to the left of the origin.
    if (query.flag("clear")) {
        injectHover(input, {-1, -1});
        co_return text(QStringLiteral("hover cleared"));
    }
    const std::optional<double> x = query.number("x");
    const std::optional<double> y = query.number("y");
    if (!x || !y)
        co_return text(QStringLiteral("need ?x=&y= (or ?clear=1)"), 400);
    injectHover(input, {*x, *y});
    // The longest wait this request can afford. An answer timeout of 5 s leaves 4000 ms, one of 30
    // s is held to 10000 ms, and one of a second or less leaves 0, so there is no wait.
    const std::int64_t longest = std::clamp<std::int64_t>(
        answerTimeout.inMilliseconds() - kSettleMarginMillis, 0, kMaxSettleMillis);
    // A missing or negative settle becomes 0. With a 5 s timeout, settle=60000 waits 4000 ms and
    // the request is still answered.
    const std::int64_t settle =
        std::clamp<std::int64_t>(query.integer("settle").value_or(0), 0, longest);
    if (settle > 0) {
        auto settling = delay(Duration::fromMilliseconds(settle));
        co_await std::move(settling);
    }
    co_return text(QStringLiteral("hover ") + num(*x) + u',' + num(*y));
}

DebugAnswer tap(const StatePtr& state, const Query& query)
{
    const std::optional<double> x = query.number("x");
    const std::optional<double> y = query.number("y");
    if (!x || !y)
        return text(QStringLiteral("need ?x=&y="), 400);
    injectTap(state->host->input(), {*x, *y});
    return text(QStringLiteral("tap ") + num(*x) + u',' + num(*y));
}

DebugAnswer drag(const StatePtr& state, const Query& query)
{
    const std::optional<double> x1 = query.number("x1");
    const std::optional<double> y1 = query.number("y1");
    const std::optional<double> x2 = query.number("x2");
    const std::optional<double> y2 = query.number("y2");
    if (!x1 || !y1 || !x2 || !y2)
        return text(QStringLiteral("need ?x1=&y1=&x2=&y2="), 400);
    // Clamped while still 64 bits wide, so a huge number cannot wrap when it becomes an int:
    // steps=1 gives 2, steps=500 gives 60, and no usable value gives 10.
    const int steps = int(std::clamp<std::int64_t>(query.integer("steps").value_or(10), 2, 60));
    // The route answers as soon as startDrag returns and waits for nothing further, so the answer
    // reports the drag's start and its step count.
    startDrag(state->host->input(), {*x1, *y1}, {*x2, *y2}, steps);
    return text(QStringLiteral("drag (") + num(*x1) + u',' + num(*y1) + QStringLiteral(")->(") +
                num(*x2) + u',' + num(*y2) + QStringLiteral(") steps=") + QString::number(steps));
}

DebugAnswer scroll(const StatePtr& state, const Query& query)
{
    const std::optional<double> x = query.number("x");
    const std::optional<double> y = query.number("y");
    const double dx = query.number("dx").value_or(0);
    const double dy = query.number("dy").value_or(0);
    // One direction is enough, so a missing dx or dy counts as 0; only when both are 0 is there
    // nothing to scroll.
    if (!x || !y || (dx == 0 && dy == 0))
        return text(QStringLiteral("need ?x=&y= and a non-zero ?dy= or ?dx="), 400);
    injectScroll(state->host->input(), {*x, *y}, {dx, dy});
    return text(QStringLiteral("scroll ") + num(*x) + u',' + num(*y) + QStringLiteral(" by ") +
                num(dx) + u',' + num(dy));
}

// ---- Keyboard and text

DebugAnswer type(const StatePtr& state, const Query& query)
{
    SyntheticInputTarget& input = state->host->input();
    const QString typed = repairMisencodedText(query.text("text").value_or(QString()));
    const bool submit = query.flag("submit");
    // The text goes in before any submit, and without a focused field the route ends here, so
    // nothing is submitted either.
    if (!injectText(input, typed, query.flag("replace")))
        return text(QStringLiteral("no focused text field"), 503);
    if (submit)
        injectSubmit(input, TextInputAction::done);
    input.frameScheduler().scheduleFrame();
    // QString counts UTF-16 units, so a character outside the basic plane, such as most emoji, is
    // reported as 2 chars.
    return text(QStringLiteral("typed ") + QString::number(typed.size()) +
                QStringLiteral(" chars") + (submit ? QStringLiteral(" + submit") : QString()));
}

DebugAnswer key(const StatePtr& state, const Query& query)
{
    SyntheticInputTarget& input = state->host->input();
    const QString name = query.text("name").value_or(QString()).toLower();
    // The four values go in by position, so their order matters. "control" and "ctrl" are two
    // spellings of the same modifier.
    const KeyModifiers modifiers{query.flag("alt"), query.flag("control") || query.flag("ctrl"),
                                 query.flag("meta"), query.flag("shift")};
    // Three outcomes: an error means that injecting failed (500), false means that the name is not
    // known (400, with the known names), and true means that the key was pressed.
    const Result<bool> pressed = injectKeyPress(input, name, modifiers);
    if (!pressed)
        return text(QStringLiteral("key inject failed: ") + pressed.error().message, 500);
    if (!*pressed)
        return text(QStringLiteral("unknown ?name= (have: ") +
                        debugKeyNames().join(QStringLiteral(", ")) + QStringLiteral(", a-z)"),
                    400);
    input.frameScheduler().scheduleFrame();
    return text(QStringLiteral("key ") + name + QStringLiteral(" (meta=") +
                boolText(modifiers.meta) + QStringLiteral(" shift=") + boolText(modifiers.shift) +
                u')');
}

DebugAnswer submit(const StatePtr& state, const Query& query)
{
    SyntheticInputTarget& input = state->host->input();
    if (!injectSubmit(input, textInputActionNamed(query.text("action").value_or(QString()))))
        return text(QStringLiteral("no focused text field"), 503);
    input.frameScheduler().scheduleFrame();
    return text(QStringLiteral("submitted"));
}

// ---- Hooks

QString hookList(const DebugControlServer::State& state)
{
    QStringList names;
    for (const auto& entry : state.hooks)
        names << entry.first;
    return names.join(QStringLiteral(", "));
}

Task<DebugAnswer> hook(StatePtr state, Query query, QByteArray method)
{
    const std::optional<QString> name = query.text("name");
    // Without a name, or with "?", the route lists the hooks and runs nothing. An empty name is
    // not a request for the list: it is looked up like any other.
    if (!name || *name == u"?")
        co_return text(QStringLiteral("hooks: ") + hookList(*state));
    // Checked before the hook is looked up or run, so a GET cannot change state through it. The
    // 405 answer names the permitted method in Allow, as HTTP requires.
    if (state->postOnlyHooks.contains(*name) && method != "POST") {
        DebugAnswer refused = text(
            QStringLiteral("hook \"") + *name + QStringLiteral("\" changes state: use POST"), 405);
        refused.headers.append({QByteArrayLiteral("Allow"), QByteArrayLiteral("POST")});
        co_return refused;
    }
    // The hook receives the whole query, including the "name" entry that selected it.
    auto invoking = invokeDebugHook(state, *name, query.all());
    // Two layers: an empty optional means that there is no such hook (404), while an error inside
    // it comes from a hook that ran and failed (500, logged).
    const std::optional<Result<QString>> answer = co_await std::move(invoking);
    if (!answer)
        co_return text(QStringLiteral("no hook \"") + *name + QStringLiteral("\" (have: ") +
                           hookList(*state) + u')',
                       404);
    if (!*answer)
        co_return failed(answer->error());
    co_return text(**answer);
}

} // namespace

Task<std::optional<Result<QString>>> invokeDebugHook(StatePtr state, QString name,
                                                     QHash<QString, QString> query)
{
    auto found = std::find_if(state->hooks.begin(), state->hooks.end(),
                              [&](const auto& entry) { return entry.first == name; });
    if (found == state->hooks.end())
        co_return std::nullopt;
    // Copied: the hook may be removed while it runs.
    const DebugControlServer::Hook operation = found->second;
    // The copy stays in this coroutine's frame until the wait ends, so whatever the hook's
    // callable captured is still there while its task runs. The iterator is not used once the task
    // has started.
    auto running = operation(std::move(query));
    co_return co_await std::move(running);
}

// Not a coroutine itself: it picks the route and returns its task. Routes wrapped in ready do
// their work during this call, while the others take the state and query by value because their
// tasks outlive the locals here.
Task<DebugAnswer> answerDebugRequest(StatePtr state, HttpRequest request)
{
    const Query query(request);
    // A ?pr= that is not a finite number counts as missing, so it selects the default and is not
    // refused.
    const std::optional<double> pixelRatio = query.number("pr");
    const QString& path = request.path;
    const bool takesPixelRatio = path == u"/screenshot" || path == u"/preview";
    // Both limits are allowed: 0.1 and 8 pass, 0.05 and 8.5 get 400. The other routes ignore ?pr=,
    // so a bad value there does no harm to the request.
    if (takesPixelRatio && pixelRatio &&
        !(*pixelRatio >= kMinPixelRatio && *pixelRatio <= kMaxPixelRatio))
        return ready(text(QStringLiteral("?pr= must be from ") + num(kMinPixelRatio) +
                              QStringLiteral(" to ") + num(kMaxPixelRatio),
                          400));
    if (path == u"/screenshot")
        return screenshot(state, pixelRatio);
    if (path == u"/preview")
        return preview(state, pixelRatio);
    if (path == u"/webpreview")
        return webPreview(state);
    if (path == u"/go")
        return ready(go(state, query));
    // The only route that is given the answer timeout, since its wait is chosen by the caller and
    // has to fit inside it.
    if (path == u"/hover")
        return hover(state, query, request.answerTimeout);
    if (path == u"/tap")
        return ready(tap(state, query));
    if (path == u"/drag")
        return ready(drag(state, query));
    if (path == u"/scroll")
        return ready(scroll(state, query));
    if (path == u"/type")
        return ready(type(state, query));
    if (path == u"/key")
        return ready(key(state, query));
    if (path == u"/submit")
        return ready(submit(state, query));
    if (path == u"/hook")
        return hook(state, query, request.method);
    if (path == u"/maximize")
        return maximize(state);
    // Paths are compared exactly, so a different case or a trailing slash also ends here, with 404
    // and an empty body.
    return ready(DebugAnswer{404, QByteArray()});
}

} // namespace quorl
