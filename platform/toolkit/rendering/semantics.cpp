/*
 * Builds a tree of semantics nodes from the render tree and writes such a tree as text. The root's
 * children are handed to a builder that walks down in one of two modes: collecting adds nodes to a
 * parent, merging folds what it finds into the properties of one node and adds none. Once a walk
 * has switched to merging, it stays so to the bottom of that subtree. The nodes hold copies, not
 * links to render objects, so a tree shows the state at the time of the call.
 */
#include "toolkit/rendering/semantics.h"

#include "toolkit/foundation/dump_format.h"
#include "toolkit/rendering/paragraph_box.h"

#include <QStringList>

namespace tk {

namespace {

// The label a paragraph gives: its span's own semantics label, else its text.
QString semanticsParagraphLabel(const RenderParagraph& paragraph)
{
    const TextSpan& span = paragraph.text();
    // A label that is set but empty still wins over the text, and the paragraph then adds nothing.
    return span.semanticsLabel ? *span.semanticsLabel : span.toPlainText();
}

Rect semanticsRectInRoot(const RenderBox& box)
{
    const Matrix4 transform = box.transformToRoot();
    // A box that has no size yet counts as empty instead of being asked for one.
    const Size s = box.hasSize() ? box.size() : Size{};
    const Offset a = transform.transformPoint({0, 0});
    const Offset b = transform.transformPoint({s.width, s.height});
    return Rect::fromPoints(a, b);
}

void appendSemanticsLabel(std::optional<QString>& label, const QString& more)
{
    if (more.isEmpty())
        return;
    // An empty label is replaced rather than extended, so the result never begins with a blank
    // line.
    label = label && !label->isEmpty() ? *label + u'\n' + more : more;
}

// Holds no state of its own: each call is given the node or the properties it adds to.
class SemanticsTreeBuilder {
public:
    // Adds what lies at and below `object` to `parent`.
    void collect(const RenderObject& object, SemanticsNode& parent)
    {
        // Annotations and paragraphs decide for their whole subtree and return. Any other object
        // is passed through, and its children attach to the same parent.
        if (const auto* annotation = dynamic_cast<const RenderSemanticsAnnotations*>(&object)) {
            collectAnnotation(*annotation, parent);
            return;
        }
        if (const auto* paragraph = dynamic_cast<const RenderParagraph*>(&object)) {
            const QString label = semanticsParagraphLabel(*paragraph);
            if (!label.isEmpty()) {
                SemanticsNode leaf;
                leaf.properties.label = label;
                leaf.rect = semanticsRectInRoot(*paragraph);
                parent.children.push_back(std::move(leaf));
            }
            return;
        }
        object.visitChildren([&](RenderObject& child) { collect(child, parent); });
    }

private:
    void collectAnnotation(const RenderSemanticsAnnotations& annotation, SemanticsNode& parent)
    {
        const RenderSemanticsAnnotations::Config& config = annotation.config();
        // Tested first, so exclusion wins over a container flag or properties set on the same
        // annotation.
        if (config.excluding)
            return;
        const bool formsNode =
            config.container || config.mergeDescendants || config.properties.any();
        // An annotation with nothing to say adds no level: what lies below it goes straight to the
        // parent.
        if (!formsNode) {
            if (!config.excludeDescendants)
                annotation.visitChildren([&](RenderObject& child) { collect(child, parent); });
            return;
        }
        SemanticsNode node;
        // Set before the merge below, which lets this node's own value, hint and flags win and
        // puts its label first.
        node.properties = config.properties;
        node.rect = semanticsRectInRoot(annotation);
        if (!config.excludeDescendants) {
            if (config.mergeDescendants)
                annotation.visitChildren(
                    [&](RenderObject& child) { merge(child, node.properties); });
            else
                annotation.visitChildren([&](RenderObject& child) { collect(child, node); });
        }
        parent.children.push_back(std::move(node));
    }

