#pragma once

// The Material type scale on web pages: one role's font size, weight and letter spacing as CSS
// custom properties with the standard values as fall-backs. The web ambient declares the
// properties from the project's typography, so a project that restyles a role restyles every use
// of it, and one that does not still gets the standard scale.

#include <QString>

namespace quorl {

class WebNode;

struct M3Text {
    int size = 0;
    int weight = 0;
    double spacing = 0;
};

// The standard role of the name, or null for a name outside the scale's fifteen roles.
[[nodiscard]] const M3Text* m3TextRole(const QString& role);

// "var(--text-<role>-<property>, <fall-back>)": the fall-back is the role's size or spacing in px
// or its weight for "size", "spacing" and "weight", and empty for any other property. The role
// must be one of the scale.
[[nodiscard]] QString m3TextVar(const QString& role, const QString& property);

// Adds the role's font size, weight and letter spacing to the node's styles where they are
// missing; a name outside the scale changes nothing.
void applyM3Text(WebNode& node, const QString& role);

} // namespace quorl
