#pragma once

// The page frame: "Scaffold" lays a page out from slot children picked by id (app bar, body,
// floating button, drawers, bottom bar, bottom sheet), "AppBar" and "BottomAppBar" are its bars
// and "Drawer" the panel that slides in from a side.

#include "render/builder_kinds.h"

#include "toolkit/material/scaffold.h"

#include <QStringView>

namespace quorl {

class QuorlScaffoldBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    // One of the nine location words; any other gives the end float.
    [[nodiscard]] static tk::FloatingActionButtonLocation parseLocation(QStringView word);
};

class QuorlAppBarBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
};

class QuorlBottomAppBarBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

class QuorlDrawerBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

// The frame builder of the element name, or null when the name is none of them.
[[nodiscard]] QuorlElementBuilderRef makeFrameBuilder(const QString& name);

} // namespace quorl
