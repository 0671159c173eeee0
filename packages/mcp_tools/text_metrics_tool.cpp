/*
 * Checks the arguments of a text-measuring call, passes them to a handler and writes the answer as
 * a Markdown table. call runs the whole path: it validates, builds a fresh request map, waits for
 * the handler and gives the reply to describe. Each failure on the way ends the call early with an
 * error result that carries the tool's prefix. describe keeps no state and copes with missing
 * fields, so it can be used on an answer by itself.
 */
#include "mcp_tools/text_metrics_tool.h"

#include "base/value_map.h"
#include "base/value_text.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

#include <cmath>

namespace quorl {

namespace {

const QString kMetricsPrefix = u"quorl_text_metrics: "_qs;

Value errorResult(const QString& text)
{
    return mdErrorResult(kMetricsPrefix + text);
}

QString shownText(const Value& text)
{
    return text.isString() ? text.toString() : valueToText(text);
}

// Whole numbers without decimals, others with one; "—" for anything but a number.
QString length(const Value& value)
{
    // 62 is shown as “62” and 74.4 as “74.4”. The test comes before rounding, so 74.96 is shown as
    // “75.0”.
    if (!value.isNumber())
        return u"—"_qs;
    const double number = value.toNumber();
    if (std::floor(number) == number)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'f', 1);
}

bool allTexts(const ValueList& texts)
{
    for (const Value& text : texts)
        if (!text.isString())
            return false;
    return true;
}

} // namespace

TextMetricsTool::TextMetricsTool(ToolArgsHandler measure)
    : m_measure(std::move(measure))
{}

// A coroutine that takes the tool and the arguments by value: its frame then owns both, and the
// handler stays alive across the wait even if the caller's tool is gone.
Task<Value> TextMetricsTool::call(TextMetricsTool tool, Value args)
{
    const Value texts = tool_args::arg(args, u"texts");
    if (!texts.isList() || texts.toList()->empty() || !allTexts(*texts.toList()))
        co_return errorResult(u"`texts` must be a non-empty list of strings."_qs);
    const Value style = tool_args::arg(args, u"style");
    if (!style.isMap())
        co_return errorResult(u"`style` must be a TextStyle object, e.g. `{\"fontSize\": 62, "
                              u"\"fontWeight\": \"w800\"}`."_qs);
    // Tested after the arguments, so a malformed call is told about its arguments even when there
    // is no handler.
    if (!tool.m_measure)
        co_return errorResult(u"no preview to measure in — open the project in the editor."_qs);
    auto request = std::make_shared<ValueMap>();
    request->insert(Value(u"texts"_qs), Value::list(*texts.toList()));
    // The style goes into a map of its own, so the request does not share the top-level map of the
    // caller's arguments.
    request->insert(Value(u"style"_qs), Value(std::make_shared<ValueMap>(*style.toMap())));
    // Only a number is a width; anything else leaves the texts on one line.
    if (const Value width = tool_args::arg(args, u"maxWidth"); width.isNumber())
        request->insert(Value(u"maxWidth"_qs), width);
    auto measuring = tool.m_measure(Value(std::move(request)));
    const std::optional<Value> answer = co_await std::move(measuring);
    // An empty optional means no answer came at all; a failure the preview reports itself arrives
    // as a string in “error” and is passed on below.
    if (!answer)
        co_return errorResult(u"the preview did not answer."_qs);
    if (const Value error = tool_args::field(*answer, u"error"); error.isString())
        co_return errorResult(error.toString());
    co_return mdResult(describe(*answer));
}

QString TextMetricsTool::describe(const Value& answer)
{
    // Any other value of “units”, or none, is reported as logical pixels.
    const bool scene = tool_args::field(answer, u"units") == Value(u"scene"_qs);
    QStringList lines{u"Measured in "_qs +
                          (scene ? u"scene units"_qs : u"logical pixels (no scene in the preview)"_qs) +
                          u'.',
                      QString(), u"| text | lines | line height | height | width |"_qs,
                      u"|---|---|---|---|---|"_qs};
    // Gathered while the rows are written, so that one note after the table can name all the texts
    // concerned.
    QStringList nearEdge;
    for (const Value& result : tool_args::fieldList(answer, u"results")) {
        if (!result.isMap())
            continue;
        const QString text = shownText(tool_args::field(result, u"text"));
        // The cells must keep the order of the header row above.
        lines.append(mdTableRow({text, valueToText(tool_args::field(result, u"lines")),
                                 length(tool_args::field(result, u"lineHeight")),
                                 length(tool_args::field(result, u"height")),
                                 length(tool_args::field(result, u"width"))}));
        if (tool_args::field(result, u"nearEdge") == Value(true))
            nearEdge.append(u"“" + mdCellText(text) + u"”");
    }
    if (!nearEdge.isEmpty())
        lines << QString()
              << u"A line of " + nearEdge.join(u", "_qs) +
                     u" is near the edge of `maxWidth`: a preview of another size may wrap it "
                     u"differently.";
    const Value family = tool_args::field(answer, u"fontFamily");
    // The fallback note needs an explicit false; an answer without “fontLoaded” adds no warning.
    if (family.isString() && tool_args::field(answer, u"fontLoaded") == Value(false))
        lines << QString()
              << u"The family " + mdCodeSpan(family.toString()) +
                     u" is not loaded in the preview: these numbers are for the fallback font.";
    QString text = lines.join(u'\n');
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

} // namespace quorl
