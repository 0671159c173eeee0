#include "project/brand_kit_components_compiler.h"

#include "base/number_text.h"
#include "project/brand_identifier.h"
#include "project/brand_kit.h"

#include <QStringList>

namespace quorl {

namespace {

// The uid goes into a line comment; a line break inside it would end the comment and turn the
// rest of the uid into markup.
QString singleLine(QString text)
{
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029))
            c = u' ';
    }
    return text;
}

QString trimmedRight(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.first(end);
}

QStringList textMacro(const QString& identifier, const BrandTextStyle& style)
{
    const QString reference = QStringLiteral("$theme.textStyle.") + identifier;
    QStringList parameters{QStringLiteral("fontSize:") + reference + QStringLiteral(".fontSize")};
    if (style.fontWeight)
        parameters << QStringLiteral("fontWeight:w") + intToText(*style.fontWeight);
    if (!style.lineHeight.isNull())
        parameters << QStringLiteral("height:") + reference + QStringLiteral(".height");
    if (!style.letterSpacing.isNull())
        parameters << QStringLiteral("letterSpacing:") + reference +
                          QStringLiteral(".letterSpacing");
    if (style.fontFamily && !style.fontFamily->trimmed().isEmpty())
        parameters << QStringLiteral("fontFamily:") + reference + QStringLiteral(".fontFamily");
    return {
        QStringLiteral("@Text.") + identifier + QStringLiteral(" $text"),
        QStringLiteral("  Text $text"),
        QStringLiteral("    #style ") + parameters.join(u' '),
    };
}

QStringList shadowMacro(const QString& identifier)
{
    const QString reference = QStringLiteral("$theme.shadows.") + identifier;
    return {
        QStringLiteral("@Shadow.") + identifier,
        QStringLiteral("  Container child"),
        QStringLiteral("    #decoration"),
        QStringLiteral("      #boxShadow"),
        QStringLiteral("        :# color:") + reference + QStringLiteral(".color blurRadius:") +
            reference + QStringLiteral(".blur spreadRadius:") + reference +
            QStringLiteral(".spread"),
        QStringLiteral("          #offset x:") + reference + QStringLiteral(".x y:") + reference +
            QStringLiteral(".y"),
    };
}

} // namespace

bool BrandKitComponentsCompiler::hasContent(const BrandKit& kit)
{
    const bool hasStyles = kit.typography && !kit.typography->styles.empty();
    return hasStyles || !kit.shadows.empty() || !kit.components.empty();
}

QString BrandKitComponentsCompiler::compile(const BrandKit& kit)
{
    if (!hasContent(kit))
        return {};
    QStringList lines{
        QStringLiteral("// Generated from Brand Kit ") + singleLine(kit.uid) +
            QStringLiteral(" — do not edit."),
        QStringLiteral("// @Text.* macros are derived from the kit typography; the rest are "
                       "authored components."),
        QString(),
    };
    if (kit.typography) {
        for (const auto& [identifier, style] : underBrandIdentifiers(kit.typography->styles))
            lines << textMacro(identifier, style) << QString();
    }
    for (const auto& [identifier, shadow] : underBrandIdentifiers(kit.shadows))
        lines << shadowMacro(identifier) << QString();
    for (const BrandComponent& component : kit.components) {
        const QString source = trimmedRight(component.source);
        if (!source.isEmpty())
            lines << source << QString();
    }
    return trimmedRight(lines.join(u'\n'));
}

} // namespace quorl
