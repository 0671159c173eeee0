#pragma once

// Icon fonts on web pages: the built-in and custom icon sets, the rules that turn an icon name
// into the glyph name of its font (at build time and as a script template for the browser), the
// icon CSS of the sets a page uses, and which sets and glyph names a page's nodes use (so the
// site can cut icon fonts to them).

#include "base/value.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorl {

class WebNode;

struct IconWebSet {
    // The slug of class names and of the icon element's "font".
    QString key;
    QString family;
    // Site path beginning with "/".
    QString path;
    // "opentype" or "truetype".
    QString format;
    // Glyph names carry a style suffix ("home_rounded").
    bool styled = false;

    friend bool operator==(const IconWebSet&, const IconWebSet&) = default;
};

namespace IconWebNames {

// "material" (Material Icons, styled) and "cupertino" (Cupertino Icons), in this order.
[[nodiscard]] const std::vector<IconWebSet>& builtInSets();
// "quorl-icon-" and the key.
[[nodiscard]] QString slugClass(const QString& key);
// Every upper-case letter A-Z as "_" and its lower case: "arrowBack" gives "arrow_back".
[[nodiscard]] QString snakeName(const QString& name);
// True only for a built-in styled set ("material").
[[nodiscard]] bool isStyled(const QString& key);
// The glyph name of an icon name: snake case, then for a styled set "_" and the style
// ("baseline" when none) unless the name already ends in one of the four styles.
[[nodiscard]] QString ligature(const QString& name,
                               const QString& slug = QStringLiteral("material"),
                               const std::optional<QString>& style = std::nullopt);
// `ligature` as a script expression applied to the placeholder "$1".
[[nodiscard]] QString ligatureJs(const QString& slug, const std::optional<QString>& style);
// A set of the project's icons file: none for a built-in key, an entry that is not an object, or
// one without a non-empty "family" and "path" text.
[[nodiscard]] std::optional<IconWebSet> customSet(const QString& key, const Value& entry);
// "@font-face" rules of the built-in then the custom sets (only those in `usedKeys` unless it is
// empty), the ".quorl-icon" rule, and one family rule per set other than "material".
[[nodiscard]] QString iconCss(const std::vector<IconWebSet>& customSets,
                              const QSet<QString>& usedKeys);

} // namespace IconWebNames

// The icon set keys the nodes' "quorl-icon-<key>" classes name.
[[nodiscard]] QSet<QString> iconSetsIn(const WebNode& root);
// Per icon set, the glyph names its icons show; a set with an icon whose names cannot be known
// at build time is left out (the whole font is needed).
[[nodiscard]] QHash<QString, QSet<QString>> iconNamesIn(const WebNode& root);

} // namespace quorl
