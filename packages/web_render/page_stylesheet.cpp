/*
 * Writes the style sheet parts that surround a page's own rules. For the reset, resetUseOf scans
 * the finished HTML and CSS into a small record of bits, and baseResetCssFor uses it to drop reset
 * rules the page has no use for. The two share the name lists selectedElements and
 * selectedClasses, where a name's position is its bit. The emit functions append to a string the
 * caller owns, and emitRulesAfterTree runs them in the order the cascade relies on. Node lists
 * hold borrowed pointers, so the tree must outlive them.
 */
#include "web_render/page_stylesheet.h"

#include "base/number_text.h"
#include "web_render/css_value_parser.h"
#include "web_render/html_emitter.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"
#include "web_render/web_scripts.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace quorl {

namespace {

const QLatin1String
    kSystemFontStack("system-ui, -apple-system, 'Segoe UI', Roboto, Helvetica, Arial, sans-serif");

// Gives one line without a trailing space, such as "color: red; margin: 0;", in the order of the
// map. Values are written as they are, so they must already be valid CSS.
QString ruleDeclarations(const OrderedTextMap& declarations)
{
    QString out;
    for (const auto& [property, value] : declarations) {
        if (!out.isEmpty())
            out += u' ';
        out += property + QStringLiteral(": ") + value + u';';
    }
    return out;
}

// Adds matching nodes parent first, then children in order, which fixes the order of the rules
// written from the list. The pointers lead into the tree itself.
void collect(const WebNode& node, const std::function<bool(const WebNode&)>& wanted,
             std::vector<const WebNode*>& out)
{
    if (wanted(node))
        out.push_back(&node);
    for (const WebNode* child : node.children)
        collect(*child, wanted, out);
}

} // namespace

// The page's font goes in front of the system fonts, which stay as the fallback. When
// cssFamilyName gives no name for the text, the system fonts stand alone and nothing of the text
// reaches the sheet.
QString baseResetCss(const std::optional<QString>& bodyFontFamily)
{
    QString fonts = kSystemFontStack;
    if (bodyFontFamily) {
        if (const std::optional<QString> family = cssFamilyName(*bodyFontFamily))
            fonts = *family + QStringLiteral(", ") + fonts;
    }
    QString css = webScript(QStringLiteral("base_reset.css"));
    css.replace(QLatin1String("$fonts"), fonts);
    return css;
}

namespace {

// The element names and classes some reset rule selects; nothing else is recorded.
const QStringList& selectedElements()
{
    // The position is the bit in ResetUse::elements: "a" is 1, "img" is 4, "ul" is 512. A name
    // used in resetRuleNeeds must stand here too, or its rule is never seen as needed. The mask
    // has room for 32 names.
    static const QStringList names = {QStringLiteral("a"),        QStringLiteral("button"),
                                      QStringLiteral("img"),      QStringLiteral("input"),
                                      QStringLiteral("li"),       QStringLiteral("ol"),
                                      QStringLiteral("select"),   QStringLiteral("table"),
                                      QStringLiteral("textarea"), QStringLiteral("ul")};
    return names;
}

const QStringList& selectedClasses()
{
    // Bits of ResetUse::classes in the same way: "rbtn" is 1, "rink" 2, "rpage" 4 and "rtap" 8.
    static const QStringList names = {QStringLiteral("rbtn"), QStringLiteral("rink"),
                                      QStringLiteral("rpage"), QStringLiteral("rtap")};
    return names;
}

// Sets the bit of `name` in `mask` when it is one of `selected`.
void noteIfSelected(QStringView name, const QStringList& selected, std::uint32_t& mask)
{
    for (qsizetype i = 0; i < selected.size(); ++i) {
        if (name == selected[i]) {
            mask |= std::uint32_t(1) << i;
            return;
        }
    }
}

// Tag and attribute names as the emitter writes them: ASCII, in lower case.
bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// Lets names such as "h1", "data-quorl-wait" or "xlink:href" be read as one piece.
bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return isAsciiLetter(c) || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_' || u == u':';
}

// A substring test, so "transition-duration" counts, and so does a class or variable name that
// merely contains the word. An extra hit only keeps the reduced-motion block.
bool namesMotion(QStringView text)
{
    return text.contains(QLatin1String("animation")) ||
           text.contains(QLatin1String("transition")) ||
           text.contains(QLatin1String("scroll-behavior"));
}

} // namespace

