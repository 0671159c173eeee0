/*
 * Reports nodes whose on-screen text is source syntax instead of a value. Each node's trimmed text
 * goes through three tests in a fixed order: an interpolation hole, a namespace call, then a
 * dotted catalogue path. The first match wins, so a node yields at most one finding, and findings
 * follow the order of model.nodes.
 */
#include "mcp_tools/vision/checks/check_support.h"
#include "mcp_tools/vision/checks/screen_checks.h"

#include "analyzer/flat_interpolation_validator.h"
#include "element_parser/functions/expression_namespaces.h"

#include <QRegularExpression>

namespace quorl::screen_checks {

namespace {

// The file extensions a strings or theme path may end in when it names a file rather than a
// catalogue key ("strings.json", "theme.png").
bool endsInFileExtension(const QString& path)
{
    // Entries must be lower case, because the segment looked up here has been lowered first; that
    // is how "theme.PNG" still counts as a file.
    static const QStringList extensions = {u"json"_qs,  u"arb"_qs, u"yaml"_qs, u"yml"_qs, u"md"_qs,
                                           u"quorl"_qs, u"png"_qs, u"svg"_qs,  u"cpp"_qs};
    // Takes what follows the last dot: "strings.home.title" gives "title", "strings.json" gives
    // "json".
    const QString last = path.section(u'.', -1).toLower();
    return extensions.contains(last);
}

// A dotted path into the strings or theme catalogue that was shown instead of being looked up.
bool isCatalogPath(const QString& text)
{
    // Anchored at both ends, so the whole text has to be a path: "theme.colors.accent" matches,
    // while "theme" alone or a sentence that mentions a path does not.
    static const QRegularExpression path(u"^(strings|theme)(\\.[A-Za-z0-9_]+)+$"_qs);
    return path.match(text).hasMatch() && !endsInFileExtension(text);
}

} // namespace

std::vector<Finding> rawExpressionText(const ScreenModel& model)
{
    std::vector<Finding> findings;
    for (const ScreenFactNode& node : model.nodes) {
        // The test for a missing text has to come first, since the next step dereferences it.
        if (!node.text || node.isIcon || node.hasFlag(u'h'))
            continue;
        // Without trimming, a leading space would defeat the anchored path pattern.
        const QString text = node.text->trimmed();
        if (text.isEmpty())
            continue;
        if (flatInterpolationHole().match(text).hasMatch()) {
            findings.push_back(makeFinding(
                u"raw_expression_text"_qs, DiagnosticSeverity::error, node,
                node.name +
                    u" shows the expression itself — braces are evaluated in a template literal "
                    u"($\"…${x}…\") or bare, never inside a plain string, so this reached the "
                    u"screen as characters"_qs,
                node.name + u" показывает само выражение — оно вычисляется только в шаблоне "
                            u"(`$\"…${x}…\"`) или без кавычек, поэтому на экран уехали скобки, а "
                            u"не значение"_qs));
        } else if (quorlNamespaceMethod(text)) {
            findings.push_back(
                makeFinding(u"raw_expression_text"_qs, DiagnosticSeverity::error, node,
                            node.name + u" renders the call \""_qs + text +
                                u"\" as text — the expression was never evaluated"_qs,
                            node.name + u" рисует вызов «"_qs + text +
                                u"» текстом — выражение не вычислялось"_qs));
        } else if (isCatalogPath(text)) {
            // Judged by the shape of the text alone; no catalogue is consulted here.
            findings.push_back(
                makeFinding(u"raw_expression_text"_qs, DiagnosticSeverity::error, node,
                            node.name + u" shows the path \""_qs + text +
                                u"\" instead of its value — the key is not in the catalog"_qs,
                            node.name + u" показывает сам путь «"_qs + text +
                                u"» вместо значения — ключа нет в каталоге"_qs));
        }
    }
    return findings;
}

} // namespace quorl::screen_checks
