/*
 * Screens CSS text at two points: single texts as writers produce them, and the styles already
 * gathered on a tree of nodes. Both rest on the same character test, so a change to that test
 * changes both. The single-text path reports to the listener of the current compile, while the
 * tree path edits the nodes in place and reports to the callback it is handed.
 */
#include "web_render/css_text_check.h"

#include "web_render/web_asset_hooks.h"
#include "web_render/web_node.h"

#include <QStringList>

namespace quorl {

bool isSafeCssText(QStringView text)
{
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x20 || unit == 0x7F || unit == u'<' || unit == u'{' || unit == u'}' ||
            unit == u';')
            return false;
    }
    return true;
}

std::optional<QString> checkedCssText(const QString& text)
{
    if (isSafeCssText(text))
        return text;
    if (const WebAssetHooks::CssRefusalNotice& notice = WebAssetHooks::current().onUnsafeCss)
        notice(text);
    return std::nullopt;
}

QString unsafeCssTextMessage(const QString& text)
{
    QString shown;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            shown +=
                QStringLiteral("\\u") + QString::number(c.unicode(), 16).rightJustified(4, u'0');
        else
            shown += c;
    }
    return u'«' + shown +
           QStringLiteral("» — в CSS не пишется: в значении есть «<», «{», «}», «;» или "
                          "управляющий символ; свойство не задано.");
}

namespace {

// Works in two passes, because removing a declaration while the loop walks the same map would
// disturb the walk.
void dropFrom(OrderedTextMap& declarations, const std::function<void(const QString& text)>& refused)
{
    QStringList unsafe;
    for (const auto& [name, value] : declarations) {
        if (!isSafeCssText(name) || !isSafeCssText(value))
            unsafe.append(name);
    }
    for (const QString& name : unsafe) {
        const QString value = declarations.value(name);
        // One report per declaration: the value when it is at fault, else the name.
        refused(isSafeCssText(value) ? name : value);
        declarations.remove(name);
    }
}

void dropFromRules(ConditionalStyles& rules,
                   const std::function<void(const QString& text)>& refused)
{
    if (rules.empty())
        return;
    QStringList conditions;
    for (const auto& [condition, declarations] : rules)
        conditions.append(condition);
    for (const QString& condition : conditions)
        dropFrom(rules.at(condition), refused);
}

} // namespace

void dropUnsafeDeclarations(WebNode& node, QSet<const WebNode*>& checked,
                            const std::function<void(const QString& text)>& refused)
{
    // The explicit stack keeps a deep tree from using up the call stack.
    std::vector<WebNode*> pending = {&node};
    while (!pending.empty()) {
        WebNode* current = pending.back();
        pending.pop_back();
        if (checked.contains(current))
            continue;
        checked.insert(current);
        dropFrom(current->styles, refused);
        dropFromRules(current->mediaStyles, refused);
        dropFromRules(current->containerStyles, refused);
        if (const QString* hover = current->attributes.find(u"data-hover-bg");
            hover && !isSafeCssText(*hover)) {
            // The report comes before the removal, because `hover` points at the stored value and
            // must not be used once the attribute is gone.
            refused(*hover);
            current->attributes.remove(u"data-hover-bg");
        }
        pending.insert(pending.end(), current->children.begin(), current->children.end());
    }
}

} // namespace quorl