// A single forward scan without a tree. For "<a class="rink x">" it sets bit 0 of the elements and
// bit 1 of the classes; "x" is in no list and leaves no trace.
ResetUse resetUseOf(const StaticPageText& page)
{
    ResetUse holds;
    const QStringView html = page.html;
    const qsizetype size = html.size();
    for (qsizetype at = html.indexOf(u'<'); at >= 0 && at < size; at = html.indexOf(u'<', at)) {
        ++at;
        // Passes over closing tags, comments and the doctype, whose "<" is followed by "/" or "!",
        // as well as a bare "<" in text.
        if (at >= size || !isAsciiLetter(html[at]))
            continue;
        qsizetype end = at;
        while (end < size && isNameChar(html[end]))
            ++end;
        noteIfSelected(html.mid(at, end - at), selectedElements(), holds.elements);
        at = end;
        // The attributes, up to the tag's end; a quoted value may hold ">".
        while (at < size && html[at] != u'>') {
            // Spaces, slashes and stray signs between attributes are stepped over one at a time,
            // so every round moves forward and the loop ends.
            if (!isNameChar(html[at])) {
                ++at;
                continue;
            }
            qsizetype nameEnd = at;
            while (nameEnd < size && isNameChar(html[nameEnd]))
                ++nameEnd;
            const QStringView name = html.mid(at, nameEnd - at);
            holds.waits = holds.waits || name == QLatin1String("data-quorl-wait");
            at = nameEnd;
            // An attribute without a value ends at its name. The waiting mark is noted before this
            // point, so it counts with or without a value.
            if (at >= size || html[at] != u'=')
                continue;
            ++at;
            QStringView value;
            if (at < size && (html[at] == u'"' || html[at] == u'\'')) {
                const qsizetype close = html.indexOf(html[at], at + 1);
                // With no closing quote the value runs to the end of the text. The position then
                // lands one past the size, which the bounds tests here and in the outer loop take
                // as the end.
                const qsizetype valueEnd = close < 0 ? size : close;
                value = html.mid(at + 1, valueEnd - at - 1);
                at = valueEnd + 1;
            } else {
                const qsizetype valueStart = at;
                while (at < size && !html[at].isSpace() && html[at] != u'>')
                    ++at;
                value = html.mid(valueStart, at - valueStart);
            }
            if (name == QLatin1String("class")) {
                for (qsizetype word = 0; word < value.size();) {
                    // Two spaces in a row give an empty word, which matches no name. "rbtn rink"
                    // sets bits 0 and 1, so the mask is 3.
                    qsizetype wordEnd = value.indexOf(u' ', word);
                    wordEnd = wordEnd < 0 ? value.size() : wordEnd;
                    noteIfSelected(value.mid(word, wordEnd - word), selectedClasses(),
                                   holds.classes);
                    word = wordEnd + 1;
                }
            } else if (name == QLatin1String("style")) {
                holds.moves = holds.moves || namesMotion(value);
            }
        }
    }
    holds.moves = holds.moves || namesMotion(page.css);
    return holds;
}

// Elements 5 ("a" and "img"), classes 2 ("rink"), not waiting but moving gives "5 2 01". Pages
// with the same key and the same body font get the same reset. The font is not part of the key, so
// whoever stores a reset by it must add the font.
QString ResetUse::key() const
{
    return QString::number(elements) + u' ' + QString::number(classes) + u' ' +
           QLatin1Char(waits ? '1' : '0') + QLatin1Char(moves ? '1' : '0');
}

