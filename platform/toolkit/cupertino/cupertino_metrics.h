#pragma once

// Every colour, size, radius, duration and opacity the Cupertino components use, in one place,
// beside the Material table: components read their defaults from here and from the theme data,
// never from literals of their own. Lengths are logical pixels.
//
// The system colours are dynamic: each has a light and a dark value, and a component resolves it
// against the brightness of its CupertinoTheme (CupertinoThemeData::resolveColor).

#include "toolkit/foundation/brightness.h"
#include "toolkit/foundation/color.h"

#include "base/value.h"

namespace tk::ios {

using quorl::Duration;

// A colour with a value for each brightness.
struct DynamicColor {
    Color light;
    Color dark;

    constexpr Color resolve(Brightness brightness) const
    {
        return brightness == Brightness::dark ? dark : light;
    }
    friend constexpr bool operator==(const DynamicColor&, const DynamicColor&) = default;
};

// ---- System colours -----------------------------------------------------------------------

inline constexpr DynamicColor kSystemBlue{Color(0xFF007AFF), Color(0xFF0A84FF)};
inline constexpr DynamicColor kSystemGreen{Color(0xFF34C759), Color(0xFF30D158)};
inline constexpr DynamicColor kSystemRed{Color(0xFFFF3B30), Color(0xFFFF453A)};
inline constexpr DynamicColor kSystemGrey{Color(0xFF8E8E93), Color(0xFF8E8E93)};
// Icons and labels of what is not selected (tab bars).
inline constexpr DynamicColor kInactiveGray{Color(0xFF999999), Color(0xFF757575)};

// Fills, from the strongest to the faintest: thin and small shapes, medium shapes (switch
// tracks), large shapes (disabled filled buttons, selection overlays), and large areas.
inline constexpr DynamicColor kSystemFill{Color(0x33787880), Color(0x5C787880)};
inline constexpr DynamicColor kSecondarySystemFill{Color(0x29787880), Color(0x52787880)};
inline constexpr DynamicColor kTertiarySystemFill{Color(0x1F767680), Color(0x3D767680)};
inline constexpr DynamicColor kQuaternarySystemFill{Color(0x14747480), Color(0x2D767680)};

// Backgrounds of plain pages and of grouped pages (lists in sections) and their rows.
inline constexpr DynamicColor kSystemBackground{Color(0xFFFFFFFF), Color(0xFF000000)};
inline constexpr DynamicColor kSystemGroupedBackground{Color(0xFFF2F2F7), Color(0xFF000000)};
inline constexpr DynamicColor kSecondarySystemGroupedBackground{Color(0xFFFFFFFF),
                                                                Color(0xFF1C1C1E)};
// The translucent background of dialogs and action sheets, drawn over a blur.
inline constexpr DynamicColor kDialogBackground{Color(0xCCF2F2F2), Color(0xBF1E1E1E)};
// A pressed action of a dialog or sheet.
inline constexpr DynamicColor kDialogPressed{Color(0xFFE1E1E1), Color(0xFF2E2E2E)};

// Text, from primary to faintest.
inline constexpr DynamicColor kLabel{Color(0xFF000000), Color(0xFFFFFFFF)};
inline constexpr DynamicColor kSecondaryLabel{Color(0x993C3C43), Color(0x99EBEBF5)};
inline constexpr DynamicColor kTertiaryLabel{Color(0x4C3C3C43), Color(0x4CEBEBF5)};
inline constexpr DynamicColor kQuaternaryLabel{Color(0x2D3C3C43), Color(0x29EBEBF5)};

// Thin lines between rows, and the same line where nothing may show through.
inline constexpr DynamicColor kSeparator{Color(0x493C3C43), Color(0x99545458)};
inline constexpr DynamicColor kOpaqueSeparator{Color(0xFFC6C6C8), Color(0xFF38383A)};

// ---- Text ---------------------------------------------------------------------------------

inline constexpr double kBodyFontSize = 17;
inline constexpr double kBodyLetterSpacing = -0.41;
inline constexpr double kFootnoteFontSize = 13;
inline constexpr double kTabLabelFontSize = 10;
inline constexpr double kPickerFontSize = 21;
inline constexpr double kNavTitleFontSize = 17;
inline constexpr double kActionSheetTitleFontSize = 13;
inline constexpr double kActionSheetActionFontSize = 20;

// ---- Buttons ------------------------------------------------------------------------------

// The side of the smallest square a button takes, so a finger can hit it.
inline constexpr double kButtonMinSize = 44;
inline constexpr double kButtonPressedOpacity = 0.4;
inline constexpr double kButtonRadius = 8;
inline constexpr double kButtonPaddingHorizontal = 16;
inline constexpr double kButtonPaddingVertical = 14;
// A pressed button fades to its pressed opacity quickly and back a little slower.
inline constexpr Duration kButtonFadeOutDuration = Duration::fromMilliseconds(120);
inline constexpr Duration kButtonFadeInDuration = Duration::fromMilliseconds(180);
// The tinted style's background: the button colour at this opacity (in each brightness).
inline constexpr double kTintedOpacityLight = 0.12;
inline constexpr double kTintedOpacityDark = 0.26;

// ---- Switch -------------------------------------------------------------------------------

inline constexpr double kSwitchWidth = 51;
inline constexpr double kSwitchHeight = 31;
inline constexpr double kSwitchThumbRadius = 14;
// The thumb stretches this much wider while pressed.
inline constexpr double kSwitchThumbPressedExtension = 7;
inline constexpr Duration kSwitchToggleDuration = Duration::fromMilliseconds(200);
inline constexpr Color kSwitchThumbColor = Color(0xFFFFFFFF);
inline constexpr Color kThumbShadowColor = Color(0x26000000);
inline constexpr double kThumbShadowBlur = 8;
inline constexpr double kThumbShadowOffsetY = 3;
// A disabled control shows at this opacity.
inline constexpr double kDisabledControlOpacity = 0.5;

// ---- Slider -------------------------------------------------------------------------------

inline constexpr double kSliderThumbRadius = 14;
inline constexpr double kSliderTrackHeight = 4;
inline constexpr double kSliderHeight = 2 * kSliderThumbRadius + 16;
inline constexpr double kSliderMinWidth = 144;
inline constexpr DynamicColor kSliderTrackColor{Color(0xFFB5B5B5), Color(0xFF3A3A3C)};
// One arrow key moves a continuous slider by this share of its range.
inline constexpr double kSliderKeyStep = 0.05;

// ---- Activity indicator -------------------------------------------------------------------

inline constexpr double kActivityIndicatorRadius = 10;
inline constexpr int kActivityIndicatorSpokes = 8;
// One turn of the fading highlight.
inline constexpr Duration kActivityIndicatorPeriod = Duration::fromMilliseconds(1000);
// The faintest spoke's opacity; the leading spoke is fully opaque.
inline constexpr double kActivityIndicatorMinOpacity = 0.2;
inline constexpr DynamicColor kActivityIndicatorColor{Color(0xFF3C3C44), Color(0xFFEBEBF5)};

// ---- Wheels and pickers -------------------------------------------------------------------

inline constexpr double kWheelDiameterRatio = 1.07;
inline constexpr double kWheelSqueeze = 1.45;
inline constexpr double kWheelPerspective = 0.003;
inline constexpr double kPickerItemExtent = 32;
inline constexpr double kPickerHeight = 216;
// The rounded band behind the selected row.
inline constexpr double kPickerOverlayRadius = 8;
inline constexpr double kPickerOverlayMargin = 3;
// Columns of the date and timer pickers.
inline constexpr double kDatePickerColumnPadding = 12;
inline constexpr double kTimerColumnWidth = 96;
// The animation of a wheel moved by a key or the mouse wheel, one item at a time.
inline constexpr Duration kWheelStepDuration = Duration::fromMilliseconds(150);

// ---- Dialogs and sheets -------------------------------------------------------------------

inline constexpr double kDialogWidth = 270;
inline constexpr double kDialogRadius = 14;
inline constexpr double kDialogBlurSigma = 20;
inline constexpr double kDialogEdgePadding = 20;
inline constexpr double kDialogActionHeight = 44;
// Two actions share a row only when each label fits into half the dialog with this padding.
inline constexpr double kDialogActionPadding = 8;
inline constexpr double kActionSheetMargin = 8;
inline constexpr double kActionSheetActionHeight = 57;
inline constexpr double kActionSheetCancelGap = 8;
inline constexpr double kActionSheetRadius = 14;
inline constexpr double kHairline = 0.5;

// ---- Bars ---------------------------------------------------------------------------------

inline constexpr double kNavBarHeight = 44;
inline constexpr double kNavBarEdgePadding = 16;
inline constexpr double kTabBarHeight = 50;
inline constexpr double kTabBarIconSize = 30;
inline constexpr double kBarBlurSigma = 10;
inline constexpr DynamicColor kBarBorderColor{Color(0x4D000000), Color(0x29FFFFFF)};

// ---- Lists --------------------------------------------------------------------------------

inline constexpr double kListSectionRadius = 10;
inline constexpr double kListSectionInsetHorizontal = 20;
inline constexpr double kListHeaderPaddingTop = 16;
inline constexpr double kListHeaderPaddingBottom = 6;
inline constexpr double kListFooterPaddingTop = 6;
inline constexpr double kListTileMinHeight = 44;
inline constexpr double kListTileMinHeightWithSubtitle = 58;
inline constexpr double kListTilePaddingStart = 20;
inline constexpr double kListTilePaddingEnd = 14;
inline constexpr double kListTileLeadingSize = 28;
inline constexpr double kListTileLeadingGap = 16;
inline constexpr DynamicColor kListTileActivated{Color(0xFFD1D1D6), Color(0xFF3A3A3C)};

} // namespace tk::ios
