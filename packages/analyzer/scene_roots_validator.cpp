/*
 * Reports the roots that stand beside a `*Scene`, judging by source lines and not by the parsed
 * tree. The check takes the lines one by one, keeps those that look like roots and remembers
 * whether one was a scene; finish then writes an error for each root that is not a scene. Both
 * validate and lineCheck use the same check class, so the two ways of running it apply the same
 * rules.
 */
#include "analyzer/scene_roots_validator.h"

#include "analyzer/line_text.h"
#include "analyzer/line_walk.h"
#include "diagnostics/diagnostic.h"

#include <QStringList>

namespace quorl {

namespace {

// The text is a view into the source, so the source must outlive the gathered roots.
struct RootLine {
    int offset = 0;
    // Right-trimmed.
    QStringView text;
};

bool isScene(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    // The trailing space keeps longer names such as `*SceneCard` from matching.
    return trimmed == u"*Scene" || beginsWith(trimmed, u"*Scene ");
}

// A root starts at column zero and is not a comment, an `@` line or an import. The second argument
// is the right-trimmed line, so a line of blanks counts as empty.
bool isRootLine(QStringView line, QStringView text)
{
    if (text.isEmpty() || line.startsWith(u' ') || line.startsWith(u'\t'))
        return false;
    const QStringView trimmed = text.trimmed();
    // The bare word needs its own test: trimming has removed the space that the `import ` prefix
    // looks for.
    return !trimmed.startsWith(u"//") && !trimmed.startsWith(u'@') && trimmed != u"import" &&
           !beginsWith(trimmed, u"import ");
}

QString firstWord(QStringView text)
{
    qsizetype end = 0;
    while (end < text.size() && !text[end].isSpace())
        ++end;
    return text.first(end).toString();
}

// Gathers the root lines; the findings come when the page is read, once it is known whether a
// `*Scene` stands among several roots.
class SceneRootsCheck final : public LineCheck {
public:
    explicit SceneRootsCheck(const SourceMap& map)
        : m_map(map)
    {}

    void line(const TextLine& line, std::vector<Diagnostic>&) override
    {
        const QStringView trimmedRight = rightTrimmed(line.text);
        if (isRootLine(line.text, trimmedRight)) {
            m_roots.push_back(RootLine{line.start, trimmedRight});
            m_anyScene = m_anyScene || isScene(trimmedRight);
        }
    }

    void finish(std::vector<Diagnostic>& findings) override
    {
        // Several roots without a scene pass. Two `*Scene` roots alone get past this line, but the
        // loop below skips both.
        if (m_roots.size() < 2 || !m_anyScene)
            return;
        QStringList names;
        for (const RootLine& root : m_roots)
            names.append(firstWord(root.text));
        const QString joined = names.join(QStringLiteral(", "));
        for (const RootLine& root : m_roots) {
            if (isScene(root.text))
                continue;
            // Roots start at column zero, so the line start is also the text start: `Column` at
            // offset 40 gives the range 40 to 46.
            findings.push_back(Diagnostic{
                DiagnosticSeverity::error,
                m_map.rangeOf(root.offset, root.offset + int(root.text.size())),
                QStringLiteral("This file has several roots (") + joined +
                    QStringLiteral(
                        ") next to a `*Scene`. The preview shows them as a gallery and "
                        "does not draw the scene, and data declared here is invisible to "
                        "it. Make this element the parent: indent the `*Scene` under it."),
                QStringLiteral("scene_multiple_roots"),
                QStringLiteral("У файла несколько корней (") + joined +
                    QStringLiteral(
                        ") рядом со `*Scene`. Превью покажет их галереей и сцену не "
                        "нарисует, а данные, объявленные здесь, сцене не видны. Сделайте "
                        "этот элемент РОДИТЕЛЕМ: `*Scene` с отступом под ним.")});
        }
    }

private:
    // Held by reference, so the map must outlive the check, including one handed out by lineCheck.
    const SourceMap& m_map;
    std::vector<RootLine> m_roots;
    bool m_anyScene = false;
};

} // namespace

void SceneRootsValidator::validate(const SourceText& text,
                                   std::vector<Diagnostic>& diagnostics) const
{
    SceneRootsCheck check(text.map);
    walkLines(text.source, check, diagnostics);
}

std::unique_ptr<LineCheck> SceneRootsValidator::lineCheck(const SourceText& text) const
{
    return std::make_unique<SceneRootsCheck>(text.map);
}

} // namespace quorl