namespace {

// The reset's rules that select only certain elements or classes, by how the rule starts, with
// what of a page calls for it (any one is enough). Every rule not named here is kept on every
// page.
struct ResetRuleNeeds {
    // Compared with the beginning of the rule. The trailing space matters: "a " does not match
    // "a[href] ", and ".rink " does not match ".rink, button.rbtn, .rtap ". The text must follow
    // the sheet letter for letter, as a rule that no longer matches is kept on every page.
    QLatin1String start;
    QStringList elements;
    QStringList classes;
};

const std::vector<ResetRuleNeeds>& resetRuleNeeds()
{
    const QString rink = QStringLiteral("rink");
    const QString rbtn = QStringLiteral("rbtn");
    const QString rtap = QStringLiteral("rtap");
    const QStringList controls = {QStringLiteral("button"), QStringLiteral("input"),
                                  QStringLiteral("select"), QStringLiteral("textarea")};
    const QStringList choices = {QStringLiteral("input"), QStringLiteral("select")};
    const QStringList link = {QStringLiteral("a")};
    static const std::vector<ResetRuleNeeds> rules = {
        {QLatin1String(".rpage "), {}, {QStringLiteral("rpage")}},
        {QLatin1String("table "), {QStringLiteral("table")}, {}},
        {QLatin1String("button, input, select, textarea "), controls, {}},
        {QLatin1String("img "), {QStringLiteral("img")}, {}},
        {QLatin1String("a "), link, {}},
        {QLatin1String("ul, ol, li "),
         {QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("li")},
         {}},
        {QLatin1String(".rink "), {}, {rink}},
        {QLatin1String(".rink, button.rbtn, .rtap "), {}, {rink, rbtn, rtap}},
        {QLatin1String("button.rbtn:disabled, .rtap:disabled "), {}, {rbtn, rtap}},
        {QLatin1String("input[type=\"checkbox\"]"), choices, {}},
        {QLatin1String("input:disabled, select:disabled "), choices, {}},
        {QLatin1String("a[href] "), link, {}},
        {QLatin1String(".rink::after "), {}, {rink}},
        {QLatin1String(".rink:hover::after "), {}, {rink}},
        {QLatin1String(".rink:active::after "), {}, {rink}},
        {QLatin1String(".rink-ripple "), {}, {rink}},
        {QLatin1String("@keyframes quorl-ripple "), {}, {rink}},
    };
    return rules;
}

// The block that shortens whatever moves: animations, transitions, smooth scrolling and the
// waiting marks.
const QLatin1String kReducedMotionBlock("@media (prefers-reduced-motion");

} // namespace

// Cuts the full reset into rules, asks of each whether the page needs it and joins the kept ones
// unchanged in their old order. A rule without an entry in the table stays, so a new reset rule
// works before anyone lists it.
QString baseResetCssFor(const std::optional<QString>& bodyFontFamily, const ResetUse& holds)
{
    const QString full = baseResetCss(bodyFontFamily);
    const auto holdsAny = [](std::uint32_t held, const QStringList& selected,
                             const QStringList& wanted) {
        return std::any_of(wanted.begin(), wanted.end(), [&](const QString& name) {
            // A name missing from the list gives -1 and counts as not held; the test must come
            // first, because a shift by -1 is undefined.
            const qsizetype bit = selected.indexOf(name);
            return bit >= 0 && (held & (std::uint32_t(1) << bit)) != 0;
        });
    };
    QString kept;
    kept.reserve(full.size());
    // One rule a line; a block ("@media ... {") runs to the line that closes it at the start.
    const QStringView text(full);
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf(u'\n', at);
        end = end < 0 ? text.size() : end + 1;
        if (text.mid(at, end - at).trimmed().endsWith(u'{')) {
            // Rules inside a block are indented, so the first "}" at the start of a line closes
            // the block itself. The 3 covers the line break, the brace and the line break after
            // it; min handles a sheet that ends right at the brace. A block that is never closed
            // runs to the end.
            const qsizetype close = text.indexOf(QLatin1String("\n}"), at);
            end = close < 0 ? text.size() : std::min(text.size(), close + 3);
        }
        const QStringView rule = text.mid(at, end - at);
        at = end;
        bool wanted = true;
        if (rule.startsWith(kReducedMotionBlock)) {
            // Besides the page's own motion this looks at the rules kept so far, so the block must
            // stand behind the reset rules that move something; a moving rule after it would not
            // be counted.
            wanted = holds.moves || holds.waits || namesMotion(kept);
        } else if (const auto needs = std::find_if(resetRuleNeeds().begin(), resetRuleNeeds().end(),
                                                   [rule](const ResetRuleNeeds& known) {
                                                       return rule.startsWith(known.start);
                                                   });
                   needs != resetRuleNeeds().end()) {
            wanted = holdsAny(holds.elements, selectedElements(), needs->elements) ||
                     holdsAny(holds.classes, selectedClasses(), needs->classes);
        }
        if (wanted)
            kept += rule;
    }
    return kept;
}

