#pragma once

// Style probing: which inline styles of a node follow one reactive slot, and how. The probe
// writes each trial value of the slot into the element, rebuilds the node and compares its styles
// with the base build; for each style that moves it derives a template, the style's text with a
// hole "{}" where the value goes and the CSS unit to add, so that the page script only fills the
// hole. A style that moves in a way no template explains is set whole from the value.
//
// Compile-time only; used on the compiling engine's thread.

#include "web_render/reactive_slots.h"
#include "web_render/web_node.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class QuorlSubscribeVariable;

// How one style follows one slot. Equal when template and unit are; WHOLE (no template, no
// unit, not a colour) sets the whole style from the value.
struct MovedStyle {
    bool isColour = false;
    std::optional<QString> templateText;
    std::optional<QString> unit;

    [[nodiscard]] static MovedStyle whole() { return {}; }
    friend bool operator==(const MovedStyle& a, const MovedStyle& b)
    {
        return a.templateText == b.templateText && a.unit == b.unit;
    }
};

// The style names a probe moved, in the order they were first touched.
using MovedStyles = std::vector<std::pair<QString, MovedStyle>>;

// Rebuilds the element's own node (without children) with the current parameter values; null
// when the builder gives none or the probe budget is spent.
using NodeRebuild = std::function<WebNode*()>;

// What the probe needs to know of the page.
struct StyleProbeContext {
    // Theme colour property names (without "--"): "var(--primary)" looks like a colour.
    QStringList colorVarNames;
    // The index of the client list item being compiled, or null.
    std::shared_ptr<QuorlSubscribeVariable> symbolicIndex;
    // The width variables of the enclosing layout builder; empty outside one.
    std::vector<std::shared_ptr<QuorlSubscribeVariable>> containerWidthVars;
    // The widest band width (see widestBand).
    double widestBand = 1280;
};

// The template of a style whose text changed from `before` to `after` under `value`.
[[nodiscard]] MovedStyle styleTemplate(const QString& before, const QString& after,
                                       const Value& value, const QStringList& colorVarNames);
// The template of a style that was absent in the base build and reads `after` under `value`.
[[nodiscard]] MovedStyle templateFromProbe(const QString& after, const Value& value);
[[nodiscard]] std::optional<MovedStyle> colourTemplate(const QString& before, const QString& after,
                                                       const QStringList& colorVarNames);
// One changed number between two tokens: the token with "{}" in its place, and its unit.
[[nodiscard]] std::optional<std::pair<QString, std::optional<QString>>>
substituteNumber(const QString& before, const QString& after);
// Blank-separated tokens outside parentheses.
[[nodiscard]] QStringList topLevelTokens(const QString& text);
[[nodiscard]] bool looksLikeColour(const QString& text, const QStringList& colorVarNames);

// The width at which containers are laid out at build time: 1280 without breakpoints, else twice
// the largest breakpoint plus 640.
[[nodiscard]] double widestBand(const std::vector<std::pair<QString, double>>& breakpoints);

// The values a slot over the container width takes at width 1 and at twice the widest band.
[[nodiscard]] std::vector<Value> valuesAcrossWidths(const ReactiveSlot& slot,
                                                    const StyleProbeContext& context);

// The styles the slot moves against the base build, in first-touched order. Styles absent from
// the base that read one and the same text under every trial go to `constantStyles` instead.
[[nodiscard]] MovedStyles stylesMovedBySlot(const ReactiveSlot& slot,
                                            const OrderedTextMap& baseStyles,
                                            const NodeRebuild& rebuild, const QString& baseTag,
                                            OrderedTextMap& constantStyles,
                                            const StyleProbeContext& context);

} // namespace quorl
