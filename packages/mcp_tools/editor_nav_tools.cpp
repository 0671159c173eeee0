/*
 * Passes an editor action or a query to its handler and turns the outcome into Markdown. Both
 * calls take the same path: a missing handler and a missing answer are separate errors, and the
 * success text comes after those checks. For an action that text is built from the request, and
 * the answer is examined just for an error. For the query the answer itself is rendered, section
 * by section.
 */
#include "mcp_tools/editor_nav_tools.h"

#include "base/value_map.h"
#include "base/value_text.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

namespace quorl {

using namespace tool_args;

namespace {

QString acknowledgement(const QString& op, const Value& args)
{
    if (op == u"open_tab") {
        QString line = u"✓ Opened " + mdCodeSpan(fieldText(args, u"path"));
        // The line is optional when a tab is opened, so it is mentioned if the request had one.
        if (!arg(args, u"line").isNull())
            line += u" at line " + fieldText(args, u"line");
        return line;
    }
    if (op == u"focus_tab")
        return u"✓ Focused tab"_qs;
    if (op == u"close_tab")
        return u"✓ Closed tab"_qs;
    if (op == u"goto_line")
        return u"✓ Cursor → line " + fieldText(args, u"line");
    if (op == u"set_code_selection")
        return u"✓ Selection set"_qs;
    return u"✓ Done"_qs;
}

// focus_tab goes on with a non-blank path or a whole-number index.
bool focusTargetGiven(const Value& args)
{
    const Value path = arg(args, u"path");
    const Value index = arg(args, u"index");
    // A blank path does not count, but an index can still carry the request: a path of blanks with
    // index 0 passes. The index must be a whole number, and its range is not checked here.
    return (path.isString() && !path.toString().trimmed().isEmpty()) || index.isInt();
}

void addActiveFileSections(const Value& file, QStringList& sections)
{
    QString head = mdH(u"Active file"_qs) + u'\n' + mdCodeSpan(fieldText(file, u"path"));
    const Value cursor = field(file, u"cursor");
    // The position is shown when both halves are there; a line without a column adds nothing.
    if (!field(cursor, u"line").isNull() && !field(cursor, u"column").isNull())
        head += u" — cursor " + fieldText(cursor, u"line") + u':' + fieldText(cursor, u"column");
    sections.append(head);
    const Value selection = field(file, u"selection");
    if (selection.isMap()) {
        sections.append(
            mdH(u"Selection"_qs, 3) + u'\n' + fieldText(selection, u"startLine") + u':' +
            fieldText(selection, u"startColumn") + u"…" + fieldText(selection, u"endLine") + u':' +
            fieldText(selection, u"endColumn") + u'\n' + mdCode(fieldText(selection, u"text")));
    }
    // Empty content still gets its section, which tells an empty file from one whose content was
    // not sent.
    if (hasField(file, u"content") && !field(file, u"content").isNull())
        sections.append(mdH(u"Content"_qs, 3) + u'\n' + mdCode(fieldText(file, u"content")));
}

} // namespace

Task<Value> callEditorNavTool(ToolOpHandler handler, QString op, Value args)
{
    // Tested before the handler, so a malformed request is answered with the usage examples even
    // when no editor is there.
    if (op == u"focus_tab" && !focusTargetGiven(args)) {
        co_return mdResult(
            mdSections({mdError(u"quorl_focus_tab needs `path` OR `index` (one of them)."_qs),
                        mdUsage(u"quorl_focus_tab"_qs,
                                {u"{path:\"quorl/main.quorl\"}"_qs, u"{index:0}"_qs})}),
            true);
    }
    if (!handler)
        co_return mdErrorResult(u"Editor not available."_qs);
    auto asking = handler(op, args);
    const std::optional<Value> answer = co_await std::move(asking);
    if (!answer)
        co_return mdErrorResult(u"No editor connected."_qs);
    // An error in the answer must be caught here, since the acknowledgement below would otherwise
    // report success from the arguments alone.
    if (const auto error = answerError(*answer))
        co_return mdErrorResult(*error);
    co_return mdResult(acknowledgement(op, args));
}

Task<Value> callGetActiveEditorTool(ToolQueryHandler handler)
{
    if (!handler)
        co_return mdErrorResult(u"Editor not available."_qs);
    auto asking = handler();
    const std::optional<Value> answer = co_await std::move(asking);
    if (!answer)
        co_return mdErrorResult(u"No editor connected."_qs);
    co_return mdResult(activeEditorMarkdown(*answer));
}

QString activeEditorMarkdown(const Value& answer)
{
    // Both parts are written in every case, with "none" standing for whatever is missing, so the
    // reader can tell an empty editor from an omitted section.
    QStringList sections;
    const Value file = field(answer, u"activeFile");
    if (file.isMap())
        addActiveFileSections(file, sections);
    else
        sections.append(u"**Active file:** none"_qs);
    const ValueList open = fieldList(answer, u"openFiles");
    if (open.empty()) {
        sections.append(u"**Open files:** none"_qs);
    } else {
        QStringList paths;
        for (const Value& path : open)
            paths.append(mdCodeSpan(valueToText(path)));
        sections.append(mdH(u"Open files (" + QString::number(open.size()) + u')') + u'\n' +
                        mdBullets(paths));
    }
    return mdSections(sections);
}

} // namespace quorl