// Gives a band for every size class but the widest, which the caller writes without a query. With
// S from 0, M from 600 and L from 1200, S gets "(max-width: 599.98px)", M gets "(min-width: 600px)
// and (max-width: 1199.98px)", and L gets none.
std::vector<MediaBand> mediaBands(const QuorlWebAmbient::Breakpoints& breakpoints)
{
    QuorlWebAmbient::Breakpoints sorted = breakpoints;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<MediaBand> bands;
    // Written as i + 1 because the size is unsigned: size - 1 would wrap to a huge number for an
    // empty list.
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
        const double width = sorted[i].second;
        // Ends the band just below the next one. Both limits of a media query are inclusive, so
        // without the gap two bands would apply at exactly 600 pixels.
        const QString upper = formatShortestDouble(sorted[i + 1].second - 0.02) + u"px";
        QString query = QStringLiteral("@media (max-width: ") + upper + u')';
        if (width > 0) {
            query = QStringLiteral("@media (min-width: ") + formatShortestDouble(width) +
                    QStringLiteral("px) and (max-width: ") + upper + u')';
        }
        bands.push_back({sorted[i].first, std::move(query)});
    }
    return bands;
}

namespace {

// A case key as the text of a double-quoted CSS string. Keys come from the page's markup: a quote
// or backslash would end the string early, a line break is not allowed in one, and "<" could
// close the page's inline style element; each is written as a CSS escape instead.
QString cssStringText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The space ends the escape: a quote before "b" becomes "\22 b", while without the space
        // the "b" would be read as another hex digit.
        if (c == u'"' || c == u'\\' || c == u'<' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += u'\\' + QString::number(c.unicode(), 16) + u' ';
        else
            out += c;
    }
    return out;
}

// Hides every case of the switcher, then shows the chosen one. Both selectors weigh the same, two
// attributes each, so the showing rule wins only because it comes second.
void writeCaseRules(const MediaSwitcher& switcher, const QString& caseKey, const QString& prefix,
                    QString& css)
{
    const QString group = u'"' + QString::number(switcher.group) + u'"';
    // The display value sits at the same position as its case. Where the list of displays is
    // shorter, the case is shown as a block.
    const qsizetype position = switcher.caseValues.indexOf(caseKey);
    const QString display = position >= 0 && position < switcher.caseDisplays.size()
                                ? switcher.caseDisplays.at(position)
                                : QStringLiteral("block");
    css += prefix + QStringLiteral("[data-quorl-switch=") + group +
           QStringLiteral("] > [data-quorl-case] { display: none; }\n");
    css += prefix + QStringLiteral("[data-quorl-switch=") + group +
           QStringLiteral("] > [data-quorl-case=\"") + cssStringText(caseKey) +
           QStringLiteral("\"] { display: ") + display + QStringLiteral("; }\n");
}

} // namespace

// The rules for the widest class come first and hold without a query; the bands then override
// them. A media query adds no weight, so this order is what makes the bands win. With cases S and
// L and classes S, M and L, the plain rules show L, while band S and band M show S, as M has no
// case and falls back to the first.
void emitMediaSwitcherCss(const std::vector<MediaSwitcher>& switchers,
                          const QuorlWebAmbient::Breakpoints& breakpoints, QString& css)
{
    if (switchers.empty() || breakpoints.empty())
        return;
    const QString widest = QuorlWebAmbient::widestSizeClass(breakpoints);
    const std::vector<MediaBand> bands = mediaBands(breakpoints);
    for (const MediaSwitcher& switcher : switchers) {
        // Also guards the fallback below, which takes the first case and needs one to be there.
        if (switcher.caseValues.isEmpty())
            continue;
        const auto caseFor = [&](const QString& sizeClass) {
            return switcher.caseValues.contains(sizeClass) ? sizeClass
                                                           : switcher.caseValues.first();
        };
        writeCaseRules(switcher, caseFor(widest), QString(), css);
        for (const MediaBand& band : bands) {
            css += band.query + QStringLiteral(" {\n");
            writeCaseRules(switcher, caseFor(band.cls), QStringLiteral("  "), css);
            css += QStringLiteral("}\n");
        }
    }
}

