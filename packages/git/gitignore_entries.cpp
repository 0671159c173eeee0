/*
 * Completes a .gitignore text line by line: it renames the older skills entry, collects the
 * required lines that are absent and appends them at the end, or returns nothing when neither step
 * changed the text.
 */
#include "git/gitignore_entries.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorl {

namespace {

const QStringList& requiredLines()
{
    static const QStringList lines = {u".quorl/"_qs, u".claude/skills/quorl-*/"_qs,
                                      u".claude/rules/quorl-*.md"_qs,
                                      u".claude/agents/quorl-*.md"_qs, u".mcp.json"_qs};
    return lines;
}

} // namespace

std::optional<QString> ensureGitignoreEntries(const std::optional<QString>& text)
{
    const QString current = text.value_or(QString());
    const QString lineBreak = current.contains(u"\r\n") ? u"\r\n"_qs : u"\n"_qs;
    static const QRegularExpression lineEnd(u"\r?\n"_qs);
    QStringList lines = current.split(lineEnd);
    bool replaced = false;
    QStringList trimmed;
    for (QString& line : lines) {
        if (line.trimmed() == u".claude/skills/") {
            line = u".claude/skills/quorl-*/"_qs;
            replaced = true;
        }
        // Collected after the renaming, so a renamed line counts as present and is not appended
        // again.
        trimmed << line.trimmed();
    }
    QStringList missing;
    for (const QString& required : requiredLines()) {
        if (!trimmed.contains(required))
            missing << required;
    }
    if (missing.isEmpty() && !replaced)
        return std::nullopt;
    QString result = lines.join(lineBreak);
    // Closes an unfinished last line, so that the first added line does not run on from it; an
    // empty text gets no leading break.
    if (!result.isEmpty() && !result.endsWith(u'\n'))
        result += lineBreak;
    for (const QString& line : missing)
        result += line + lineBreak;
    return result;
}

} // namespace quorl
