#pragma once

// The text input elements and their group: "TextField", "TextFormField", "CupertinoTextField"
// (the iOS-style field, optionally bound to a variable both ways), "SearchBar" (the rounded
// search field, which only reports what is typed and submitted) and "AutofillGroup".

#include "render/builder_kinds.h"

namespace quorl {

class QuorlCupertinoTextFieldBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

class QuorlSearchBarBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

class QuorlAutofillGroupBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

// The input builder of the element name, or null when the name is none of them.
[[nodiscard]] QuorlElementBuilderRef makeInputBuilder(const QString& name);

} // namespace quorl
