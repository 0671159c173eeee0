#pragma once

// The elements that offer a choice among options declared as children: "SegmentedButton" (its
// children with the id "segment"), "ToggleButtons" (every child, "Repeat" copies included) and
// "DropdownButton" (its children with the id "item", and a "hint" child) and "DropdownMenu" (its
// children with the id "entry"). Option values are read as written on the child, not evaluated.
// Like the toggles they are controlled: a choice is reported to a callback, and selections of
// several values travel as one text joined by commas.

#include "render/builder_kinds.h"

#include "base/value.h"

#include <QString>

#include <vector>

namespace quorl {

class QuorlSegmentedButtonBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    // The selected values of a "selected" text: with multiple selection the parts between
    // commas, trimmed, empty ones dropped; otherwise the whole text trimmed; nothing for "".
    [[nodiscard]] static std::vector<Value> parseSelected(const QString& text, bool multi);
};

class QuorlToggleButtonsBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    // One flag per toggle: the comma-separated parts that read "true" (trimmed), cut or filled
    // up with false to `count`.
    [[nodiscard]] static std::vector<bool> parseIsSelected(const QString& text, std::size_t count);
};

class QuorlDropdownButtonBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
};

class QuorlDropdownMenuBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
};

// The choice builder of the element name, or null when the name is none of them.
[[nodiscard]] QuorlElementBuilderRef makeChoiceBuilder(const QString& name);

// The child's parameter as written (a literal stays, a variable is not read), or null.
[[nodiscard]] Value quorlWrittenParam(const QuorlElementRef& child, const QString& name);

} // namespace quorl
