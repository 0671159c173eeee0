/*
 * Copies a theme document into a new map, leaving out entries that cannot be used and noting a
 * line of text for most omissions; nulls in some places go silently. One Checker walks the top
 * level and passes each known section to its own method through keepIfObject, while unknown keys
 * are copied as they are. The methods share the problems list, which therefore follows the order
 * of the walk. The input is never changed.
 */
#include "theme_scheme/document_check.h"

#include "theme_scheme/color_value.h"

#include "base/number_text.h"
#include "base/value_map.h"
#include "base/value_text.h"

namespace quorl {

namespace {

const QString kColors = QStringLiteral("colors");
const QString kTextStyle = QStringLiteral("textStyle");
const QString kTypography = QStringLiteral("typography");
const QString kFontFamily = QStringLiteral("fontFamily");
const QString kFontWeight = QStringLiteral("fontWeight");

// Keys are turned into text before they are compared or stored, so the checked maps have text keys
// where the source had, say, a number.
QString keyText(const Value& key)
{
    return key.isString() ? key.toString() : valueToText(key);
}

// The value as the person wrote it, short enough for one line.
QString shown(const Value& value)
{
    QString text = value.isString() ? u'"' + value.toString() + u'"' : valueToText(value);
    // 37 characters and three dots make the limit of 40. The quotes count too, so a long text
    // loses its closing one.
    if (text.size() > 40)
        text = text.left(37) + QStringLiteral("...");
    return text;
}

// Serves one document: the problems gather over the whole walk and are taken out at the end, so a
// second document needs a new Checker.
class Checker {
public:
    QStringList problems;

    // "spacing" and "radii" need only be objects, and their contents are copied unchecked. A key
    // without a branch of its own, such as "brightness", passes with whatever value it has.
    MapRef checked(const ValueMap& document)
    {
        auto out = std::make_shared<ValueMap>();
        out->reserve(document.size());
        for (const auto& [key, value] : document) {
            const QString name = keyText(key);
            if (name == kColors)
                keepIfObject(*out, name, value, [&](const ValueMap& map) { return colors(map); });
            else if (name == kTextStyle)
                keepIfObject(*out, name, value,
                             [&](const ValueMap& map) { return textStyles(map, name); });
            else if (name == kTypography)
                keepIfObject(*out, name, value,
                             [&](const ValueMap& map) { return typography(map); });
            else if (name == u"spacing" || name == u"radii")
                keepIfObject(*out, name, value,
                             [&](const ValueMap& map) { return std::make_shared<ValueMap>(map); });
            else
                out->insert(Value(name), value);
        }
        return out;
    }

private:
    // Runs the check only on an object. Null counts as not written, so it is left out without a
    // problem, while another type is left out with one.
    template <class Check>
    void keepIfObject(ValueMap& out, const QString& path, const Value& value, Check check)
    {
        if (value.isNull())
            return;
        if (!value.isMap()) {
            problems << path + QStringLiteral(": must be an object, got ") +
                            typeDisplayName(value) + QStringLiteral("; it is left out");
            return;
        }
        // The path serves the messages, but the map needs the bare key: "typography.textStyles" is
        // stored under "textStyles", and a path without a dot is its own last part.
        out.insert(Value(path.section(u'.', -1)), Value(check(*value.toMap())));
    }

    MapRef colors(const ValueMap& map)
    {
        auto out = std::make_shared<ValueMap>();
        // Counts accepted colours only, so nulls and bad values do not use up the limit.
        int kept = 0;
        for (const auto& [key, value] : map) {
            const QString name = keyText(key);
            // Tested before the value is looked at, so the entry after the 2000th kept colour ends
            // the loop, even if it is null. One problem stands for all the rest.
            if (kept == kMaxThemeColors) {
                problems << kColors + QStringLiteral(": more than ") + intToText(kMaxThemeColors) +
                                QStringLiteral(" colours; those from \"") + name +
                                QStringLiteral("\" on are left out");
                break;
            }
            if (value.isNull())
                continue;
            // The parsed colour is only a test; the value is stored as written. Leaving a bad one
            // out matters, because the reading in document_colors.cpp turns a present but
            // unreadable token into opaque black, whereas an absent one falls back to the scheme.
            if (!colorOfValue(value)) {
                problems << kColors + u'.' + name + QStringLiteral(": ") + shown(value) +
                                QStringLiteral(" is not a colour (#RRGGBB, #AARRGGBB or "
                                               "0xAARRGGBB); the default is used");
                continue;
            }
            out->insert(Value(name), value);
            ++kept;
        }
        return out;
    }

