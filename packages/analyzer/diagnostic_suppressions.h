#pragma once

// Ignore directives written in markup comments:
//   // quorl:ignore code1,code2 reason        silences the codes on the next content line
//   // quorl:ignore-file code1 reason         silences the codes on every line
// DiagnosticSuppressions reads a document's directives; insertIgnoreDirective writes one.

#include "base/result.h"

#include <QHash>
#include <QString>

#include <map>
#include <optional>

namespace quorl {

class DiagnosticSuppressions {
public:
    // Reads every directive of the source. Nothing in a source makes reading fail.
    [[nodiscard]] static DiagnosticSuppressions parse(const QString& source);

    // Covered 0-based line to (wire code to reason).
    [[nodiscard]] const std::map<int, QHash<QString, QString>>& byLine() const { return m_byLine; }
    // Wire code to reason.
    [[nodiscard]] const QHash<QString, QString>& fileWide() const { return m_fileWide; }
    [[nodiscard]] bool isEmpty() const { return m_byLine.empty() && m_fileWide.isEmpty(); }
    // Whether a directive covers `code` on the 0-based `line`.
    [[nodiscard]] bool suppresses(const QString& code, int line) const;

private:
    std::map<int, QHash<QString, QString>> m_byLine;
    QHash<QString, QString> m_fileWide;
};

// The source with a directive for `code` added: for the 0-based `line` (extending a directive in
// the comment block just above it), or for the whole file when no line is given. Returns the
// same text when the code is already named. Fails ("analyzer.not_catalogued") for a code that is
// not a catalogued wire code and ("analyzer.line_out_of_range") for a line the source does not
// have. Line breaks in the reason become blanks, so a reason never adds lines.
[[nodiscard]] Result<QString> insertIgnoreDirective(const QString& source, const QString& code,
                                                    std::optional<int> line, const QString& reason);

} // namespace quorl
