#pragma once

// The list rows: "ListTile" and its three control forms "SwitchListTile", "CheckboxListTile" and
// "RadioListTile". A row's parts are its children picked by their "id" ("title", "subtitle",
// "leading", "trailing"; "secondary" beside a control); everything else is a parameter. The
// control tiles are controlled like their controls: they show "value" and report a change to
// "onChanged" with the argument "value", and without a callback the control is disabled.
//
// A row with a "tileColor" or "selectedTileColor" stands on a transparent Material of its own,
// on which it paints its colour and its ink; without either it sits on whatever surface is above.

#include "render/builder_kinds.h"

#include "toolkit/material/list_tile.h"

#include <QStringView>

#include <optional>

namespace quorl {

class QuorlListTileBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    // "top", "center", "bottom", "threeLine" and "titleHeight"; any other word is "threeLine".
    [[nodiscard]] static tk::ListTileTitleAlignment parseTitleAlignment(QStringView text);
};

class QuorlSwitchListTileBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
};

class QuorlCheckboxListTileBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
};

class QuorlRadioListTileBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
};

// "leading" and "trailing"; any other word leaves the place to the platform.
[[nodiscard]] tk::ListTileControlAffinity parseControlAffinity(QStringView text);

// The tile as it is when both colours are none; otherwise the tile on a transparent Material
// surface of its own.
[[nodiscard]] tk::ViewPtr wrapTileColor(tk::ViewPtr tile,
                                        std::optional<tk::Color> selectedTileColor,
                                        std::optional<tk::Color> tileColor);

} // namespace quorl
