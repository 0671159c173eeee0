#pragma once

// Every size, padding, radius, duration, opacity and elevation the Material components use, in
// one place. These are the Material 3 defaults; components read their defaults from here and
// from the theme data, never from literals of their own, so a change of look is reviewed here
// once. Lengths are logical pixels.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/geometry.h"

#include "base/value.h"

#include <array>

namespace tk::m3 {

using quorl::Duration;

// ---- Interaction --------------------------------------------------------------------------

// The smallest square a pointer target takes on a padded tap-target theme.
inline constexpr double kMinInteractiveDimension = 48;
// Each unit of visual density moves a component's size by this much.
inline constexpr double kDensityUnit = 4;

// State-layer opacities: the overlay a hovered, focused, pressed or dragged control shows over
// its container, in its content colour.
inline constexpr double kHoverStateOpacity = 0.08;
inline constexpr double kFocusStateOpacity = 0.10;
inline constexpr double kPressedStateOpacity = 0.10;
inline constexpr double kDraggedStateOpacity = 0.16;
// Disabled content (text, icons) and disabled containers, in the scheme's onSurface.
inline constexpr double kDisabledContentOpacity = 0.38;
inline constexpr double kDisabledContainerOpacity = 0.12;

// ---- Surfaces -----------------------------------------------------------------------------

// How long a Material takes to follow a new elevation, colour or shape.
inline constexpr Duration kMaterialChangeDuration = Duration::fromMilliseconds(200);

// The elevation levels 0 to 5.
inline constexpr std::array<double, 6> kElevationLevels{0, 1, 3, 6, 8, 12};

// The two shadows under a surface at one elevation level: a tight key shadow and a wider,
// softer ambient one, drawn in the shadow colour at their opacities. Between levels the
// neighbouring rows are interpolated; above the last one it is extrapolated linearly.
struct ElevationShadowSpec {
    double elevation;
    double keyOffsetY, keyBlur, keySpread;
    double ambientOffsetY, ambientBlur, ambientSpread;
};
inline constexpr double kKeyShadowOpacity = 0.30;
inline constexpr double kAmbientShadowOpacity = 0.15;
inline constexpr std::array<ElevationShadowSpec, 6> kElevationShadows{{
    {0, 0, 0, 0, 0, 0, 0},
    {1, 1, 2, 0, 1, 3, 1},
    {3, 1, 2, 0, 2, 6, 2},
    {6, 1, 3, 0, 4, 8, 3},
    {8, 2, 3, 0, 6, 10, 4},
    {12, 4, 4, 0, 8, 12, 6},
}};

// How much of the surface-tint colour covers a surface at an elevation (interpolated between
// rows, the last row's opacity above it).
struct SurfaceTintSpec {
    double elevation;
    double opacity;
};
inline constexpr std::array<SurfaceTintSpec, 6> kSurfaceTint{{
    {0, 0.00},
    {1, 0.05},
    {3, 0.08},
    {6, 0.11},
    {8, 0.12},
    {12, 0.14},
}};

// The corners of the card and button types of Material when no shape is given.
inline constexpr double kMaterialEdgeRadius = 2;

// Card
inline constexpr double kCardElevation = 1;
inline constexpr double kCardRadius = 12;
inline constexpr double kCardMargin = 4;

// Banner: a diagonal ribbon across a corner.
inline constexpr Color kBannerColor = Color(0xA0B71C1C);
inline constexpr double kBannerFontSize = 10.2;
inline constexpr int kBannerFontWeight = 900;
inline constexpr double kBannerLineHeight = 1.0;
// The ribbon's centre line crosses the corner's edges this far from the corner.
inline constexpr double kBannerOffset = 40;
// The ribbon's thickness.
inline constexpr double kBannerHeight = 12;
inline constexpr Color kBannerShadowColor = Color(0x7F000000);
inline constexpr double kBannerShadowBlur = 6;

// ---- Ink ----------------------------------------------------------------------------------

// A splash grows to its full radius over this time while the pointer is down ...
inline constexpr Duration kSplashUnconfirmedDuration = Duration::fromMilliseconds(1000);
// ... and finishes growing this fast once the press is confirmed ...
inline constexpr Duration kSplashConfirmedDuration = Duration::fromMilliseconds(225);
// ... then fades out over this time.
inline constexpr Duration kSplashFadeDuration = Duration::fromMilliseconds(375);
// A splash whose press was cancelled fades over this time.
inline constexpr Duration kSplashCancelDuration = Duration::fromMilliseconds(75);
// Highlights (pressed, hovered, focused) fade in and out over these times.
inline constexpr Duration kHighlightFadeDuration = Duration::fromMilliseconds(200);
inline constexpr Duration kHoverFadeDuration = Duration::fromMilliseconds(50);
// The radius of an unbounded splash that names none.
inline constexpr double kDefaultSplashRadius = 35;

// ---- Buttons ------------------------------------------------------------------------------

inline constexpr Duration kButtonAnimationDuration = Duration::fromMilliseconds(200);
inline constexpr double kButtonHeight = 40;
inline constexpr double kButtonMinWidth = 64;
inline constexpr double kButtonIconSize = 18;
inline constexpr double kButtonOutlineWidth = 1;
// Horizontal padding of the elevated, filled and outlined buttons, and of the text button.
inline constexpr double kButtonPadding = 24;
inline constexpr double kTextButtonPadding = 12;
// Padding on the side of a leading icon, and between the icon and the label.
inline constexpr double kButtonIconSidePadding = 16;
inline constexpr double kButtonIconGap = 8;

// Elevation of the elevated button at rest, hovered, pressed, focused; of the filled button
// hovered; the others stay flat.
inline constexpr double kElevatedButtonElevation = 1;
inline constexpr double kElevatedButtonHoverElevation = 3;
inline constexpr double kFilledButtonHoverElevation = 1;

// Icon button: a 40-pixel circle around a 24-pixel icon.
inline constexpr double kIconButtonSize = 40;
inline constexpr double kIconButtonIconSize = 24;
inline constexpr double kIconButtonPadding = 8;

// Floating action buttons, regular and mini.
inline constexpr double kFabSize = 56;
inline constexpr double kFabRadius = 16;
inline constexpr double kFabMiniSize = 40;
inline constexpr double kFabMiniRadius = 12;
inline constexpr double kFabIconSize = 24;
inline constexpr double kFabElevation = 6;
inline constexpr double kFabHoverElevation = 8;

// ---- Selection controls -------------------------------------------------------------------

// The square each control takes (its state layer) before the tap target is added.
inline constexpr double kControlStateLayerSize = 40;

// Checkbox: an 18-pixel box with 2-pixel corners and a 2-pixel outline; the check mark's
// stroke.
inline constexpr double kCheckboxSize = 18;
inline constexpr double kCheckboxRadius = 2;
inline constexpr double kCheckboxBorderWidth = 2;
inline constexpr double kCheckboxCheckStroke = 2;
inline constexpr Duration kToggleDuration = Duration::fromMilliseconds(200);

// Radio: a 20-pixel ring with a 2-pixel outline and a 10-pixel dot.
inline constexpr double kRadioOuterRadius = 10;
inline constexpr double kRadioBorderWidth = 2;
inline constexpr double kRadioInnerRadius = 5;

// Switch: a 52 x 32 track with a 2-pixel outline when off; the thumb is 16 across when off,
// 24 when on and 28 while pressed.
inline constexpr double kSwitchTrackWidth = 52;
inline constexpr double kSwitchTrackHeight = 32;
inline constexpr double kSwitchTrackOutlineWidth = 2;
inline constexpr double kSwitchThumbOffSize = 16;
inline constexpr double kSwitchThumbOnSize = 24;
inline constexpr double kSwitchThumbPressedSize = 28;

// Slider: track, thumb and the touch overlay around it; the tick marks of divisions, drawn only
// while they are at least kSliderMinTickSpacing apart.
inline constexpr double kSliderTrackHeight = 4;
inline constexpr double kSliderThumbRadius = 10;
inline constexpr double kSliderOverlayRadius = 20;
inline constexpr double kSliderTickMarkRadius = 2;
inline constexpr double kSliderMinTickSpacing = 6;
inline constexpr double kSliderHeight = 48;
// The width a slider takes where its width is not bounded.
inline constexpr double kSliderMinWidth = 144;
inline constexpr double kSliderValueIndicatorHeight = 28;
inline constexpr double kSliderValueIndicatorPadding = 12;
inline constexpr double kSliderValueIndicatorGap = 8;
// One arrow key moves a continuous slider by this share of its range.
inline constexpr double kSliderKeyStep = 0.05;

// ---- Lists, tables, steppers, dialogs, transient surfaces, chips, badges, avatars -----------

// List tile: heights by number of lines, regular and dense, before visual density.
inline constexpr double kListTileOneLineHeight = 56;
inline constexpr double kListTileTwoLineHeight = 72;
inline constexpr double kListTileThreeLineHeight = 88;
inline constexpr double kListTileDenseOneLineHeight = 48;
inline constexpr double kListTileDenseTwoLineHeight = 64;
inline constexpr double kListTileDenseThreeLineHeight = 76;
// Padding before the leading part and after the trailing one.
inline constexpr double kListTileStartPadding = 16;
inline constexpr double kListTileEndPadding = 24;
inline constexpr double kListTileHorizontalTitleGap = 16;
inline constexpr double kListTileMinVerticalPadding = 8;
inline constexpr double kListTileMinLeadingWidth = 24;
// Above this height the "titleHeight" alignment puts leading and trailing parts at the top.
inline constexpr double kListTileTallThreshold = 72;
inline constexpr double kListTileTallTopOffset = 16;
inline constexpr double kListTileIconSize = 24;

// Expansion tile
inline constexpr Duration kExpansionTileDuration = Duration::fromMilliseconds(200);
// The arrow turns half a turn as the tile expands.
inline constexpr double kExpansionTileArrowTurns = 0.5;

// Data table
inline constexpr double kDataTableHeadingRowHeight = 56;
inline constexpr double kDataTableRowMinHeight = 48;
inline constexpr double kDataTableRowMaxHeight = 48;
inline constexpr double kDataTableHorizontalMargin = 24;
inline constexpr double kDataTableColumnSpacing = 56;
inline constexpr double kDataTableDividerThickness = 1;
inline constexpr double kDataTableSortArrowSize = 16;
inline constexpr double kDataTableSortArrowGap = 2;
// A selected row's overlay, in the primary colour.
inline constexpr double kDataTableSelectedRowOpacity = 0.08;
// ---- Page frame: scaffold, app bars, drawer -----------------------------------------------

// The floating button's distance from the edges of the body.
inline constexpr double kFloatingActionButtonMargin = 16;
// App bar: the toolbar, its leading slot and the gap around the title; the elevation once
// content scrolls under it.
inline constexpr double kToolbarHeight = 56;
inline constexpr double kAppBarLeadingWidth = 56;
inline constexpr double kAppBarTitleSpacing = 16;
inline constexpr double kAppBarElevation = 0;
inline constexpr double kAppBarScrolledUnderElevation = 3;
// How long the app bar takes to follow the content scrolling under it or back.
inline constexpr Duration kAppBarScrolledUnderDuration = Duration::fromMilliseconds(200);

// Bottom app bar: its height, elevation and padding; the gap between a docked button and the
// notch cut for it.
inline constexpr double kBottomAppBarHeight = 80;
inline constexpr double kBottomAppBarElevation = 3;
inline constexpr double kBottomAppBarPaddingHorizontal = 16;
inline constexpr double kBottomAppBarPaddingVertical = 12;
inline constexpr double kBottomAppBarNotchMargin = 4;

// Drawer: its width (never wider than the window), elevation and end corners; the strip at the
// window's edge that a drag opens it from; the scrim over the page while it is open; how fast
// it settles, and the fling speed that decides the side on release.
inline constexpr double kDrawerWidth = 360;
inline constexpr double kDrawerElevation = 1;
inline constexpr double kDrawerRadius = 16;
inline constexpr double kDrawerEdgeDragWidth = 20;
inline constexpr Color kDrawerScrimColor = Color(0x8A000000);
inline constexpr Duration kDrawerSettleDuration = Duration::fromMilliseconds(246);
inline constexpr double kDrawerMinFlingVelocity = 365;

// Sliver app bar: a snapping bar finishes showing or hiding over this time.
inline constexpr Duration kSliverAppBarSnapDuration = Duration::fromMilliseconds(200);
// Flexible space: the title grows to this scale when the bar is fully expanded; its padding
// when collapsed (start, bottom) and when centred.
inline constexpr double kFlexibleSpaceExpandedTitleScale = 1.5;
inline constexpr double kFlexibleSpaceTitleStart = 72;
inline constexpr double kFlexibleSpaceTitleBottom = 16;
// In the parallax mode the background rises by this share of the collapsing extent while the
// bar collapses.
inline constexpr double kFlexibleSpaceParallaxShare = 0.25;

// ---- Navigation: bars, rail and tabs ------------------------------------------------------

// Bottom navigation bar: the bar's height, icon and label sizes, elevation; how long a change
// of the selected item animates.
inline constexpr double kBottomNavigationBarHeight = 56;
inline constexpr double kBottomNavigationBarIconSize = 24;
inline constexpr double kBottomNavigationBarSelectedFontSize = 14;
inline constexpr double kBottomNavigationBarUnselectedFontSize = 12;
inline constexpr double kBottomNavigationBarElevation = 8;
// The shifting type gives the selected item this many times the width of the others.
inline constexpr double kBottomNavigationBarShiftingSelectedFlex = 1.5;
inline constexpr Duration kBottomNavigationBarDuration = Duration::fromMilliseconds(200);

// Navigation bar: height, elevation, the pill-shaped indicator behind the selected icon, the
// icon size and the gap between icon and label.
inline constexpr double kNavigationBarHeight = 80;
inline constexpr double kNavigationBarElevation = 3;
inline constexpr double kNavigationBarIndicatorWidth = 64;
inline constexpr double kNavigationBarIndicatorHeight = 32;
inline constexpr double kNavigationBarIconSize = 24;
inline constexpr double kNavigationBarLabelGap = 4;
inline constexpr Duration kNavigationBarAnimationDuration = Duration::fromMilliseconds(500);

// Navigation rail: its widths, the indicator, the height of each destination with and without
// a label, the gap above the first one.
inline constexpr double kNavigationRailMinWidth = 80;
inline constexpr double kNavigationRailMinExtendedWidth = 256;
inline constexpr double kNavigationRailIndicatorWidth = 56;
inline constexpr double kNavigationRailIndicatorHeight = 32;
inline constexpr double kNavigationRailDestinationHeight = 56;
inline constexpr double kNavigationRailLabelledDestinationHeight = 72;
inline constexpr double kNavigationRailVerticalPadding = 8;
inline constexpr double kNavigationRailIconSize = 24;
inline constexpr double kNavigationRailExtendedLabelGap = 12;

// Tabs: the height of a tab with text or an icon only and with both; the indicator and divider;
// the padding around each label; the narrowest tab of a scrollable bar and the start offset of
// its first tab; how long a tab change animates.
inline constexpr double kTabHeight = 46;
inline constexpr double kTextAndIconTabHeight = 72;
inline constexpr double kTabIndicatorWeight = 2;
inline constexpr double kTabDividerHeight = 1;
inline constexpr double kTabLabelPadding = 16;
inline constexpr double kScrollableTabMinWidth = 72;
inline constexpr double kScrollableTabStartOffset = 52;
inline constexpr Duration kTabScrollDuration = Duration::fromMilliseconds(300);

// Badge: a dot without a label, a pill of the large size around one.
inline constexpr double kBadgeSmallSize = 6;
inline constexpr double kBadgeLargeSize = 16;
inline constexpr double kBadgeLabelPadding = 4;

// Circle avatar: 40 across when no radius is given.
inline constexpr double kAvatarRadius = 20;

// Divider: the box it stands in and the line's thickness.
inline constexpr double kDividerSpace = 16;
inline constexpr double kDividerThickness = 1;

// Dialogs: inset from the window's edges, at least 280 wide, with 28-pixel corners.
inline constexpr double kDialogHorizontalInset = 40;
inline constexpr double kDialogVerticalInset = 24;
inline constexpr double kDialogMinWidth = 280;
inline constexpr double kDialogRadius = 28;
inline constexpr double kDialogElevation = 6;
inline constexpr double kDialogPadding = 24;
inline constexpr double kDialogIconSize = 24;
// Between the icon and the title, and between the title and the content.
inline constexpr double kDialogSectionGap = 16;
inline constexpr double kDialogActionSpacing = 8;
inline constexpr double kSimpleDialogContentTop = 12;
inline constexpr double kSimpleDialogContentBottom = 16;
inline constexpr double kSimpleDialogOptionVertical = 8;

// Snack bar: at least 48 tall; a floating one stands off the edges and has rounded corners.
inline constexpr double kSnackBarMinHeight = 48;
inline constexpr double kSnackBarStartPadding = 16;
inline constexpr double kSnackBarEndPadding = 8;
inline constexpr double kSnackBarVerticalPadding = 14;
inline constexpr double kSnackBarElevation = 6;
inline constexpr double kSnackBarFloatingRadius = 4;
inline constexpr double kSnackBarFloatingHorizontalMargin = 15;
inline constexpr double kSnackBarFloatingVerticalMargin = 10;
inline constexpr Duration kSnackBarDisplayDuration = Duration::fromMilliseconds(4000);

// Material banner
inline constexpr double kBannerStartPadding = 16;
inline constexpr double kBannerTopPadding = 2;
inline constexpr double kBannerLeadingEndPadding = 16;
inline constexpr double kBannerActionsPadding = 8;

// Bottom sheet: rounded top corners, at most 640 wide.
inline constexpr double kBottomSheetRadius = 28;
inline constexpr double kBottomSheetElevation = 1;
inline constexpr double kBottomSheetMaxWidth = 640;

// Stepper: a 24-pixel circle per step, its header padded by 24, the line between steps.
inline constexpr double kStepperIconSize = 24;
inline constexpr double kStepperIconGlyphSize = 18;
inline constexpr double kStepperHeaderPadding = 24;
inline constexpr double kStepperTitleGap = 12;
inline constexpr double kStepperLineThickness = 1;
inline constexpr double kStepperHorizontalLineMargin = 8;
inline constexpr double kStepperControlsTop = 16;
inline constexpr double kStepperControlsGap = 8;

// Chips: 32 tall with 8-pixel corners; an 18-pixel avatar, checkmark and delete icon.
inline constexpr double kChipHeight = 32;
inline constexpr double kChipRadius = 8;
inline constexpr double kChipIconSize = 18;
inline constexpr double kChipPadding = 8;
inline constexpr double kChipLabelPadding = 8;
inline constexpr double kChipElevation = 0;
inline constexpr double kChipPressElevation = 1;

} // namespace tk::m3