    // Folds everything below into one node's properties.
    void merge(const RenderObject& object, SemanticsProperties& into)
    {
        if (const auto* annotation = dynamic_cast<const RenderSemanticsAnnotations*>(&object)) {
            // Container and mergeDescendants are not looked at here, because no nodes form inside
            // a merge.
            const RenderSemanticsAnnotations::Config& config = annotation->config();
            if (config.excluding)
                return;
            const SemanticsProperties& own = config.properties;
            if (own.label)
                appendSemanticsLabel(into.label, *own.label);
            // Labels add up, but value and hint stay with the first that sets them, depth first:
            // with "3" and then "7" below, "3" remains.
            if (!into.value && own.value)
                into.value = own.value;
            if (!into.hint && own.hint)
                into.hint = own.hint;
            for (int i = 0; i < kSemanticsFlagCount; ++i) {
                // This tests whether the flag is set, not whether it is true: an enabled flag of
                // false on the merging node is kept even if a descendant says true.
                if (!into.flags[std::size_t(i)])
                    into.flags[std::size_t(i)] = own.flags[std::size_t(i)];
            }
            if (config.excludeDescendants)
                return;
        } else if (const auto* paragraph = dynamic_cast<const RenderParagraph*>(&object)) {
            appendSemanticsLabel(into.label, semanticsParagraphLabel(*paragraph));
            return;
        }
        object.visitChildren([&](RenderObject& child) { merge(child, into); });
    }
};

} // namespace

QString semanticsFlagName(SemanticsFlag flag)
{
    // Indexed by the enum's value, so the names must stay in the order of SemanticsFlag, and a new
    // flag needs its name at the same place.
    static const char* const names[kSemanticsFlagCount] = {
        "enabled",  "checked",   "mixed",   "selected", "toggled",
        "button",   "header",    "link",    "image",    "textField",
        "readOnly", "focusable", "focused", "hidden",   "inMutuallyExclusiveGroup",
        "slider"};
    return QString::fromLatin1(names[int(flag)]);
}

bool SemanticsProperties::any() const
{
    // These test for presence: an empty label, or a flag set to false, is enough for an annotation
    // to form a node.
    if (identifier || label || hint || value)
        return true;
    for (const auto& f : flags) {
        if (f)
            return true;
    }
    return false;
}

void SemanticsNode::visit(const std::function<void(const SemanticsNode&)>& visitor) const
{
    visitor(*this);
    for (const SemanticsNode& child : children)
        child.visit(visitor);
}

SemanticsNode buildSemanticsTree(const RenderObject& root)
{
    SemanticsNode node;
    // A root that is not a box keeps the default rectangle. The root's own annotation or text is
    // not read, only what lies below it.
    if (const auto* box = dynamic_cast<const RenderBox*>(&root))
        node.rect = semanticsRectInRoot(*box);
    SemanticsTreeBuilder builder;
    root.visitChildren([&](RenderObject& child) { builder.collect(child, node); });
    return node;
}

namespace {

QString quotedSemanticsText(const QString& text)
{
    QString escaped = text;
    // Backslashes must be escaped first, or those added for quotes and line breaks would be
    // doubled. Escaping line breaks keeps each node on one line, even with a merged label.
    escaped.replace(u'\\', u"\\\\"_qs).replace(u'"', u"\\\""_qs).replace(u'\n', u"\\n"_qs);
    return u'"' + escaped + u'"';
}

void dumpSemanticsNode(const SemanticsNode& node, int depth, QString& out)
{
    QStringList parts;
    parts << u"node "_qs + dumpNumber(node.rect.left) + u',' + dumpNumber(node.rect.top) + u',' +
                 dumpNumber(node.rect.width()) + u',' + dumpNumber(node.rect.height());
    const SemanticsProperties& p = node.properties;
    if (p.identifier)
        parts << u"identifier: "_qs + quotedSemanticsText(*p.identifier);
    if (p.label)
        parts << u"label: "_qs + quotedSemanticsText(*p.label);
    if (p.value)
        parts << u"value: "_qs + quotedSemanticsText(*p.value);
    if (p.hint)
        parts << u"hint: "_qs + quotedSemanticsText(*p.hint);
    for (int i = 0; i < kSemanticsFlagCount; ++i) {
        // True when the flag is set at all, so a false flag is written as well.
        if (const auto on = p.flags[std::size_t(i)])
            parts << semanticsFlagName(SemanticsFlag(i)) + (*on ? u": true"_qs : u": false"_qs);
    }
    out += QString(depth * 2, u' ') + parts.join(u", "_qs) + u'\n';
    for (const SemanticsNode& child : node.children)
        dumpSemanticsNode(child, depth + 1, out);
}

} // namespace

QString dumpSemanticsTree(const SemanticsNode& root)
{
    QString out;
    dumpSemanticsNode(root, 0, out);
    return out;
}

} // namespace tk
