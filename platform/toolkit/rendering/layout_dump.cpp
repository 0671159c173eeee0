/*
 * Turns a render tree into indented JSON text by walking it depth first. Each node becomes one
 * multi-line string, built from a list of fields and, nested inside it, the strings of its
 * children. Commas are placed by joining the fields and by telling each node whether it is the
 * last of its siblings.
 */
#include "toolkit/rendering/layout_dump.h"

#include "toolkit/foundation/dump_format.h"
#include "toolkit/rendering/render_box.h"

#include <QStringList>

#include <cmath>

namespace tk {

// There is no default case, so a compiler can warn when an enumerator has no name here; a number
// matching no case falls out of the switch to "unknown".
QString renderKindName(int kind)
{
    switch (RenderKind(kind)) {
    case RenderKind::box:
        return QStringLiteral("box");
    case RenderKind::proxy:
        return QStringLiteral("proxy");
    case RenderKind::shifted:
        return QStringLiteral("shifted");
    case RenderKind::clip:
        return QStringLiteral("clip");
    case RenderKind::opacity:
        return QStringLiteral("opacity");
    case RenderKind::effect:
        return QStringLiteral("effect");
    case RenderKind::view:
        return QStringLiteral("view");
    case RenderKind::layoutBuilder:
        return QStringLiteral("layoutBuilder");
    case RenderKind::custom:
        return QStringLiteral("custom");
    case RenderKind::flex:
        return QStringLiteral("flex");
    case RenderKind::stack:
        return QStringLiteral("stack");
    case RenderKind::wrap:
        return QStringLiteral("wrap");
    case RenderKind::paragraph:
        return QStringLiteral("paragraph");
    }
    return QStringLiteral("unknown");
}

namespace {

// Quotes and backslashes get a backslash in front, so a"b is written as "a\"b".
QString jsonString(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        if (c == u'"' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out + u'"';
}

// JSON has no literal for infinity or NaN, so those values go out as quoted strings and the rest
// as plain numbers.
QString jsonNumber(double v)
{
    return std::isfinite(v) ? dumpNumber(v) : jsonString(dumpNumber(v));
}

// Appends exactly one entry to the list, however large the subtree. With an empty indent the
// node's fields sit two spaces in and its children's braces four.
void dumpNode(const RenderObject& node, const QString& indent, QStringList& lines, bool last)
{
    const QString inner = indent + u"  ";
    QStringList fields;
    if (!node.creatorView().isEmpty())
        fields << inner + u"\"view\": " + jsonString(node.creatorView());
    if (!node.creatorKey().isEmpty())
        fields << inner + u"\"key\": " + jsonString(node.creatorKey());
    fields << inner + u"\"render\": " + jsonString(node.typeName());
    fields << inner + u"\"kind\": " + jsonString(renderKindName(int(node.kind())));
    if (const auto* box = dynamic_cast<const RenderBox*>(&node)) {
        // The cast gives null when the parent data is missing or of another type, and the offset
        // is then left out while size and constraints are still written.
        if (const auto* data = dynamic_cast<const BoxParentData*>(box->parentData()))
            fields << inner + u"\"offset\": [" + jsonNumber(data->offset.dx) + u", " +
                          jsonNumber(data->offset.dy) + u']';
        fields << inner + u"\"size\": [" + jsonNumber(box->size().width) + u", " +
                      jsonNumber(box->size().height) + u']';
        fields << inner + u"\"constraints\": " + jsonString(box->constraints().toString());
    }
    // Collected first because the visitor does not say which child is last, and the last one must
    // carry no trailing comma.
    std::vector<const RenderObject*> children;
    node.visitChildren([&children](RenderObject& child) { children.push_back(&child); });
    if (!children.empty()) {
        QStringList childLines;
        for (std::size_t i = 0; i < children.size(); ++i)
            dumpNode(*children[i], inner + u"  ", childLines, i + 1 == children.size());
        fields << inner + u"\"children\": [\n" + childLines.join(u'\n') + u'\n' + inner + u']';
    }
    lines << indent + u"{\n" + fields.join(QStringLiteral(",\n")) + u'\n' + indent + u'}' +
                 (last ? QString() : QStringLiteral(","));
}

} // namespace

QString dumpLayoutTree(const RenderObject& root)
{
    QStringList lines;
    dumpNode(root, {}, lines, true);
    return lines.join(u'\n');
}

} // namespace tk
