/*
 * Runs one browser operation as a tool call and words its outcome as markdown or an image. The
 * arguments are checked before anything else, then the handler is asked and awaited, and its
 * answer map goes to the reply text or, for a screenshot, to an image result. A missing answer is
 * reported as a missing session, while an answer that carries an error is passed on as that error.
 */
#include "mcp_tools/browser_tools.h"

#include "base/value_map.h"
#include "engine_host/bytes_value.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

namespace quorl {

using namespace tool_args;

namespace {

const QString kNoSession = u"No browser session — call `quorl_browser_open {url}` first."_qs;

// Gives the finished error text, or nothing when the call may go on. A `url` of blanks counts as
// missing; operations not named here pass unchecked.
std::optional<QString> refusedArguments(const QString& op, const Value& args)
{
    const Value url = arg(args, u"url");
    const bool urlGiven = url.isString() && !url.toString().trimmed().isEmpty();
    // A `preview` equal to true stands in for the `url`; with another value the `url` is still
    // needed.
    if (op == u"open" && !(arg(args, u"preview") == Value(true)) && !urlGiven) {
        return mdSections(
            {mdError(u"`url` is required — or `preview:true` for the project's own site."_qs),
             mdUsage(u"quorl_browser_open"_qs,
                     {u"{url, width?, height?}"_qs, u"{preview:true, width?, height?}"_qs})});
    }
    if (op == u"navigate" && !urlGiven) {
        return mdSections({mdError(u"`url` is required."_qs),
                           mdUsage(u"quorl_browser_navigate"_qs, {u"{url}"_qs})});
    }
    if (op == u"resize" && !(arg(args, u"width").isNumber() && arg(args, u"height").isNumber())) {
        return mdSections({mdError(u"`width` and `height` are required."_qs),
                           mdUsage(u"quorl_browser_resize"_qs, {u"{width, height}"_qs})});
    }
    return std::nullopt;
}

QString pageText(const Value& answer)
{
    return u"Page: " + fieldText(answer, u"title") + u" — " + fieldText(answer, u"url") +
           u"\nViewport: " + fieldText(answer, u"width") + u"×" + fieldText(answer, u"height") +
           u", document height: " + fieldText(answer, u"documentHeight") + u"px";
}

// Keeps the start and tells how much was dropped: a text of 20,500 characters keeps 20,000 and
// ends in "…(+500 characters)".
QString cutText(QString text)
{
    if (text.size() <= kBrowserTextLimit)
        return text;
    const qsizetype cut = text.size() - kBrowserTextLimit;
    text.truncate(kBrowserTextLimit);
    return text + u"…(+" + QString::number(cut) + u" characters)";
}

QString reply(const QString& op, const Value& answer)
{
    if (op == u"scroll") {
        return u"Scrolled to y=" + fieldText(answer, u"scrollY") + u"px; document height " +
               fieldText(answer, u"documentHeight") + u"px, viewport " +
               fieldText(answer, u"viewportHeight") + u"px.";
    }
    if (op == u"click") {
        return u"Clicked. Now at " + fieldText(answer, u"url") + u"; document " +
               fieldText(answer, u"documentHeight") + u"px.";
    }
    if (op == u"text")
        return cutText(fieldText(answer, u"text"));
    if (op == u"close")
        return u"Closed."_qs;
    // Operations without wording of their own, such as open, navigate and resize, report the page
    // they end on.
    return pageText(answer);
}

} // namespace

Task<Value> callBrowserTool(ToolOpHandler handler, QString op, Value args)
{
    // Comes before the handler check, so a malformed call gets its usage even where there is no
    // browser.
    if (const auto refused = refusedArguments(op, args))
        co_return mdResult(*refused, true);
    if (!handler)
        co_return mdErrorResult(u"Browser not available in this editor."_qs);
    auto asking = handler(op, args);
    const std::optional<Value> answer = co_await std::move(asking);
    if (!answer)
        co_return mdErrorResult(kNoSession);
    if (const auto error = answerError(*answer))
        co_return mdErrorResult(*error);
    if (op == u"screenshot") {
        const QByteArray* png = bytesOf(field(*answer, u"png"));
        if (!png)
            co_return mdErrorResult(u"The browser returned no image."_qs);
        co_return mdImageResult(*png);
    }
    co_return mdResult(reply(op, *answer));
}

} // namespace quorl
