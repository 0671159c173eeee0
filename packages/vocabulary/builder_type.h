#pragma once

// BuilderType: the kinds of element builders, one type for the renderer's register and for the
// element vocabulary that describes it, so that a program holding both compares them directly.
// Descriptor documents write the value's name; the text form is "BuilderType." + the name.

#include "base/result.h"

#include <QString>

#include <cstdint>

namespace quorl {

enum class BuilderType : std::uint8_t { widget, multiWidget, component, logic };

// "widget", "multiWidget", "component", "logic"
[[nodiscard]] QString builderTypeName(BuilderType type);
// "BuilderType." + the name
[[nodiscard]] QString builderTypeText(BuilderType type);
// The value whose name is exactly `text`; anything else fails with kind "argument" and the
// message "Unknown BuilderType: " + text.
[[nodiscard]] Result<BuilderType> builderTypeFromString(const QString& text);

} // namespace quorl
