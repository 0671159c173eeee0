#include "preview/web_preview_texts.h"

#include "base/number_text.h"

#include <algorithm>

namespace quorl {

QString webWarningsHeadline(const std::vector<CompileWarning>& warnings)
{
    if (warnings.empty())
        return QString();
    const int total = int(warnings.size());
    const int skipped = int(std::count_if(warnings.begin(), warnings.end(), [](const auto& w) {
        return w.code == u"web_unsupported_element";
    }));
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
    return u"CDP "_qs + method + u" failed: "_qs + message;
}

} // namespace quorl
