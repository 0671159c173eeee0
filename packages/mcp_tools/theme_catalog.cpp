/*
 * Reads a project's theme files into layers of named tokens, and finds where text refers to such
 * tokens. loadThemeLayers decodes each file, has themeTokens flatten the JSON into dotted names,
 * then has tokenLines tie those names to lines of the same text. Colors are stored without their
 * “colors.” prefix, which is why the lookups in ThemeLayer also try the hoisted name.
 * scanThemeTokenUses works on its own and yields names as they are written, prefix included.
 */
#include "mcp_tools/theme_catalog.h"

#include "base/json.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "mcp_tools/strings_catalog.h"

#include <QSet>

namespace quorl {

namespace {

const QStringList& groupKeys()
{
    static const QStringList keys{u"colors"_qs,     u"typography"_qs,  u"textStyle"_qs,
                                  u"spacing"_qs,    u"radii"_qs,       u"shadows"_qs,
                                  u"gradients"_qs,  u"material"_qs,    u"cupertino"_qs,
                                  u"brightness"_qs, u"breakpoints"_qs, u"responsive"_qs};
    return keys;
}

// A repeated name takes the new value but keeps its first position, so names stay unique and in
// order of first appearance.
void setToken(ThemeTokens& tokens, const QString& name, const QString& value)
{
    for (auto& [existing, held] : tokens) {
        if (existing == name) {
            held = value;
            return;
        }
    }
    tokens.emplace_back(name, value);
}

bool hasToken(const ThemeTokens& tokens, const QString& name)
{
    for (const auto& [existing, held] : tokens) {
        if (existing == name)
            return true;
    }
    return false;
}

QString keyText(const Value& key)
{
    return key.isString() ? key.toString() : valueToText(key);
}

QString scalarText(const Value& value)
{
    return value.isNull() ? u"null"_qs : valueToText(value);
}

// Nested maps become dotted names: under “typography.”, {"heading": {"size": 24}} gives
// “typography.heading.size”. Lists give no token.
void walk(ThemeTokens& tokens, const ValueMap& object, const QString& prefix)
{
    for (const auto& [key, value] : object) {
        const QString name = prefix + keyText(key);
        if (value.isMap())
            walk(tokens, *value.toMap(), name + u'.');
        else if (!value.isList())
            setToken(tokens, name, scalarText(value));
    }
}

QString leafOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.mid(dot + 1);
}

// Lines are looked up by the last part of a name, since that is the key as it stands in the JSON.
// Tokens with the same last part therefore share a line, and a token whose key is not found gets
// no entry.
QHash<QString, int> tokenLines(const QString& text, const ThemeTokens& tokens)
{
    QStringList leaves;
    for (const auto& [name, value] : tokens) {
        const QString leaf = leafOf(name);
        if (!leaves.contains(leaf))
            leaves.append(leaf);
    }
    const QHash<QString, int> byLeaf = keyLines(text, leaves);
    QHash<QString, int> lines;
    for (const auto& [name, value] : tokens) {
        const auto found = byLeaf.constFind(leafOf(name));
        if (found != byLeaf.constEnd())
            lines.insert(name, *found);
    }
    return lines;
}

} // namespace

QString hoistThemeToken(const QString& name)
{
    // 7 is the length of “colors.”, so “colors.primary” becomes “primary”; other names pass
    // unchanged.
    return name.startsWith(u"colors.") ? name.mid(7) : name;
}

std::optional<QString> ThemeLayer::valueOf(const QString& name) const
{
    // The exact name goes first, so a token stored under the full spelling wins over the hoisted
    // one.
    for (const QString& wanted : {name, hoistThemeToken(name)}) {
        for (const auto& [token, value] : tokens) {
            if (token == wanted)
                return value;
        }
    }
    return std::nullopt;
}

std::optional<int> ThemeLayer::lineOf(const QString& name) const
{
    for (const QString& wanted : {name, hoistThemeToken(name)}) {
        const auto found = lines.constFind(wanted);
        if (found != lines.constEnd())
            return *found;
    }
    return std::nullopt;
}

ThemeTokens themeTokens(const Value& decoded)
{
    ThemeTokens tokens;
    if (!decoded.isMap())
        return tokens;
    const ValueMap& top = *decoded.toMap();
    const Value colors = top.value(Value(u"colors"));
    // Colors are taken before the other keys, whatever their order in the file, so that {"colors":
    // {"primary": "#112233"}, "primary": "#000000"} keeps “#112233”. Maps and lists inside
    // “colors” are skipped.
    if (colors.isMap()) {
        for (const auto& [key, value] : *colors.toMap()) {
            if (!value.isMap() && !value.isList())
                setToken(tokens, keyText(key), scalarText(value));
        }
    }
    for (const auto& [key, value] : top) {
        const QString name = keyText(key);
        if (name == u"colors" || value.isList())
            continue;
        // A known group counts when it holds a map, any other key when it holds a scalar:
        // {"spacing": {"md": 8}} gives “spacing.md”, while {"spacing": 8} gives nothing.
        const bool isGroup = groupKeys().contains(name);
        if (value.isMap()) {
            if (isGroup)
                walk(tokens, *value.toMap(), name + u'.');
        } else if (!isGroup && !hasToken(tokens, name)) {
            tokens.emplace_back(name, scalarText(value));
        }
    }
    return tokens;
}

std::vector<ThemeLayer> loadThemeLayers(const ProjectFiles& project)
{
    std::vector<ThemeLayer> layers;
    for (const QString& file : project.dataFilesDeep()) {
        if (!file.startsWith(u"data/theme/"))
            continue;
        ThemeLayer layer;
        layer.file = file;
        // The folder must match exactly, so a file in a subfolder of “brandkit” belongs to the
        // “project” layer.
        layer.layer =
            file.left(file.lastIndexOf(u'/')) == u"data/theme/brandkit" ? u"kit"_qs : u"project"_qs;
        const std::optional<QString> resolved = project.resolve(file);
        const std::optional<QString> text = resolved ? project.read(*resolved) : std::nullopt;
        // A file that cannot be read or decoded still yields a layer, with no tokens; if it was
        // read, its text is kept.
        if (text) {
            layer.text = *text;
            Result<Value> decoded = decodeJson(*text);
            if (decoded && decoded->isMap()) {
                layer.tokens = themeTokens(*decoded);
                layer.lines = tokenLines(*text, layer.tokens);
            }
        }
        layers.push_back(std::move(layer));
    }
    return layers;
}

std::vector<ThemeTokenUse> scanThemeTokenUses(const QString& text, const QString& file)
{
    // The group captures the path after “$theme.”. Each part must start with a letter or
    // underscore, so the full stop ending a sentence stays out: “$theme.spacing.md.” captures
    // “spacing.md”.
    static const std::vector<QRegularExpression> patterns{
        QRegularExpression(uR"(\$theme\.([A-Za-z_]\w*(?:\.[A-Za-z_]\w*)*))"_qs)};
    std::vector<ThemeTokenUse> uses;
    for (const KeyedHit& hit : scanKeyed(text, file, patterns))
        uses.push_back({hit.file, hit.line, hit.column, hit.key, hit.text});
    return uses;
}

} // namespace quorl
