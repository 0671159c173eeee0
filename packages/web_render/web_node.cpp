/*
 * Stores, links and dumps the nodes of a compiled page. Nodes come from the arena and are joined
 * by plain pointers, so linking or unlinking one frees nothing; the arena destroys them all
 * together. The wrapper helpers build on this by putting a new node around an existing child. The
 * dump recurses through the same child pointers, so it needs a tree without cycles.
 */
#include "web_render/web_node.h"

#include "base/number_text.h"

#include <new>

namespace quorl {

// ---- ConditionalStyles

OrderedTextMap& ConditionalStyles::at(const QString& condition)
{
    // The linear search keeps insertion order and holds each condition once. Text is compared
    // exactly, so two spellings of a condition make two rules.
    for (auto& rule : m_rules) {
        if (rule.first == condition)
            return rule.second;
    }
    m_rules.emplace_back(condition, OrderedTextMap());
    // The reference points into the vector: adding another new condition may reallocate it, so
    // finish with one reference before asking for the next.
    return m_rules.back().second;
}

const OrderedTextMap* ConditionalStyles::find(QStringView condition) const
{
    for (const auto& rule : m_rules) {
        if (rule.first == condition)
            return &rule.second;
    }
    return nullptr;
}

// ---- WebNode

void WebNode::addClass(const QString& name)
{
    const QString* existing = attributes.find(u"class");
    if (!existing || existing->isEmpty()) {
        attributes.set(QStringLiteral("class"), name);
        return;
    }
    // The joined text is complete before set() runs, which matters because `existing` points into
    // the map being changed.
    attributes.set(QStringLiteral("class"), *existing + u' ' + name);
}

bool isHeadingTag(QStringView tag)
{
    // The size test comes first and guards the indexing. "hr" fails on the digit, "h10" on the
    // size and "H1" on the case.
    return tag.size() == 2 && tag[0] == u'h' && tag[1] >= u'1' && tag[1] <= u'6';
}

const Binding* textBindingOf(const WebNode& node)
{
    // The first text binding wins if a node has several.
    for (const Binding& binding : node.bindings) {
        if (binding.target == BindTarget::text)
            return &binding;
    }
    return nullptr;
}

bool WebNode::hasClass(QStringView name) const
{
    const QString* classes = attributes.find(u"class");
    if (!classes)
        return false;
    // Whole words are compared, so "btn" is not found in "btn-large".
    for (QStringView word : QStringView(*classes).split(u' ', Qt::SkipEmptyParts)) {
        if (word == name)
            return true;
    }
    return false;
}

WebNodeArena::~WebNodeArena()
{
    // The blocks are raw bytes, so releasing them runs no node destructors; that happens here,
    // before the member vector frees the memory. The order is free, as a node does not touch its
    // children when destroyed.
    for (std::size_t i = 0; i < m_size; ++i) {
        // Node 70 lies in block 2 (70 / 32) at position 6 (70 % 32).
        std::byte* slot = m_blocks[i / kBlockNodes]->storage + (i % kBlockNodes) * sizeof(WebNode);
        std::launder(reinterpret_cast<WebNode*>(slot))->~WebNode();
    }
}

WebNode* WebNodeArena::make(QString tag)
{
    // True at 0, 32, 64 and so on, when there is no block yet or the last one is full. Growing the
    // vector moves only the block pointers, so existing nodes keep their addresses.
    if (m_size % kBlockNodes == 0)
        m_blocks.push_back(std::make_unique_for_overwrite<Block>());
    std::byte* slot = m_blocks.back()->storage + (m_size % kBlockNodes) * sizeof(WebNode);
    WebNode* node = new (slot) WebNode(std::move(tag));
    // Counted after construction, so the destructor visits only slots that hold a node.
    ++m_size;
    return node;
}

// ---- Wrappers

void fillThrough(OrderedTextMap& styles, const WebNode* child)
{
    if (!child || styles.contains(u"display"))
        return;
    styles.set(QStringLiteral("display"), QStringLiteral("grid"));
    // The zero minimum lets the track shrink below its content; a plain 1fr would not.
    styles.set(QStringLiteral("grid-template-rows"), QStringLiteral("minmax(0, 1fr)"));
    styles.set(QStringLiteral("grid-template-columns"), QStringLiteral("minmax(0, 1fr)"));
}

WebNode* fillWrapper(WebNodeArena& nodes, OrderedTextMap styles, WebNode* child)
{
    fillThrough(styles, child);
    WebNode* wrapper = nodes.make(QStringLiteral("div"));
    if (child) {
        // An explicit size wins over the child's flag: with only "width" set, a child that fills
        // both ways gives a wrapper that fills just the height.
        wrapper->fillsWidth = child->fillsWidth && !styles.contains(u"width");
        wrapper->fillsHeight = child->fillsHeight && !styles.contains(u"height");
        wrapper->children.push_back(child);
    }
    // Moved last, because the checks above still read the styles.
    wrapper->styles = std::move(styles);
    return wrapper;
}

// ---- Dump

namespace {

QString bindTargetName(BindTarget target)
{
    switch (target) {
    case BindTarget::style:
        return QStringLiteral("style");
    case BindTarget::attribute:
        return QStringLiteral("attribute");
    case BindTarget::text:
        return QStringLiteral("text");
    case BindTarget::event:
        return QStringLiteral("event");
    case BindTarget::value:
        return QStringLiteral("value");
    case BindTarget::navItem:
        return QStringLiteral("navItem");
    }
    return {};
}

QString mapText(const OrderedTextMap& map, const QString& separator)
{
    QStringList parts;
    for (const auto& [name, value] : map)
        parts.append(name + separator + value);
    return parts.join(QStringLiteral("; "));
}

// Writes the node's line, then its children one level deeper. Container and media styles are not
// printed, so a change in them alone leaves the dump the same.
void dumpNode(const WebNode& node, int depth, QString& out)
{
    out += QString(depth * 2, u' ') + node.tag;
    if (node.tagPinned)
        out += u'!';
    if (node.rid)
        out += QStringLiteral(" #r") + intToText(*node.rid);
    if (node.fillsWidth)
        out += QStringLiteral(" fillsWidth");
    if (node.fillsHeight)
        out += QStringLiteral(" fillsHeight");
    if (node.flexItem)
        out += QStringLiteral(" flexItem");
    if (!node.attributes.empty())
        out += QStringLiteral(" [") + mapText(node.attributes, QStringLiteral("=")) + u']';
    if (!node.styles.empty())
        out += QStringLiteral(" {") + mapText(node.styles, QStringLiteral(": ")) + u'}';
    if (node.text)
        out += QStringLiteral(" text=\"") + *node.text + u'"';
    if (node.html)
        out += QStringLiteral(" html=\"") + *node.html + u'"';
    // Prints target, name, coercion and index, as in "bind(style width px index=2)". A binding's
    // source, guard or placement does not show.
    for (const Binding& binding : node.bindings) {
        out += QStringLiteral(" bind(") + bindTargetName(binding.target) + u' ' + binding.name;
        if (binding.coerce)
            out += u' ' + *binding.coerce;
        if (binding.index)
            out += QStringLiteral(" index=") + intToText(*binding.index);
        out += u')';
    }
    out += u'\n';
    for (const WebNode* child : node.children)
        dumpNode(*child, depth + 1, out);
}

} // namespace

QString dumpWebTree(const WebNode& root)
{
    QString out;
    dumpNode(root, 0, out);
    return out;
}

} // namespace quorl
