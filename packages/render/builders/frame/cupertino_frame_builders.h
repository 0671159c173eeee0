#pragma once

// The page frame and grouped lists of the Cupertino family: "CupertinoPageScaffold" (a page
// under an optional navigation bar), "CupertinoNavigationBar", "CupertinoListSection" and
// "CupertinoListTile", each from slot children picked by id.

#include "render/builder_kinds.h"

namespace quorl {

#define QUORL_CUPERTINO_FRAME_BUILDER(Name)                                                        \
    class Name final : public QuorlMultiWidgetBuilder {                                            \
    public:                                                                                        \
        tk::ViewPtr build(const QuorlParamsRef& params,                                            \
                          const std::vector<QuorlElementRef>& children) const override;            \
    };

QUORL_CUPERTINO_FRAME_BUILDER(QuorlCupertinoPageScaffoldBuilder)
QUORL_CUPERTINO_FRAME_BUILDER(QuorlCupertinoNavigationBarBuilder)
QUORL_CUPERTINO_FRAME_BUILDER(QuorlCupertinoListSectionBuilder)
QUORL_CUPERTINO_FRAME_BUILDER(QuorlCupertinoListTileBuilder)

#undef QUORL_CUPERTINO_FRAME_BUILDER

// The Cupertino frame builder of the element name, or null when the name is none of them.
[[nodiscard]] QuorlElementBuilderRef makeCupertinoFrameBuilder(const QString& name);

} // namespace quorl
