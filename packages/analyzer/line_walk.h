#pragma once

// The one walk over the lines of a page that feeds every line check of an analysis: the page is
// cut into lines once, and what each check reads first of a line (its indent, its text without
// the white space around it) is worked out once, instead of by every check on its own walk.

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace quorl {

struct Diagnostic;

// One line of the page, without its line break.
struct TextLine {
    // The offset of the line's first character in the source.
    int start = 0;
    QStringView text;
    // The line without the white space at either end (QStringView::trimmed).
    QStringView trimmed;
    // The count of leading blanks and tabs.
    int blankIndent = 0;

    // The offset just after the line's last character.
    [[nodiscard]] int end() const { return start + int(text.size()); }
};

// One line check's pass over one page: handed every line in order, then told the walk is over.
// It appends its findings to the list it is given, always the same list for one pass.
class LineCheck {
public:
    virtual ~LineCheck() = default;
    virtual void line(const TextLine& line, std::vector<Diagnostic>& findings) = 0;
    virtual void finish(std::vector<Diagnostic>& findings) { (void)findings; }
};

// Walks the lines of `source` (cut at each "\n"; a page that ends with a line break ends with an
// empty line) once, handing each to every check with that check's own list of findings
// (`findings[k]` for `checks[k]`), then finishes every check in order.
void walkLines(const QString& source, const std::vector<LineCheck*>& checks,
               const std::vector<std::vector<Diagnostic>*>& findings);

// Runs one check on its own walk over `source`.
void walkLines(const QString& source, LineCheck& check, std::vector<Diagnostic>& findings);

} // namespace quorl
