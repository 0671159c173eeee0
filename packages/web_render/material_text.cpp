/*
 * Turns a type role's name into font styles that a project can restyle. One fixed table holds the
 * standard numbers, and a second table, built from it on first use, holds the finished CSS
 * variable texts. Builders either ask for a single text or have the three styles put on a node.
 * Both tables are constant once built, so lookups hand out stored entries without building strings
 * again.
 */
#include "web_render/material_text.h"

#include "web_render/css_value_parser.h"
#include "web_render/web_node.h"

#include <QHash>

namespace quorl {

namespace {

const QHash<QString, M3Text>& typeScale()
{
    // The numbers of an entry are font size, weight and letter spacing, so titleMedium is size 16,
    // weight 500 and spacing 0.15.
    static const QHash<QString, M3Text> scale = {
        {QStringLiteral("displayLarge"), {57, 400, -0.25}},
        {QStringLiteral("displayMedium"), {45, 400, 0}},
        {QStringLiteral("displaySmall"), {36, 400, 0}},
        {QStringLiteral("headlineLarge"), {32, 400, 0}},
        {QStringLiteral("headlineMedium"), {28, 400, 0}},
        {QStringLiteral("headlineSmall"), {24, 400, 0}},
        {QStringLiteral("titleLarge"), {22, 400, 0}},
        {QStringLiteral("titleMedium"), {16, 500, 0.15}},
        {QStringLiteral("titleSmall"), {14, 500, 0.1}},
        {QStringLiteral("bodyLarge"), {16, 400, 0.5}},
        {QStringLiteral("bodyMedium"), {14, 400, 0.25}},
        {QStringLiteral("bodySmall"), {12, 400, 0.4}},
        {QStringLiteral("labelLarge"), {14, 500, 0.1}},
        {QStringLiteral("labelMedium"), {12, 500, 0.5}},
        {QStringLiteral("labelSmall"), {11, 500, 0.5}},
    };
    return scale;
}

} // namespace

// The pointer leads into the static table, which is not changed after it is built, so callers may
// keep it but do not own it.
const M3Text* m3TextRole(const QString& role)
{
    const auto found = typeScale().constFind(role);
    return found == typeScale().constEnd() ? nullptr : &*found;
}

namespace {

// Builds the text from the role's numbers: titleMedium with "weight" gives
// "var(--text-titleMedium-weight, 500)". An unknown role or property leaves the part after the
// comma empty.
QString varText(const QString& role, const QString& property)
{
    const M3Text* text = m3TextRole(role);
    QString fallback;
    if (text) {
        if (property == u"size")
            fallback = CssValueParser::px(text->size);
        else if (property == u"weight")
            fallback = QString::number(text->weight);
        else if (property == u"spacing")
            fallback = CssValueParser::px(text->spacing);
    }
    return QStringLiteral("var(--text-") + role + u'-' + property + QStringLiteral(", ") +
           fallback + u')';
}

// The three variable texts of every role, written once: builders ask for them on every text.
struct RoleVars {
    QString size;
    QString weight;
    QString spacing;
};

const QHash<QString, RoleVars>& roleVars()
{
    // Filled once by walking the type scale, so a role added there gets its texts here without
    // another edit.
    static const QHash<QString, RoleVars> vars = [] {
        QHash<QString, RoleVars> table;
        for (auto it = typeScale().constBegin(); it != typeScale().constEnd(); ++it) {
            table.insert(it.key(), {varText(it.key(), QStringLiteral("size")),
                                    varText(it.key(), QStringLiteral("weight")),
                                    varText(it.key(), QStringLiteral("spacing"))});
        }
        return table;
    }();
    return vars;
}

} // namespace

QString m3TextVar(const QString& role, const QString& property)
{
    if (const auto found = roleVars().constFind(role); found != roleVars().constEnd()) {
        if (property == u"size")
            return found->size;
        if (property == u"weight")
            return found->weight;
        if (property == u"spacing")
            return found->spacing;
    }
    // Reached for a role outside the scale or a property other than the three stored ones; the
    // text is then built anew with an empty fall-back.
    return varText(role, property);
}

void applyM3Text(WebNode& node, const QString& role)
{
    // Looks the role up directly instead of calling m3TextVar, which would return a text with an
    // empty fall-back for an unknown name instead of leaving the node alone.
    const auto found = roleVars().constFind(role);
    if (found == roleVars().constEnd())
        return;
    node.styles.setDefault(QStringLiteral("font-size"), found->size);
    node.styles.setDefault(QStringLiteral("font-weight"), found->weight);
    node.styles.setDefault(QStringLiteral("letter-spacing"), found->spacing);
}

} // namespace quorl
