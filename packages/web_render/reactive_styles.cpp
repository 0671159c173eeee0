/*
 * Decides how a built node's inline styles follow the reactive slots of its element, by rebuilding
 * the node under trial values and comparing the resulting style maps. bindReactiveStyles drives
 * the work: it collects the slots, takes a base rebuild as the reference, groups the styles that
 * moved by name and turns each group into bindings. Slots that read only the size class are left
 * out of that step and handed to bindSizeClassStyles, which fills the node's media styles.
 * bindContainerStyles runs last, over the same slots and base styles, and fills the container
 * styles. These two passes run only when the base rebuild gave a node.
 */
#include "web_render/reactive_styles.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "web_render/container_expr.h"
#include "web_render/page_stylesheet.h"
#include "web_render/web_node.h"

#include <QSet>

#include <algorithm>

namespace quorl {

namespace {

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

bool isLengthStyle(const QString& name)
{
    static const QSet<QString> names = {
        QStringLiteral("width"),
        QStringLiteral("height"),
        QStringLiteral("min-width"),
        QStringLiteral("min-height"),
        QStringLiteral("max-width"),
        QStringLiteral("max-height"),
        QStringLiteral("top"),
        QStringLiteral("left"),
        QStringLiteral("right"),
        QStringLiteral("bottom"),
        QStringLiteral("gap"),
        QStringLiteral("row-gap"),
        QStringLiteral("column-gap"),
        QStringLiteral("border-radius"),
        QStringLiteral("border-width"),
        QStringLiteral("font-size"),
        QStringLiteral("letter-spacing"),
    };
    return names.contains(name);
}

// A copy of a node's style map; empty for no node.
OrderedTextMap probedStyles(const WebNode* node)
{
    return node ? node->styles : OrderedTextMap();
}

// Every name of `first`, then the names of `second` not in `first`.
QStringList namesOfBoth(const OrderedTextMap& first, const OrderedTextMap& second)
{
    QStringList names;
    for (const auto& [name, text] : first)
        names.append(name);
    // Keeps the result free of duplicates, so a style present in both maps is compared once by the
    // callers.
    for (const auto& [name, text] : second) {
        if (!first.contains(name))
            names.append(name);
    }
    return names;
}

// Points into the slot vector of bindReactiveStyles, so that vector must not grow or move while
// these entries are in use.
struct SlotStyle {
    const ReactiveSlot* slot = nullptr;
    MovedStyle moved;
};

// `name` is either a real style or a slot property such as "--s0"; both are bound as style
// targets.
void addBinding(WebNode& node, const QString& name, const ReactiveSlot& slot,
                std::optional<QString> coerce, std::optional<QString> templateText)
{
    Binding binding;
    binding.target = BindTarget::style;
    binding.name = name;
    binding.source = slot.read();
    binding.coerce = std::move(coerce);
    binding.templateText = std::move(templateText);
    node.bindings.push_back(std::move(binding));
}

// A null variable gives false, so without a size-class variable no slot is taken for a size-class
// slot.
bool readsOnly(const ReactiveSlot& slot, const VariableRef& variable)
{
    const std::vector<VariableRef> reads = slot.reads();
    return variable && reads.size() == 1 && reads.front() == variable;
}

} // namespace

std::optional<QString> styleCoercion(const QString& styleName, const MovedStyle& moved)
{
    // The colour test comes first, so it wins even over a unit found by probing. "border-color"
    // gives "color", "border-width" without a unit falls through to "px", and "opacity" without a
    // unit gives none.
    if (styleName.endsWith(QLatin1String("-color")) || styleName == u"background" ||
        styleName == u"color" || styleName == u"fill" || styleName == u"stroke" || moved.isColour)
        return QStringLiteral("color");
    if (moved.unit)
        return moved.unit;
    if (isLengthStyle(styleName))
        return QStringLiteral("px");
    return std::nullopt;
}

std::optional<std::pair<qsizetype, qsizetype>> placeholderSpan(const QString& text,
                                                               const QString& templateText)
{
    const qsizetype hole = templateText.indexOf(QLatin1String("{}"));
    // With two holes the text could be split in several ways, so exactly one is required.
    if (hole < 0 || templateText.indexOf(QLatin1String("{}"), hole + 2) >= 0)
        return std::nullopt;
    const QString prefix = templateText.left(hole);
    const QString suffix = templateText.mid(hole + 2);
    // The length test stops prefix and suffix from claiming the same characters: the template
    // "a{}a" matches the text "a" at both ends, but 1 + 1 > 1, so there is no span.
    if (!text.startsWith(prefix) || !text.endsWith(suffix) ||
        prefix.size() + suffix.size() > text.size())
        return std::nullopt;
    // For the text "0 4px 8px" and the template "0 {} 8px" the prefix has 2 characters and the
    // suffix 4, which gives the span 2 to 5, "4px".
    return std::make_pair(prefix.size(), text.size() - suffix.size());
}

QString nameSpans(const QString& text,
                  std::vector<std::pair<std::pair<qsizetype, qsizetype>, QString>> spans)
{
    // The copying below moves only forward through the text, so spans must come in order of their
    // start. The sort is stable, so of two non-empty spans with the same start the one given first
    // is kept.
    std::stable_sort(spans.begin(), spans.end(),
                     [](const auto& a, const auto& b) { return a.first.first < b.first.first; });
    QString out;
    qsizetype position = 0;
    for (const auto& [span, name] : spans) {
        if (span.first < position)
            continue;
        out += text.mid(position, span.first - position);
        // The old text stays as the fallback of var(), used while the property is not set. "4px
        // 8px" with the spans 0 to 3 and 4 to 7 becomes "var(--s0, 4px) var(--s1, 8px)".
        out += QStringLiteral("var(") + name + QStringLiteral(", ") +
               text.mid(span.first, span.second - span.first) + u')';
        position = span.second;
    }
    return out + text.mid(position);
}

void bindReactiveStyles(QuorlElement& element, WebNode& node, const NodeRebuild& rebuild,
                        const ReactiveStyleInputs& inputs, int& slotVarCount)
{
    std::vector<ReactiveSlot> slots;
    collectReactiveSlots(element, slots);
    if (slots.empty())
        return;

    QSet<QString> alreadyBound;
    // Styles bound before this call keep their binding; they are neither bound again nor given a
    // constant below.
    for (const Binding& binding : node.bindings) {
        if (binding.target == BindTarget::style)
            alreadyBound.insert(binding.name);
    }

    const WebNode* base = nullptr;
    // A failed rebuild is not fatal: the node's own styles and tag then serve as the reference,
    // and the passes that depend on rebuilding are skipped at the end.
    try {
        base = rebuild();
    } catch (...) {
        base = nullptr;
    }
    // Taken as copies, so the reference stays the same while the node is rebuilt and its styles
    // are changed further down.
    const OrderedTextMap baseStyles = base ? base->styles : node.styles;
    const QString baseTag = base ? base->tag : node.tag;
    const bool rebuilt = base != nullptr;

    bool sizeClassesMatter = false;
    std::vector<std::pair<QString, std::vector<SlotStyle>>> byName;
    for (const ReactiveSlot& slot : slots) {
        const std::vector<VariableRef> reads = slot.reads();
        // A slot that reads no variable cannot change on the page, so it needs no binding.
        if (reads.empty())
            continue;
        if (readsOnly(slot, inputs.sizeClass)) {
            sizeClassesMatter = true;
            continue;
        }
        OrderedTextMap constants;
        const MovedStyles moved =
            stylesMovedBySlot(slot, baseStyles, rebuild, baseTag, constants, inputs.probe);
        for (const auto& [name, style] : moved) {
            if (alreadyBound.contains(name))
                continue;
            // A vector searched by name, not a hash, keeps the styles in the order they were first
            // moved, which also fixes the order of the bindings and the numbering of the slot
            // properties.
            auto list =
                std::find_if(byName.begin(), byName.end(),
                             [&wanted = name](const auto& entry) { return entry.first == wanted; });
            if (list == byName.end()) {
                byName.emplace_back(name, std::vector<SlotStyle>());
                // emplace_back may move the entries, so the iterator has to be taken anew.
                list = byName.end() - 1;
            }
            list->second.push_back({&slot, style});
        }
        // Constants only fill gaps: a style the node already has keeps its text.
        for (const auto& [name, text] : constants) {
            if (!node.styles.contains(name) && !alreadyBound.contains(name))
                node.styles.set(name, text);
        }
    }

    int counter = 0;
    for (const auto& [name, pairs] : byName) {
        const QString* baseText = baseStyles.find(name);
        const QString* nodeText = node.styles.find(name);
        const std::optional<QString> current = baseText   ? std::optional<QString>(*baseText)
                                               : nodeText ? std::optional<QString>(*nodeText)
                                                          : std::nullopt;
        // Sharing a style needs a current text in which every slot's template marks its own part.
        // If one slot fails this, the style as a whole is bound to its first slot. The check is
        // also why the optionals can be dereferenced without a test further down.
        bool single = pairs.size() == 1 || !current;
        for (std::size_t i = 0; !single && i < pairs.size(); ++i) {
            const MovedStyle& moved = pairs[i].moved;
            if (!moved.templateText || !placeholderSpan(*current, *moved.templateText))
                single = true;
        }
        if (single) {
            const SlotStyle& first = pairs.front();
            addBinding(node, name, *first.slot, styleCoercion(name, first.moved),
                       first.moved.templateText);
            continue;
        }
        std::vector<std::pair<std::pair<qsizetype, qsizetype>, QString>> spans;
        for (const SlotStyle& pair : pairs) {
            // The counter runs on over all styles of the node, so its property names do not
            // collide. It starts at 0 for each node; `slotVarCount` keeps the maximum, so nodes
            // using 2 and 3 properties give 3.
            const QString property = QStringLiteral("--s") + QString::number(counter++);
            slotVarCount = std::max(slotVarCount, counter);
            spans.emplace_back(*placeholderSpan(*current, *pair.moved.templateText), property);
            // The coercion is chosen by the real style's name, since "--s0" says nothing about
            // colour or length. No template is passed because the surrounding text stays in the
            // style itself.
            addBinding(node, property, *pair.slot, styleCoercion(name, pair.moved), std::nullopt);
        }
        node.styles.set(name, nameSpans(*current, std::move(spans)));
    }

    // Both passes below call `rebuild` without catching, and compare against what it gives.
    if (!rebuilt)
        return;
    if (sizeClassesMatter)
        bindSizeClassStyles(node, rebuild, inputs);
    bindContainerStyles(slots, node, rebuild, baseStyles, inputs);
}

void bindSizeClassStyles(WebNode& node, const NodeRebuild& rebuild,
                         const ReactiveStyleInputs& inputs)
{
    if (!inputs.sizeClass || inputs.breakpoints.empty())
        return;
    std::vector<std::pair<QString, double>> classes = inputs.breakpoints;
    // Ascending by width, so that the last entry is the widest class, whose styles are the
    // reference.
    std::stable_sort(classes.begin(), classes.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    QHash<QString, OrderedTextMap> stylesByClass;
    {
        // The block ends the trial: the size class gets its former value back before the bands are
        // worked out.
        VariableRestore restore;
        for (const auto& [name, width] : classes) {
            restore.set(inputs.sizeClass, Value(name));
            stylesByClass.insert(name, probedStyles(rebuild()));
        }
    }
    const OrderedTextMap reference = stylesByClass.value(classes.back().first);
    for (const MediaBand& band : mediaBands(inputs.breakpoints)) {
        const OrderedTextMap own = stylesByClass.value(band.cls);
        for (const QString& name : namesOfBoth(reference, own)) {
            const QString* wide = reference.find(name);
            const QString* narrow = own.find(name);
            if (wide && narrow && *wide == *narrow)
                continue;
            // A style that only the widest class has must be undone in the band, hence "initial".
            // With "gap" at "24px" in the reference and absent here, the band gets "gap: initial".
            node.mediaStyles.at(band.query).set(name, narrow ? *narrow : QStringLiteral("initial"));
        }
    }
}

void bindContainerStyles(const std::vector<ReactiveSlot>& slots, WebNode& node,
                         const NodeRebuild& rebuild, const OrderedTextMap& baseStyles,
                         const ReactiveStyleInputs& inputs)
{
    const std::vector<VariableRef>& widths = inputs.probe.containerWidthVars;
    if (widths.empty())
        return;
    std::vector<std::pair<QString, double>> thresholds;
    // A query met again keeps its place in the list but takes the newer probe width.
    const auto addThreshold = [&](const QString& query, double probe) {
        auto known = std::find_if(thresholds.begin(), thresholds.end(),
                                  [&](const auto& entry) { return entry.first == query; });
        if (known != thresholds.end())
            known->second = probe;
        else
            thresholds.emplace_back(query, probe);
    };
    for (const ReactiveSlot& slot : slots) {
        if (!slot.expression)
            continue;
        const std::vector<VariableRef> reads = slot.reads();
        // One read of anything other than a container width rules the slot out, as a container
        // query could not express it.
        const bool overWidths =
            !reads.empty() && std::all_of(reads.begin(), reads.end(), [&](const auto& v) {
                return std::find(widths.begin(), widths.end(), v) != widths.end();
            });
        if (!overWidths)
            continue;
        const std::optional<ContainerPlan> plan = translateContainerExpr(*slot.expression, widths);
        const auto* branch = plan ? std::get_if<ContainerBranch>(&*plan) : nullptr;
        if (!branch)
            continue;
        for (const ContainerRung& rung : branch->rungs) {
            // Both sides of a threshold are probed, since the base styles may belong to either.
            addThreshold(rung.query, rung.probe);
            addThreshold(rung.negated, rung.negatedProbe);
        }
    }
    const auto stylesAt = [&](double width) {
        VariableRestore restore;
        // All width variables get the same trial width; they are put back once the styles are
        // copied out.
        for (const VariableRef& variable : widths)
            restore.set(variable, Value(width));
        return probedStyles(rebuild());
    };
    for (const auto& [query, probe] : thresholds) {
        // A second width further from the threshold on the same side: "max-width" probed at 300 is
        // checked again at 150, any other query at 600. The floor of 1 keeps the width above zero.
        const double deeper =
            query.startsWith(QLatin1String("max-width")) ? std::max(probe / 2, 1.0) : probe * 2;
        const OrderedTextMap atProbe = stylesAt(probe);
        const OrderedTextMap atDeeper = stylesAt(deeper);
        for (const QString& name : namesOfBoth(baseStyles, atProbe)) {
            const QString* before = baseStyles.find(name);
            const QString* probed = atProbe.find(name);
            const QString* deep = atDeeper.find(name);
            const bool differs = (before == nullptr) != (probed == nullptr) ||
                                 (before && probed && *before != *probed);
            const bool agrees =
                (deep == nullptr) == (probed == nullptr) && (!probed || *deep == *probed);
            // A rule is written only if the style differs from the base and is the same at both
            // widths. A style computed from the width itself, say half of it, gives two different
            // texts and is left out, as one fixed value could not stand for the whole range.
            if (differs && agrees)
                node.containerStyles.at(query).set(name,
                                                   probed ? *probed : QStringLiteral("initial"));
        }
    }
}

} // namespace quorl
