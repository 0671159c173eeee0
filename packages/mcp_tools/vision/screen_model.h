#pragma once

// The read side of the screen facts the live preview reports (the guest's render tree walk and
// the web page's DOM walk write the same map): one node per markup element on screen with its
// geometry, text, paint and flag letters, parent links resolved, the hidden, offstage and
// transformed flags spread to the descendants, and the derived properties that the screen
// checks, the report, the outline and the motion checks share.
//
// Pure data, immutable after reading; thread-agnostic.

#include "base/result.h"
#include "base/value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorl {

struct ScreenFactNode {
    std::int64_t id = 0;
    QString name;
    std::optional<std::int64_t> parent;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    // The node's own letters followed by those inherited from its ancestors ("h", "o", "T").
    QString flags;
    std::optional<QString> text;
    QStringList moreTexts;
    bool isIcon = false;
    std::optional<QString> textColor;
    std::optional<std::int64_t> fontSize;
    std::optional<std::int64_t> fontWeight;
    std::optional<std::int64_t> maxLines;
    std::optional<QString> background;
    std::optional<double> contrast;
    // Percent; absent means fully opaque.
    std::optional<std::int64_t> opacity;
    std::optional<QString> sourcePath;
    std::optional<std::int64_t> sourceOffset;
    // [left, top, right, bottom] in root coordinates.
    std::optional<std::vector<std::int64_t>> clip;
    std::optional<std::vector<std::int64_t>> painted;
    std::optional<double> borderWidth;
    std::optional<double> radius;
    std::optional<std::int64_t> frame;

    [[nodiscard]] bool hasFlag(char16_t letter) const { return flags.contains(QChar(letter)); }
    // Both a width and a height.
    [[nodiscard]] bool isSized() const { return width && height; }
    // Flag "h" (no opacity) or "o" (offstage), own or inherited.
    [[nodiscard]] bool isHidden() const { return hasFlag(u'h') || hasFlag(u'o'); }
    [[nodiscard]] bool nonVisual() const { return hasFlag(u'v'); }
    [[nodiscard]] bool isStack() const { return hasFlag(u'S'); }
    [[nodiscard]] bool clipsChildren() const { return hasFlag(u'C'); }
    [[nodiscard]] bool drawsPicture() const;
    // A non-empty text, an icon or a picture.
    [[nodiscard]] bool showsContent() const;
    // The text with white space trimmed; none without a text.
    [[nodiscard]] std::optional<QString> trimmedText() const;
};

class ScreenModel {
public:
    // Fails with a type error for a node without an integer "i" and for a known key whose value
    // has the wrong type; unknown keys are ignored. The version ("v") is the caller's to check.
    [[nodiscard]] static Result<ScreenModel> fromWire(const Value& facts);

    std::int64_t rootWidth = 0;
    std::int64_t rootHeight = 0;
    std::vector<ScreenFactNode> nodes;
    std::optional<std::int64_t> shakeCount;
    std::optional<std::int64_t> shakeNode;
    std::optional<std::int64_t> viewportHeight;
    std::optional<std::int64_t> documentWidth;
    std::optional<std::int64_t> layoutLoop;
    std::optional<std::int64_t> layoutLoopNode;
    QStringList scriptErrors;
    std::optional<std::int64_t> hydratedVars;
    std::optional<std::int64_t> widestNode;
    std::optional<QString> target;

    // The last node read with that id, or null.
    [[nodiscard]] const ScreenFactNode* nodeById(std::int64_t id) const;
    // The node the parent id names; null without one.
    [[nodiscard]] const ScreenFactNode* parentOf(const ScreenFactNode& node) const;
    // The nodes whose parent id is the node's, in wire order.
    [[nodiscard]] std::vector<const ScreenFactNode*> childrenOf(const ScreenFactNode& node) const;
    // The nodes without a parent id, in wire order.
    [[nodiscard]] std::vector<const ScreenFactNode*> roots() const;

    // The target is a phone's ("ios", "android").
    [[nodiscard]] bool isTouch() const;
    // Shows content or introduces a fill, unless non-visual.
    [[nodiscard]] bool hasInk(const ScreenFactNode& node) const;
    // Has a background that its parent node does not have (a root's background always counts).
    [[nodiscard]] bool introducesFill(const ScreenFactNode& node) const;
    // The node or an ancestor is a "Transform" or carries "T" (a bounded walk).
    [[nodiscard]] bool movedByTransform(const ScreenFactNode& node) const;

    // The longest walk up a parent chain, so that a cycle in malformed facts cannot hang a check.
    static constexpr int kMaxAncestorSteps = 1000;

private:
    void indexNodes();

    QHash<std::int64_t, std::size_t> m_byId;
    QHash<std::int64_t, std::vector<std::size_t>> m_childrenOf;
};

// The text cut to `limit` UTF-16 code units followed by "…" when it is longer.
[[nodiscard]] QString cutWithEllipsis(const QString& text, qsizetype limit);

} // namespace quorl
