/*
 * Renders the editor's state as text behind a marker at the end of a prompt, and cuts that block
 * off again when the prompt comes back from the transcript. Building and stripping depend on the
 * same marker constant, so they must change together. A separate key condenses the context into
 * one string that can be compared with an earlier one. The last functions build the shell command
 * that opens a folder in this editor.
 */
#include "agent_cli/cli_prompt_builder.h"

#include "agent_cli/cli_workspace_files.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace quorl {

namespace {

// Trims the end only, so the indentation of a first code line survives, which QString::trimmed
// would remove.
QString trimmedEnd(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

} // namespace

QString CliPromptBuilder::build(const std::optional<AgentMessageContext>& context,
                                bool includeContext, const QString& text)
{
    if (!includeContext || !context || context->isEmpty())
        return text;
    // The marker starts with a line break and a rule, so a prompt that merely mentions the label
    // within a sentence is not taken for a block when stripping.
    return text + cliContextBlockMarker + QLatin1Char('\n') + renderContext(*context);
}

QString CliPromptBuilder::renderContext(const AgentMessageContext& context)
{
    QStringList lines{QStringLiteral("The user attached their current editor context "
                                     "(authoritative — prefer it over guessing; use MCP tools only "
                                     "to fetch more detail):")};
    if (context.workspace && !context.workspace->isEmpty()) {
        lines << QStringLiteral("- ") + context.workspace->title + QStringLiteral(" [") +
                     context.workspace->kind + QLatin1Char(']');
        for (const QString& line : context.workspace->lines)
            lines << QStringLiteral("  ") + line;
    }
    // Gives "name (file:12:5)" when all parts are known, "name (file:12)" without a column and
    // "name (file:?)" without a line. Without a file, the line and column are left out altogether.
    if (const auto& selection = context.previewSelection) {
        QString line = QStringLiteral("- Selected in live preview: ") + selection->name;
        if (selection->file) {
            line += QStringLiteral(" (") + *selection->file + QLatin1Char(':') +
                    (selection->line ? QString::number(*selection->line) : QStringLiteral("?"));
            if (selection->column)
                line += QLatin1Char(':') + QString::number(*selection->column);
            line += QLatin1Char(')');
        }
        lines << line;
        for (const QString& detail : selection->detailLines())
            lines << QStringLiteral("  ") + detail;
    }
    const auto& code = context.codeSelection;
    if (code) {
        lines << QStringLiteral("- Code selection: ") + code->path + QLatin1Char(':') +
                     QString::number(code->startLine) + QLatin1Char('-') +
                     QString::number(code->endLine);
        // Blank code is skipped, but its path and line range are still listed above. Trimming the
        // end keeps the closing fence directly below the last code line.
        if (code->text && !code->text->trimmed().isEmpty())
            lines << QStringLiteral("  ```\n") + trimmedEnd(*code->text) +
                         QStringLiteral("\n  ```");
    }
    // The active tab is named only if the code selection has not already named the same path.
    if (context.activeTabPath && !context.activeTabPath->isEmpty() &&
        (!code || code->path != *context.activeTabPath))
        lines << QStringLiteral("- Active editor tab: ") + *context.activeTabPath;
    // A source that describes itself as nothing adds no line, rather than an empty "Preview:"
    // entry.
    if (context.previewSource) {
        if (std::optional<QString> description = context.previewSource->describe())
            lines << QStringLiteral("- Preview: ") + *description;
    }
    if (context.previewErrors && !context.previewErrors->isEmpty()) {
        lines << QStringLiteral("- Live preview has errors (fix these — the layout is broken):");
        for (const QString& error : *context.previewErrors)
            lines << QStringLiteral("  - ") + error;
    }
    if (context.diagnostics && !context.diagnostics->isEmpty()) {
        lines << QStringLiteral("- Analyzer diagnostics for the open file (static analysis — real "
                                "defects even when the preview looks fine; a null read renders as "
                                "EMPTY, not as an error):");
        for (const QString& item : *context.diagnostics)
            lines << QStringLiteral("  - ") + item;
    }
    if (context.attachments && !context.attachments->empty()) {
        lines << QStringLiteral("- Attached files (the user attached these — Read each before "
                                "responding). These paths are outside the project: to USE one in "
                                "markup, `mcp__quorl-editor__quorl_add_asset` it first and "
                                "reference the path it returns:");
        for (const AttachmentRef& attachment : *context.attachments)
            lines << QStringLiteral("  - ") + attachment.path;
    }
    return lines.join(QLatin1Char('\n'));
}

QString CliPromptBuilder::stripAppendedContext(const QString& input)
{
    // Matches only when the wrapper spans the whole text. The lazy group is still held to the end
    // anchor, so a closing tag in the middle of the content does not end the match early. The dot
    // must match line breaks, as pasted prompts often have several lines.
    static const QRegularExpression pasted(
        QStringLiteral("^\\s*<pasted_content\\b[^>]*>\\n?(.*?)\\n?</pasted_content\\b[^>]*>\\s*$"),
        QRegularExpression::DotMatchesEverythingOption);
    QString text = input;
    const QRegularExpressionMatch match = pasted.match(text);
    // Unwrapping has to come first: otherwise cutting at the marker would remove the closing tag
    // and the wrapper would no longer match.
    if (match.hasMatch())
        text = match.captured(1);
    // build puts its block last, so searching from the end spares an earlier block that the person
    // quoted in the prompt. Whitespace before the block goes too, so a prompt's own trailing
    // blanks are not restored.
    const qsizetype block = text.lastIndexOf(cliContextBlockMarker);
    if (block >= 0)
        text = trimmedEnd(text.left(block));
    // Runs on what the first cut left and takes the first match, so everything from the earliest
    // open-files trailer onwards is dropped.
    const qsizetype trailer = text.indexOf(cliOpenFilesMarker);
    if (trailer >= 0)
        text = trimmedEnd(text.left(trailer));
    return text;
}

QString cliContextKey(const std::optional<AgentMessageContext>& context)
{
    if (!context || context->isEmpty())
        return {};
    // Stands in for an absent value, so each field keeps its place in the key and a value cannot
    // pass for its neighbour's. An absent list gives "null" while an empty one gives an empty
    // string, so those two differ.
    const QString null = QStringLiteral("null");
    const auto text = [&](const std::optional<QString>& value) { return value.value_or(null); };
    const auto number = [&](std::optional<int> value) {
        return value ? QString::number(*value) : null;
    };
    const auto& workspace = context->workspace;
    const auto& selection = context->previewSelection;
    const auto& code = context->codeSelection;
    QStringList attachments;
    if (context->attachments) {
        for (const AttachmentRef& attachment : *context->attachments)
            attachments << attachment.path;
    }
    // The order is part of the key, so keys compare only with others built by this same list. The
    // preview selection counts by name, file and line; a change of its column or detail lines
    // alone leaves the key equal.
    const QStringList values{
        workspace ? workspace->kind : null,
        workspace ? workspace->title : null,
        workspace ? workspace->lines.join(QLatin1Char('|')) : null,
        selection ? selection->name : null,
        selection ? text(selection->file) : null,
        selection ? number(selection->line) : null,
        code ? code->path : null,
        code ? QString::number(code->startLine) : null,
        code ? QString::number(code->endLine) : null,
        text(context->activeTabPath),
        context->previewSource ? text(context->previewSource->describe()) : null,
        context->attachments ? attachments.join(QLatin1Char('|')) : null,
        context->previewErrors ? context->previewErrors->join(QLatin1Char('|')) : null,
    };
    return values.join(QChar(0x00A6));
}

QString launchEditorCommand(const QString& folder, const QString& executable)
{
    return shellQuoted(executable) + QStringLiteral(" --open ") + shellQuoted(folder);
}

// Needs the QCoreApplication object to exist, since Qt derives the executable's path from it.
QString launchEditorCommandForThisBuild(const QString& folder)
{
    return launchEditorCommand(folder, QCoreApplication::applicationFilePath());
}

} // namespace quorl
