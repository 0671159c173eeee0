#pragma once

// HtmlEmitter: prints a settled page's node tree as body HTML. First `buildStyleClasses` turns
// style sets that repeat (and those of nodes with media or container rules) into shared classes,
// then `emit` prints the tree node by node. Both append the rules they make (class rules, hover
// rules, id rules of hoisted styles) to the page's stylesheet buffer.
//
// Output is deterministic: attributes and styles print in insertion order, classes are named in
// order of first sight. Text is escaped for element content, attribute values for double quotes,
// and addresses pass `safeUrl`; raw inner HTML of a node (made by a builder) prints unchanged.
//
// One emitter serves one page compile, on the compiling thread.

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace quorl {

class WebNode;
struct Binding;

class HtmlEmitter {
public:
    // The text a text binding to an expression shows at build time (the expression evaluated
    // once); none for a binding to a variable.
    using FrozenText = std::function<std::optional<QString>(const Binding&)>;

    // `nextId` is the page's id counter: a node that needs an id takes its value, then it counts
    // up.
    HtmlEmitter(std::int64_t& nextId, FrozenText frozenText);

    void buildStyleClasses(const WebNode& root, QString& css);
    [[nodiscard]] QString emit(WebNode& node, QString& css);

    // The style map's declarations sorted by property, "p: v" joined by "; ".
    [[nodiscard]] static QString canonicalStyle(const WebNode& node);
    // The script toggles the node's display through its inline style.
    [[nodiscard]] static bool keepsInlineStyles(const WebNode& node);
    [[nodiscard]] static bool keepsWhitespace(const WebNode& node);
    // The selector of a node with an element id: "#r<n>", or, when the node keeps an anchor id
    // of its own, the attribute "data-quorl-id" that then carries "r<n>".
    [[nodiscard]] static QString nodeSelector(const WebNode& node);

private:
    // Appends the node and its children to `out`.
    void emitInto(WebNode& node, QString& out, QString& css);
    void hoistRuledStyles(WebNode& node, QString& css);
    [[nodiscard]] QString innerText(const WebNode& node) const;

    std::int64_t& m_nextId;
    FrozenText m_frozenText;
    // Canonical style text to class name.
    QHash<QString, QString> m_styleClassOf;
    // The canonical style text of each node the classes were built from, so that the emit does
    // not sort and write it again (the styles of a node whose inline style stays may change
    // in between; those are not looked up).
    QHash<const WebNode*, QString> m_styleTextOf;
};

} // namespace quorl
