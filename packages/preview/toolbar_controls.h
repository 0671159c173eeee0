#pragma once

// The preview toolbar's small controls, usable by pointer and by keyboard (each takes focus and
// Enter or Space activates it):
//
//   ToolbarIconButton  an icon of the editor's icon font, at least 28 x 28; drawn highlighted
//                      while active, a 14 x 14 spinner while busy; disabled without onPressed
//   ToolbarBox         a small outlined box that groups a toolbar's controls
//
// Colours from the editor theme of their context. Engine thread only.

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/icon.h"

#include <QString>

#include <functional>

namespace quorl {

// The toolbar's glyphs of the editor's icon font.
namespace toolbar_glyph {
inline constexpr char32_t kCycleGlyph = 0xE3A2;
inline constexpr char32_t kChevronGlyph = 0xE06D;
inline constexpr char32_t kCheckGlyph = 0xE06C;
inline constexpr char32_t kLandscapeGlyph = 0xE376;
inline constexpr char32_t kPortraitGlyph = 0xE377;
inline constexpr char32_t kActiveTabGlyph = 0xE0C0;
inline constexpr char32_t kConfigurationGlyph = 0xE529;
inline constexpr char32_t kDarkGlyph = 0xE11E;
inline constexpr char32_t kLightGlyph = 0xE178;
inline constexpr char32_t kLocaleGlyph = 0xE0FE;
inline constexpr char32_t kCameraGlyph = 0xE064;
inline constexpr char32_t kPickerGlyph = 0xE120;
inline constexpr char32_t kRestartGlyph = 0xE145;
inline constexpr char32_t kWebGlyph = 0xE0E8;
inline constexpr char32_t kWindowGlyph = 0xE426;
inline constexpr char32_t kBrowserGlyph = 0xE0B9;
inline constexpr char32_t kErrorGlyph = 0xE084;
inline constexpr char32_t kWarningGlyph = 0xE193;
} // namespace toolbar_glyph

// The icon of the editor's icon font at that code point.
[[nodiscard]] tk::IconData editorGlyph(char32_t codePoint);

class ToolbarIconButton final : public tk::StatelessView {
public:
    static constexpr double kMinSide = 28;

    struct Props {
        tk::KeyPtr key{};
        tk::IconData icon{};
        QString tooltip{};
        std::function<void()> onPressed{};
        bool active = false;
        bool busy = false;
        double iconSize = 16;
    };
    TK_VIEW_CLASS(ToolbarIconButton)
    TK_VIEW_FACTORY(ToolbarIconButton)
    explicit ToolbarIconButton(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

class ToolbarBox final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(ToolbarBox)
    TK_VIEW_FACTORY(ToolbarBox)
    explicit ToolbarBox(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace quorl
