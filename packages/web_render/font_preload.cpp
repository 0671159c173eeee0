#include "web_render/font_preload.h"

#include "web_render/markdown_look.h"
#include "web_render/web_ambient.h"
#include "web_render/web_node.h"

#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace quorl {

namespace {

// The site address of a site path: with one leading "/".
QString addressOf(const QString& path)
{
    return path.startsWith(u'/') ? path : u'/' + path;
}

void collectFamilies(const WebNode& node, QSet<QString>& families)
{
    if (const QString* family = node.styles.find(u"font-family"))
        families.insert(firstFontFamily(*family));
    for (const WebNode* child : node.children)
        collectFamilies(*child, families);
}

// Tags the browser draws one step bolder and the base stylesheet leaves so (it gives headings the
// weight of their parent).
bool isBolderTag(QStringView tag)
{
    return tag == u"strong" || tag == u"b" || tag == u"th";
}

// CSS "bolder" of a weight.
int bolder(int weight)
{
    if (weight < 350)
        return 400;
    return weight < 550 ? 700 : 900;
}

// CSS "lighter" of a weight.
int lighter(int weight)
{
    if (weight < 550)
        return 100;
    return weight < 750 ? 400 : 700;
}

// The weight a "font-weight" value gives a node whose parent draws with `inherited`; none when
// the value is one this pass cannot read. A theme variable ("var(--text-title-weight, 500)")
// reads as the theme's value, else as its fallback.
std::optional<int> weightFrom(QStringView value, std::optional<int> inherited,
                              const QuorlWebAmbient& ambient, int depth = 0)
{
    value = value.trimmed();
    if (value.startsWith(u"var(") && value.endsWith(u')') && depth < 4) {
        const QStringView inside = value.mid(4, value.size() - 5);
        const qsizetype comma = inside.indexOf(u',');
        const QString name = inside.left(comma).trimmed().toString();
        if (const QString* themed = ambient.textStyleValue(name))
            return weightFrom(*themed, inherited, ambient, depth + 1);
        if (comma < 0)
            return std::nullopt;
        return weightFrom(inside.mid(comma + 1), inherited, ambient, depth + 1);
    }
    if (value == u"inherit")
        return inherited;
    if (value == u"normal")
        return 400;
    if (value == u"bold")
        return 700;
    if (value == u"bolder" || value == u"lighter") {
        if (!inherited)
            return std::nullopt;
        return value == u"bolder" ? bolder(*inherited) : lighter(*inherited);
    }
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (!isNumber || number < 1 || number > 1000)
        return std::nullopt;
    return static_cast<int>(number);
}

bool showsText(const WebNode& node)
{
    // Raw markup is inline SVG: it draws letters only in its text elements.
    if (node.html)
        return node.html->contains(u"<text", Qt::CaseInsensitive);
    if (node.tag == u"input" || node.tag == u"textarea" || node.tag == u"select")
        return true;
    if (textBindingOf(node))
        return true;
    return node.text && !node.text->trimmed().isEmpty();
}

// How a browser ranks a face of weight `candidate` for text of weight `desired`, lower first: the
// group CSS font matching looks in first, then the nearest weight in it. From 400 to 500 it
// looks at the heavier up to 500, then the lighter, then the heavier past 500; below 400 at the
// lighter first, above 500 at the heavier first.
std::pair<int, int> matchRank(int desired, int candidate)
{
    const int distance = std::abs(candidate - desired);
    if (desired >= 400 && desired <= 500) {
        if (candidate >= desired && candidate <= 500)
            return {0, distance};
        return {candidate < desired ? 1 : 2, distance};
    }
    const bool firstGroup = desired < 400 ? candidate <= desired : candidate >= desired;
    return {firstGroup ? 0 : 1, distance};
}

std::size_t matchedFace(const std::vector<QuorlWebFontFace>& faces, int desired)
{
    const auto best =
        std::min_element(faces.begin(), faces.end(),
                         [desired](const QuorlWebFontFace& a, const QuorlWebFontFace& b) {
                             return matchRank(desired, a.weight) < matchRank(desired, b.weight);
                         });
    return static_cast<std::size_t>(best - faces.begin());
}

// What a node's text inherits: its weight (none when the page's CSS gives one this pass cannot
// read) and whether it stands in a Markdown text or is one of its blocks.
struct TextContext {
    std::optional<int> weight = 400;
    bool inMarkdown = false;
    bool markdownBlock = false;
};

void collectFaces(const WebNode& node, TextContext context, const QuorlWebAmbient& ambient,
                  std::vector<bool>& used)
{
    const std::vector<QuorlWebFontFace>& faces = ambient.defaultFontFaces();
    if (const QString* own = node.styles.find(u"font-family");
        own && firstFontFamily(*own) != faces.front().family)
        return;
    // The Markdown look sets code in a monospace font.
    if (context.inMarkdown && (node.tag == u"pre" || node.tag == u"code"))
        return;
    std::optional<int> weight = context.weight;
    if (context.markdownBlock && isHeadingTag(node.tag))
        weight = kMarkdownHeadingWeight;
    else if (isBolderTag(node.tag) && weight)
        weight = bolder(*weight);
    if (const QString* font = node.styles.find(u"font"); font && font->trimmed() != u"inherit")
        weight = std::nullopt;
    if (const QString* own = node.styles.find(u"font-weight"))
        weight = weightFrom(*own, weight, ambient);
    if (weight && showsText(node))
        used[matchedFace(faces, *weight)] = true;
    const bool markdownBox = node.hasClass(kMarkdownClass);
    const TextContext inner{weight, context.inMarkdown || markdownBox, markdownBox};
    for (const WebNode* child : node.children)
        collectFaces(*child, inner, ambient, used);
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
            addresses.append(addressOf(path));
    }
    return addresses;
}

QStringList preloadTextFontFaces(const WebNode& root, const QuorlWebAmbient& ambient)
{
    const std::vector<QuorlWebFontFace>& faces = ambient.defaultFontFaces();
    if (faces.empty())
        return {};
    std::vector<bool> used(faces.size(), false);
    collectFaces(root, TextContext{}, ambient, used);
    QStringList addresses;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (used[i])
            addresses.append(addressOf(faces[i].path));
    }
    return addresses;
}

} // namespace quorl