    // A "textStyle" object: each style an object with a text "fontFamily" and a "fontWeight"
    // from 100 to 900 when they are there.
    MapRef textStyles(const ValueMap& map, const QString& path)
    {
        auto out = std::make_shared<ValueMap>();
        for (const auto& [key, value] : map) {
            const QString name = keyText(key);
            // An entry that is no object is copied unchanged and without a problem; only objects
            // go on to style().
            if (!value.isMap()) {
                out->insert(Value(name), value);
                continue;
            }
            out->insert(Value(name), Value(style(*value.toMap(), path + u'.' + name)));
        }
        return out;
    }

    MapRef style(const ValueMap& map, const QString& path)
    {
        auto out = std::make_shared<ValueMap>();
        for (const auto& [key, value] : map) {
            const QString name = keyText(key);
            // A null family passes through here, unlike a null colour, which is dropped.
            if (name == kFontFamily && !value.isNull() && !value.isString()) {
                problems << path + u'.' + name + QStringLiteral(": must be text, got ") +
                                typeDisplayName(value) + QStringLiteral("; it is left out");
                continue;
            }
            // The range is negated as a whole so that NaN, for which both comparisons are false,
            // is reported too. 100 and 900 are kept and 950 is left out. A weight that is no
            // number, such as the text "bold", is not judged here.
            if (name == kFontWeight && value.isNumber() &&
                !(value.toNumber() >= 100 && value.toNumber() <= 900)) {
                problems << path + u'.' + name + QStringLiteral(": ") + shown(value) +
                                QStringLiteral(" is not a weight from 100 to 900; it is left out");
                continue;
            }
            out->insert(Value(name), value);
        }
        return out;
    }

    MapRef typography(const ValueMap& map)
    {
        auto out = std::make_shared<ValueMap>();
        for (const auto& [key, value] : map) {
            const QString name = keyText(key);
            const QString path = kTypography + u'.' + name;
            if (name == kFontFamily && !value.isNull() && !value.isString()) {
                problems << path + QStringLiteral(": must be text, got ") + typeDisplayName(value) +
                                QStringLiteral("; the default font is used");
                continue;
            }
            if (name == u"textStyles") {
                // Goes one level deep: each entry must be an object or null, and its own fields
                // are not checked, so style() is not used here. The path already starts with
                // "typography.", which gives messages the full key.
                keepIfObject(*out, path, value, [&](const ValueMap& styles) {
                    auto kept = std::make_shared<ValueMap>();
                    for (const auto& [role, entry] : styles) {
                        const QString roleName = keyText(role);
                        if (!entry.isNull() && !entry.isMap()) {
                            problems << path + u'.' + roleName +
                                            QStringLiteral(": must be an object, got ") +
                                            typeDisplayName(entry) +
                                            QStringLiteral("; it is left out");
                            continue;
                        }
                        kept->insert(Value(roleName), entry);
                    }
                    return kept;
                });
                continue;
            }
            out->insert(Value(name), value);
        }
        return out;
    }
};

} // namespace

ThemeDocumentCheck checkThemeDocument(const Value& document)
{
    // Without an object there is nothing to walk, so the result is an empty map, never a null one,
    // with a single problem.
    if (!document.isMap()) {
        return {std::make_shared<ValueMap>(),
                {QStringLiteral("the theme must be a JSON object, got ") +
                 typeDisplayName(document) + QStringLiteral("; the default theme is used")}};
    }
    Checker checker;
    // A statement of its own, because the walk has to fill the problems before the return moves
    // them out.
    MapRef checked = checker.checked(*document.toMap());
    return {std::move(checked), std::move(checker.problems)};
}

} // namespace quorl
