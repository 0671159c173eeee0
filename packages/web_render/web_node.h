#pragma once

// WebNode: one HTML or SVG element of a compiled web page, as the web builders return it and the
// compiler's later passes rewrite and print it; WebNodeArena: the per-page store that owns every
// node of one page compile.
//
// Ownership. Nodes are made only by an arena and live exactly as long as it; a node's children
// are plain pointers into the same arena. A pass that removes a node only unlinks it from its
// parent, so sets and maps of nodes kept for the page (by identity) never dangle while the page
// is compiled. The compiler makes a fresh arena for every page and drops it with the page state.
//
// Threading: used on the compiling engine's thread only.

#include "base/value.h"
#include "web_render/ordered_text_map.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

// Rule declarations by condition (a container-query condition or a media-query prelude), in
// first-insertion order.
class ConditionalStyles {
public:
    // The declarations under the condition, made empty when new.
    OrderedTextMap& at(const QString& condition);
    [[nodiscard]] const OrderedTextMap* find(QStringView condition) const;
    [[nodiscard]] bool empty() const { return m_rules.empty(); }
    [[nodiscard]] auto begin() const { return m_rules.begin(); }
    [[nodiscard]] auto end() const { return m_rules.end(); }

private:
    std::vector<std::pair<QString, OrderedTextMap>> m_rules;
};

// What a binding changes in the browser.
enum class BindTarget : std::uint8_t { style, attribute, text, event, value, navItem };

// Where a binding takes effect: its value written into the HTML at build time, carried by a CSS
// rule (a hover background), or kept up to date by the page script.
enum class Placement : std::uint8_t { staticHtml, css, clientJs };

// One reactive link of a node: a style property, attribute, text, event or DOM property that
// follows a variable, an expression or a callback in the browser.
struct Binding {
    BindTarget target = BindTarget::style;
    // The CSS property, attribute, DOM property or event name.
    QString name;
    // A QuorlSubscribeVariable, a QuorlExpressionContext or a QuorlCallbackVariable.
    Value source;
    // "color", "px", "flag", "prop", "number", "bool", "ignoring", "shown" or none.
    std::optional<QString> coerce;
    // "blur({})": "{}" stands for the value.
    std::optional<QString> templateText;
    // A script expression in which "$1" stands for the bound value.
    std::optional<QString> valueWrapper;
    // Target value: the DOM event that writes the element's value back ("input" when none).
    std::optional<QString> writeBackEvent;
    // Target event: a script condition over the DOM event `_e`.
    std::optional<QString> guard;
    // "hover" for a hover background.
    std::optional<QString> state;
    // Preset (css) for a hover background; the compiler places every binding that has none.
    std::optional<Placement> placement;
    // Coercion "shown": the value the property takes while the value is truthy.
    std::optional<QString> shownValue;
    // Target navItem: the destination's index, passed to the handler as `index`.
    std::optional<std::int64_t> index;
};

class WebNode {
public:
    explicit WebNode(QString tag)
        : tag(std::move(tag))
    {}
    WebNode(const WebNode&) = delete;
    WebNode& operator=(const WebNode&) = delete;

    // May change after construction; passes leave a pinned tag alone.
    QString tag;
    // Set when the tag was chosen explicitly (a web hint, a navigation link, inline SVG).
    bool tagPinned = false;
    OrderedTextMap attributes;
    // Inline declarations, printed as "name: value" joined by "; ".
    OrderedTextMap styles;
    // In document order; nodes of the same arena.
    std::vector<WebNode*> children;
    // Raw inner markup, printed unescaped.
    std::optional<QString> html;
    // Inner text, escaped when printed.
    std::optional<QString> text;
    // The glyph names a reactive icon may show; empty when they cannot be known.
    std::optional<QStringList> iconLigatures;
    std::vector<Binding> bindings;
    // The page-unique number of the node's id "r" + rid.
    std::optional<std::int64_t> rid;
    bool fillsWidth = false;
    bool fillsHeight = false;
    // Flex factor of a loose Flexible.
    std::optional<double> looseFlex;
    // Expanded or Flexible made the node a flex item.
    bool flexItem = false;
    // The page script shows and hides the node by its inline display (a lifecycle or session
    // slot): its styles stay on the node and never move into a shared class.
    bool scriptShown = false;
    ConditionalStyles containerStyles;
    ConditionalStyles mediaStyles;

    // Adds a class to the "class" attribute (after a blank when one is there).
    void addClass(const QString& name);
    [[nodiscard]] bool hasClass(QStringView name) const;
};

// "h1" to "h6".
[[nodiscard]] bool isHeadingTag(QStringView tag);

// The binding that fills a node's text, or null.
[[nodiscard]] const Binding* textBindingOf(const WebNode& node);

// The store of one page's nodes; see the file comment.
class WebNodeArena {
public:
    WebNodeArena() = default;
    WebNodeArena(const WebNodeArena&) = delete;
    WebNodeArena& operator=(const WebNodeArena&) = delete;
    ~WebNodeArena();

    [[nodiscard]] WebNode* make(QString tag);
    // How many nodes were made.
    [[nodiscard]] std::size_t size() const { return m_size; }

private:
    // Nodes live in blocks of kBlockNodes, made in place, so that making a node seldom allocates
    // (a deque of nodes this large allocates one block per node) and a node never moves.
    static constexpr std::size_t kBlockNodes = 32;
    struct Block {
        alignas(WebNode) std::byte storage[kBlockNodes * sizeof(WebNode)];
    };
    std::vector<std::unique_ptr<Block>> m_blocks;
    std::size_t m_size = 0;
};

// Adds the one-cell grid that lets a single child take the whole area: nothing without a child or
// when the styles already hold "display"; else "display" grid, "grid-template-rows" and
// "grid-template-columns" "minmax(0, 1fr)".
void fillThrough(OrderedTextMap& styles, const WebNode* child);

// fillThrough, then a "div" with the styles and the child (none when absent). The wrapper fills
// its parent's width (height) when the child does and the styles set no "width" ("height").
[[nodiscard]] WebNode* fillWrapper(WebNodeArena& nodes, OrderedTextMap styles, WebNode* child);

// A text dump of a node tree for golden files: one line per node, children indented by two
// spaces: the tag ("!" when pinned), then the id, fill flags, attributes, styles, text, html and
// bindings that are set.
[[nodiscard]] QString dumpWebTree(const WebNode& root);

} // namespace quorl
