#include "analyzer/scene_roots_validator.h"

#include "analyzer/line_text.h"
#include "diagnostics/diagnostic.h"

#include <QStringList>
#include <QStringTokenizer>

namespace quorl {

namespace {

struct RootLine {
    int offset = 0;
    // Right-trimmed.
    QStringView text;
};

bool isScene(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    return trimmed == u"*Scene" || trimmed.startsWith(u"*Scene ");
}

bool isRootLine(QStringView line, QStringView text)
{
    if (text.isEmpty() || line.startsWith(u' ') || line.startsWith(u'\t'))
        return false;
    const QStringView trimmed = text.trimmed();
    return !trimmed.startsWith(u"//") && !trimmed.startsWith(u'@') && trimmed != u"import" &&
           !trimmed.startsWith(u"import ");
}

QString firstWord(QStringView text)
{
    qsizetype end = 0;
    while (end < text.size() && !text[end].isSpace())
        ++end;
    return text.first(end).toString();
}

} // namespace

void SceneRootsValidator::validate(const SourceText& text,
                                   std::vector<Diagnostic>& diagnostics) const
{
    std::vector<RootLine> roots;
    int lineStart = 0;
    bool anyScene = false;
    for (const QStringView line : qTokenize(QStringView(text.source), u'\n')) {
        const QStringView trimmedRight = rightTrimmed(line);
        if (isRootLine(line, trimmedRight)) {
            roots.push_back(RootLine{lineStart, trimmedRight});
            anyScene = anyScene || isScene(trimmedRight);
        }
        lineStart += int(line.size()) + 1;
    }
    if (roots.size() < 2 || !anyScene)
        return;
    QStringList names;
    for (const RootLine& root : roots)
        names.append(firstWord(root.text));
    const QString joined = names.join(QStringLiteral(", "));
    for (const RootLine& root : roots) {
        if (isScene(root.text))
            continue;
        diagnostics.push_back(Diagnostic{
            DiagnosticSeverity::error,
            text.map.rangeOf(root.offset, root.offset + int(root.text.size())),
            QStringLiteral("This file has several roots (") + joined +
                QStringLiteral(") next to a `*Scene`. The preview shows them as a gallery and "
                               "does not draw the scene, and data declared here is invisible to "
                               "it. Make this element the parent: indent the `*Scene` under it."),
            QStringLiteral("scene_multiple_roots"),
            QStringLiteral("У файла несколько корней (") + joined +
                QStringLiteral(") рядом со `*Scene`. Превью покажет их галереей и сцену не "
                               "нарисует, а данные, объявленные здесь, сцене не видны. Сделайте "
                               "этот элемент РОДИТЕЛЕМ: `*Scene` с отступом под ним.")});
    }
}

} // namespace quorl
