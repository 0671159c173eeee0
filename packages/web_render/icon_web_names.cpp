/*
 * Links icon nodes to icon fonts: it finds the sets and icon names a node tree uses, writes the
 * font CSS, and turns an icon name into the ligature text its font draws. A set is tied to its
 * nodes by its key, which stands in a class name written and read with one shared prefix. The
 * ligature rule exists twice, as C++ for names known at build time and as a script expression for
 * values in the page, so both must change together.
 */
#include "web_render/icon_web_names.h"

#include "base/json.h"
#include "base/value_map.h"
#include "web_render/css_text_check.h"
#include "web_render/web_node.h"

#include <functional>

namespace quorl {

namespace {

const QStringList kStyles = {QStringLiteral("baseline"), QStringLiteral("outlined"),
                             QStringLiteral("rounded"), QStringLiteral("sharp")};
// Used to write the class names and CSS rules and to read the keys back; a second spelling
// elsewhere would cut nodes off from their fonts.
const QString kClassPrefix = QStringLiteral("quorl-icon-");

// The keys of the node's "quorl-icon-<key>" classes.
QStringList iconKeysOf(const WebNode& node)
{
    QStringList keys;
    // Most nodes have no class, or none of an icon: they are passed over without splitting.
    const QString* classes = node.attributes.find(u"class");
    if (!classes || !classes->contains(kClassPrefix))
        return keys;
    for (const QStringView word : QStringView(*classes).split(u' ')) {
        // The word must be longer than the prefix, so a bare prefix yields no empty key.
        if (word.size() > kClassPrefix.size() && word.startsWith(kClassPrefix))
            keys.append(word.sliced(kClassPrefix.size()).toString());
    }
    return keys;
}

void walk(const WebNode& node, const std::function<void(const WebNode&)>& visit)
{
    visit(node);
    for (const WebNode* child : node.children)
        walk(*child, visit);
}

// Family and path stand inside single quotes of a stylesheet that may be inline in the page: a
// quote, a backslash, a bracket or a parent step would break out of the quotes, the rule or the
// site.
bool fitsIconCss(const QString& text)
{
    // The path is split at slashes, so only a whole ".." step is refused; a name such as "a..b"
    // passes this test.
    return isSafeCssText(text) && !text.contains(u'\'') && !text.contains(u'\\') &&
           !text.contains(u')') && !text.contains(u'<') &&
           !text.split(u'/').contains(QStringLiteral(".."));
}

QString jsString(const QString& text)
{
    // A JSON string is also a valid script literal, with quotes and backslashes escaped. If
    // encoding fails, an empty literal keeps the script well formed.
    return encodeJson(Value(text)).value_or(QStringLiteral("''"));
}

} // namespace

const std::vector<IconWebSet>& IconWebNames::builtInSets()
{
    static const std::vector<IconWebSet> sets = {
        {QStringLiteral("material"), QStringLiteral("Material Icons"),
         QStringLiteral("/data/icons/MaterialIcons.otf"), QStringLiteral("opentype"), true},
        {QStringLiteral("cupertino"), QStringLiteral("Cupertino Icons"),
         QStringLiteral("/data/icons/CupertinoIcons.ttf"), QStringLiteral("truetype"), false},
    };
    return sets;
}

QString IconWebNames::slugClass(const QString& key)
{
    return kClassPrefix + key;
}

// Puts an underscore before each ASCII capital and lowers it: "arrowBack" becomes "arrow_back",
// and a leading capital gives a leading underscore, "Add" to "_add". Other characters stay, as the
// script form does it too.
QString IconWebNames::snakeName(const QString& name)
{
    QString out;
    out.reserve(name.size() + 4);
    for (const QChar c : name) {
        if (c >= u'A' && c <= u'Z') {
            out += u'_';
            out += c.toLower();
        } else {
            out += c;
        }
    }
    return out;
}

bool IconWebNames::isStyled(const QString& key)
{
    for (const IconWebSet& set : builtInSets()) {
        if (set.key == key)
            return set.styled;
    }
    return false;
}

// For "material", "arrowBack" without a style gives "arrow_back_baseline", and "homeOutlined"
// stays "home_outlined" because it already ends in a style. For "cupertino" the snake name is used
// as it is.
QString IconWebNames::ligature(const QString& name, const QString& slug,
                               const std::optional<QString>& style)
{
    const QString snake = snakeName(name);
    if (!isStyled(slug))
        return snake;
    const qsizetype underscore = snake.lastIndexOf(u'_');
    // The underscore must not be the first character: in "_sharp", made from "Sharp", the word is
    // the icon's name and not a style, so a style is still added.
    if (underscore > 0 && kStyles.contains(snake.mid(underscore + 1)))
        return snake;
    return snake + u'_' + (style && !style->isEmpty() ? *style : QStringLiteral("baseline"));
}

// The suffix is settled here at build time; only the name is worked out in the page. Null and
// undefined values count as an empty name.
QString IconWebNames::ligatureJs(const QString& slug, const std::optional<QString>& style)
{
    QString js = QStringLiteral("(function(v){var n=(v==null?'':String(v)).replace(/[A-Z]/g,"
                                "function(c){return '_'+c.toLowerCase();});");
    if (isStyled(slug)) {
        const QString suffix =
            u'_' + (style && !style->isEmpty() ? *style : QStringLiteral("baseline"));
        // The style names are spelled out again in the script and must match kStyles, or a name
        // would get a second suffix in the page but not at build time.
        js += QStringLiteral("var i=n.lastIndexOf('_');if(i>0&&['baseline','outlined','rounded',"
                             "'sharp'].indexOf(n.slice(i+1))>=0)return n;return n+") +
              jsString(suffix) + u';';
    } else {
        js += QStringLiteral("return n;");
    }
    return js + QStringLiteral("})($1)");
}

// Gives no set when the key belongs to a built-in one, so an entry cannot replace a built-in font,
// and none when family or path is missing, empty or not a string.
std::optional<IconWebSet> IconWebNames::customSet(const QString& key, const Value& entry)
{
    for (const IconWebSet& set : builtInSets()) {
        if (set.key == key)
            return std::nullopt;
    }
    if (!entry.isMap())
        return std::nullopt;
    const ValueMap& map = *entry.toMap();
    const Value* family = map.find(Value(u"family"));
    const Value* path = map.find(Value(u"path"));
    if (!family || !family->isString() || family->toString().isEmpty() || !path ||
        !path->isString() || path->toString().isEmpty())
        return std::nullopt;
    // The key is checked as well, because it becomes part of a class selector.
    if (!fitsIconCss(family->toString()) || !fitsIconCss(path->toString()) || !fitsIconCss(key))
        return std::nullopt;
    IconWebSet set;
    set.key = key;
    set.family = family->toString();
    // Makes the path start at the site root: "fonts/a.otf" becomes "/fonts/a.otf", which does not
    // depend on the page's own address.
    set.path = path->toString().startsWith(u'/') ? path->toString() : u'/' + path->toString();
    // Only the ending decides, in either case of letters; any ending other than ".otf" is declared
    // as truetype.
    set.format = set.path.endsWith(QLatin1String(".otf"), Qt::CaseInsensitive)
                     ? QStringLiteral("opentype")
                     : QStringLiteral("truetype");
    const Value* styled = map.find(Value(u"styled"));
    // A missing value, or one that is not a boolean, counts as false.
    set.styled = styled && styled->isBool() && styled->toBool();
    return set;
}

QString IconWebNames::iconCss(const std::vector<IconWebSet>& customSets,
                              const QSet<QString>& usedKeys)
{
    std::vector<IconWebSet> sets;
    for (const std::vector<IconWebSet>* group : {&builtInSets(), &customSets}) {
        for (const IconWebSet& set : *group) {
            // An empty set of used keys selects all sets, not none.
            if (usedKeys.isEmpty() || usedKeys.contains(set.key))
                sets.push_back(set);
        }
    }
    QString css;
    for (const IconWebSet& set : sets) {
        css += QStringLiteral("@font-face { font-family: '") + set.family +
               QStringLiteral("'; src: url('") + set.path + QStringLiteral("') format('") +
               set.format + QStringLiteral("'); font-display: swap; }\n");
    }
    // The base rule already names the material family, so that set gets no rule of its own below.
    // The other sets' rules have the same weight and win only because they follow it.
    css += QStringLiteral(".quorl-icon { font-family: 'Material Icons'; font-feature-settings: "
                          "'rlig'; line-height: 1; display: inline-flex; align-items: center; "
                          "justify-content: center; flex-shrink: 0; overflow: hidden; }");
    for (const IconWebSet& set : sets) {
        if (set.key != u"material") {
            css += u'\n' + QStringLiteral(".") + slugClass(set.key) +
                   QStringLiteral(" { font-family: '") + set.family + QStringLiteral("'; }");
        }
    }
    return css + u'\n';
}

QSet<QString> iconSetsIn(const WebNode& root)
{
    QSet<QString> keys;
    walk(root, [&keys](const WebNode& node) {
        for (const QString& key : iconKeysOf(node))
            keys.insert(key);
    });
    return keys;
}

// Maps each set key to the names its nodes can show. A key that is absent from the result may
// still be in use, with names that are not known in advance.
QHash<QString, QSet<QString>> iconNamesIn(const WebNode& root)
{
    QHash<QString, QSet<QString>> names;
    QSet<QString> open;
    walk(root, [&](const WebNode& node) {
        const QString* glyph = node.attributes.find(u"data-icon");
        if (!glyph)
            return;
        for (const QString& key : iconKeysOf(node)) {
            // A list that is present but empty marks the set as open; a node without a list adds
            // just its current glyph.
            if (node.iconLigatures && node.iconLigatures->isEmpty())
                open.insert(key);
            QSet<QString>& keyNames = names[key];
            keyNames.insert(*glyph);
            if (node.iconLigatures) {
                for (const QString& possible : *node.iconLigatures)
                    keyNames.insert(possible);
            }
        }
    });
    // Done after the walk, because a later node with known names would otherwise put the key back
    // with an incomplete list.
    for (const QString& key : open)
        names.remove(key);
    return names;
}

} // namespace quorl
