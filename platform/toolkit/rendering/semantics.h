#pragma once

// The semantics tree: what assistive technology would be told about the screen. Render boxes
// annotated by Semantics views carry properties (label, hint, value and tri-state flags, where
// an absent flag is unset: neither true nor false); the tree is built from the render tree on
// demand.
//
// Nodes: the root; every annotation that sets a property or is a container; and every paragraph
// of text that no merging node takes in. An annotation that merges its descendants (buttons,
// controls, MergeSemantics) becomes one node: the text and labels below it join its label in
// order (one per line), flags below it fill the flags it leaves unset, and no nodes form below
// it. An annotation that excludes semantics keeps its own properties and drops everything below
// it; an excluding one (ExcludeSemantics) drops its subtree.
//
// The desktop's accessibility bus is not fed from this tree yet; tests and tools read it.

#include "toolkit/rendering/single_child_box.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace tk {

// The tri-state flags, in the order dumps write them.
enum class SemanticsFlag {
    enabled,
    checked,
    mixed,
    selected,
    toggled,
    button,
    header,
    link,
    image,
    textField,
    readOnly,
    focusable,
    focused,
    hidden,
    inMutuallyExclusiveGroup,
    slider,
};
inline constexpr int kSemanticsFlagCount = int(SemanticsFlag::slider) + 1;
[[nodiscard]] QString semanticsFlagName(SemanticsFlag flag);

struct SemanticsProperties {
    // A name that tests and automation find the node by; it is this node's own and is never
    // merged into an ancestor.
    std::optional<QString> identifier{};
    std::optional<QString> label{};
    std::optional<QString> hint{};
    std::optional<QString> value{};
    std::array<std::optional<bool>, kSemanticsFlagCount> flags{};

    std::optional<bool> flag(SemanticsFlag f) const { return flags[std::size_t(f)]; }
    SemanticsProperties& set(SemanticsFlag f, std::optional<bool> on)
    {
        flags[std::size_t(f)] = on;
        return *this;
    }
    // Whether any property is set.
    bool any() const;

    friend bool operator==(const SemanticsProperties&, const SemanticsProperties&) = default;
};

// The render box of a Semantics view (and of MergeSemantics and ExcludeSemantics).
class RenderSemanticsAnnotations final : public RenderProxyBox {
public:
    struct Config {
        SemanticsProperties properties{};
        bool container = false;
        bool mergeDescendants = false;
        // Drops everything below, keeping this annotation's own properties.
        bool excludeDescendants = false;
        // Drops this annotation and everything below (ExcludeSemantics).
        bool excluding = false;
        friend bool operator==(const Config&, const Config&) = default;
    };
    void setConfig(Config config) { m_config = std::move(config); }
    const Config& config() const { return m_config; }
    QString typeName() const override { return QStringLiteral("RenderSemanticsAnnotations"); }

private:
    Config m_config;
};

struct SemanticsNode {
    SemanticsProperties properties{};
    // In the root's coordinates.
    Rect rect{};
    std::vector<SemanticsNode> children{};

    // This node and every node below, depth first.
    void visit(const std::function<void(const SemanticsNode&)>& visitor) const;
};

// The tree of everything below `root`.
[[nodiscard]] SemanticsNode buildSemanticsTree(const RenderObject& root);

// One node per line, indented two spaces per level: its rectangle, label, value, hint and the
// flags that are set ("button: true"); unset flags are not written.
[[nodiscard]] QString dumpSemanticsTree(const SemanticsNode& root);

} // namespace tk
