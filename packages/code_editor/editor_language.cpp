/*
 * Picks a language from the end of the file name alone, never from the content, and cuts a path at
 * its last slash.
 */
#include "code_editor/editor_language.h"

namespace quorl {

EditorLanguage editorLanguageForPath(const std::optional<QString>& path)
{
    if (!path)
        return EditorLanguage::quorl;
    if (path->endsWith(u".quorl", Qt::CaseInsensitive))
        return EditorLanguage::quorl;
    if (path->endsWith(u".json", Qt::CaseInsensitive))
        return EditorLanguage::json;
    return EditorLanguage::plainText;
}

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    // Cutting "/a.json" at 0 would leave an empty string, the answer for no directory.
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

} // namespace quorl
