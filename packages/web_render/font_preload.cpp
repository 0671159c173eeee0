#include "web_render/font_preload.h"

#include "web_render/web_node.h"

#include <QSet>

namespace quorl {

namespace {

void collectFamilies(const WebNode& node, QSet<QString>& families)
{
    if (const QString* family = node.styles.find(u"font-family"))
        families.insert(firstFontFamily(*family));
    for (const WebNode* child : node.children)
        collectFamilies(*child, families);
}

} // namespace

QString firstFontFamily(const QString& families)
{
    QString first = families.section(u',', 0, 0).trimmed();
    first.remove(u'\'');
    first.remove(u'"');
    return first.trimmed();
}

QStringList preloadFonts(const WebNode& root, const std::vector<std::pair<QString, QString>>& fonts,
                         const std::optional<QString>& bodyFamily)
{
    if (fonts.empty())
        return {};
    QSet<QString> used;
    collectFamilies(root, used);
    if (bodyFamily)
        used.insert(firstFontFamily(*bodyFamily));
    QStringList addresses;
    for (const auto& [family, path] : fonts) {
        if (used.contains(family))
            addresses.append(path.startsWith(u'/') ? path : u'/' + path);
    }
    return addresses;
}

} // namespace quorl
