/*
 * Cuts a text into lines and shows each one to a set of checks before moving to the next, so their
 * calls interleave line by line.
 */
#include "analyzer/line_walk.h"

#include "analyzer/line_text.h"
#include "base/checks.h"

namespace quorl {

void walkLines(const QString& source, const std::vector<LineCheck*>& checks,
               const std::vector<std::vector<Diagnostic>*>& findings)
{
    HARD_CHECK(checks.size() == findings.size(), u"walkLines: one list of findings per check");
    if (checks.empty())
        return;
    const QStringView text(source);
    qsizetype start = 0;
    // The piece after the last line break is handed over before the loop ends: "a\n" gives "a" at
    // offset 0 and an empty line at 2, and an empty source gives one empty line.
    while (true) {
        const qsizetype lineBreak = text.indexOf(u'\n', start);
        const qsizetype end = lineBreak < 0 ? text.size() : lineBreak;
        TextLine line;
        line.start = int(start);
        line.text = text.sliced(start, end - start);
        line.trimmed = line.text.trimmed();
        line.blankIndent = blankIndentOf(line.text);
        for (std::size_t k = 0; k < checks.size(); ++k)
            checks[k]->line(line, *findings[k]);
        if (lineBreak < 0)
            break;
        start = lineBreak + 1;
    }
    for (std::size_t k = 0; k < checks.size(); ++k)
        checks[k]->finish(*findings[k]);
}

void walkLines(const QString& source, LineCheck& check, std::vector<Diagnostic>& findings)
{
    walkLines(source, std::vector<LineCheck*>{&check},
              std::vector<std::vector<Diagnostic>*>{&findings});
}

} // namespace quorl