// Registers the custom properties as not inherited, so a value set on one element does not reach
// its descendants. The syntax "*" accepts any value and is the one that may go without an initial
// value. A slot count of 2 gives "--s0" and "--s1"; zero gives none.
void emitVarPropertyCss(const QStringList& valueKeys, const QStringList& flagKeys, int slotCount,
                        QString& css)
{
    const auto rule = [&css](const QString& name) {
        css += QStringLiteral("@property ") + name +
               QStringLiteral(" { syntax: \"*\"; inherits: false; }\n");
    };
    for (const QString& key : valueKeys)
        rule(QStringLiteral("--v-") + key);
    for (const QString& key : flagKeys)
        rule(QStringLiteral("--b-") + key);
    for (int slot = 0; slot < slotCount; ++slot)
        rule(QStringLiteral("--s") + QString::number(slot));
}

// The body must hold complete frames, as only the outer braces are added. If a name occurs twice
// both are written, and the browser uses the last.
void emitKeyframesCss(const std::vector<std::pair<QString, QString>>& keyframes, QString& css)
{
    for (const auto& [name, body] : keyframes)
        css += QStringLiteral("@keyframes ") + name + QStringLiteral(" { ") + body +
               QStringLiteral(" }\n");
}

void emitContainerStyleCss(const std::vector<const WebNode*>& nodes, QString& css)
{
    for (const WebNode* node : nodes) {
        // The selector is built from the node's id, so a node without one cannot be addressed and
        // its styles are passed over.
        if (!node->rid)
            continue;
        for (const auto& [condition, declarations] : node->containerStyles) {
            if (condition.isEmpty() || declarations.empty())
                continue;
            // The parentheses are added here, so a condition comes without outer ones: "min-width:
            // 400px" gives "@container (min-width: 400px) { ... }".
            css += QStringLiteral("@container (") + condition + QStringLiteral(") { ") +
                   HtmlEmitter::nodeSelector(*node) + QStringLiteral(" { ") +
                   ruleDeclarations(declarations) + QStringLiteral(" } }\n");
        }
    }
}

void emitMediaStyleCss(const std::vector<const WebNode*>& nodes, QString& css)
{
    for (const WebNode* node : nodes) {
        if (!node->rid)
            continue;
        for (const auto& [query, declarations] : node->mediaStyles) {
            if (declarations.empty())
                continue;
            // Unlike a container condition, the query is written as it stands and must bring its
            // own "@media".
            css += query + QStringLiteral(" { ") + HtmlEmitter::nodeSelector(*node) +
                   QStringLiteral(" { ") + ruleDeclarations(declarations) +
                   QStringLiteral(" } }\n");
        }
    }
}

// Reads the page's lists as they are at this moment; a variable, switcher or keyframes entry added
// later has no rule in the sheet. Media styles follow container styles, so for the same node and
// property the media rule wins when both apply.
void emitRulesAfterTree(const WebPageState& page, const QuorlWebAmbient::Breakpoints& breakpoints,
                        const WebNode& root, QString& css)
{
    emitMediaSwitcherCss(page.mediaSwitchers, breakpoints, css);
    emitContainerStyleCss(nodesWithContainerStyles(root), css);
    emitVarPropertyCss(page.cssValueVars, page.cssFlagVars, page.slotVarCount, css);
    emitMediaStyleCss(nodesWithMediaStyles(root), css);
    emitKeyframesCss(page.keyframes, css);
}

// Includes the root. The order is that of the tree, and the pointers hold only while the tree
// stays unchanged.
std::vector<const WebNode*> nodesWithContainerStyles(const WebNode& root)
{
    std::vector<const WebNode*> out;
    collect(
        root, [](const WebNode& node) { return !node.containerStyles.empty(); }, out);
    return out;
}

std::vector<const WebNode*> nodesWithMediaStyles(const WebNode& root)
{
    std::vector<const WebNode*> out;
    collect(
        root, [](const WebNode& node) { return !node.mediaStyles.empty(); }, out);
    return out;
}

} // namespace quorl
