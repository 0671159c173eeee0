/*
 * Composes short texts from counts and given strings, without keeping state. webWarningsHeadline()
 * counts the warnings and those for skipped elements, then picks one of two sentences in the
 * chosen language.
 */
#include "preview/web_preview_texts.h"

#include "base/number_text.h"

#include <algorithm>

namespace quorl {

namespace {

// The total includes the skipped elements. With 5 warnings of which 2 are skipped elements, the
// line names 2 elements and then 3 more warnings; with 2 of 2 the second part is left out.
QString englishWarningsHeadline(int total, int skipped)
{
    if (skipped == 0)
        return u"Web renderer: "_qs + englishCount(total, u"warning"_qs, u"warnings"_qs) +
               u" — the whole page was built"_qs;
    QString line = u"Web renderer skipped "_qs +
                   englishCount(skipped, u"element"_qs, u"elements"_qs) +
                   u" — the page may be empty"_qs;
    if (total > skipped)
        line += u"; "_qs + englishCount(total - skipped, u"more warning"_qs, u"more warnings"_qs);
    return line;
}

} // namespace

QString webWarningsHeadline(const std::vector<CompileWarning>& warnings, bool russian)
{
    if (warnings.empty())
        return QString();
    const int total = int(warnings.size());
    const int skipped = int(std::count_if(warnings.begin(), warnings.end(), [](const auto& w) {
        return w.code == u"web_unsupported_element";
    }));
    if (!russian)
        return englishWarningsHeadline(total, skipped);
    // Russian needs three forms, given in the order for 1, 2 and 5.
    const auto remarks = [](int count) {
        return russianCount(count, u"замечание"_qs, u"замечания"_qs, u"замечаний"_qs);
    };
    if (skipped == 0)
        return u"Web-рендерер: "_qs + remarks(total) + u" — страница собрана целиком"_qs;
    QString line = u"Web-рендерер пропустил "_qs +
                   russianCount(skipped, u"элемент"_qs, u"элемента"_qs, u"элементов"_qs) +
                   u" — страница может быть пустой"_qs;
    if (total > skipped)
        line += u"; ещё "_qs + remarks(total - skipped);
    return line;
}

QString CdpError::text() const
{
    // Method and message go in unchanged.
    return u"CDP "_qs + method + u" failed: "_qs + message;
}

} // namespace quorl
