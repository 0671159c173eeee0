// Goldens of the Material components, where a dump cannot show the look: the six buttons in
// four states, the selection controls on, off and disabled, surfaces at the six elevation
// levels with a surface tint, and the banner in each corner. Regenerate them by running with
// QUORL_UPDATE_GOLDEN=1 and review the new images by eye.

#include "toolkit/material/banner.h"
#include "toolkit/material/buttons.h"
#include "toolkit/material/material.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/slider.h"
#include "toolkit/material/toggles.h"
#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tk {
namespace material_golden_test {

using quorl::Value;

const Color kBackground(0xFFFFFFFF);

// A grid of cells, each rendered by its own tester, joined into one image.
QImage grid(const std::vector<std::vector<QImage>>& rows)
{
    // The first pass only measures: the image is as wide as the widest row and as high as the
    // tallest cells of all rows added up. Four cells of 130 by 80 in each of six rows give 520 by
    // 480.
    int width = 0, height = 0;
    for (const auto& row : rows) {
        int w = 0, h = 0;
        for (const QImage& cell : row) {
            w += cell.width();
            h = std::max(h, cell.height());
        }
        width = std::max(width, w);
        height += h;
    }
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size starts with undefined pixels. Without the fill, the gaps beside a
    // short row or below a low cell would differ from run to run and break the comparison.
    out.fill(Qt::white);
    QPainter painter(&out);
    int y = 0;
    for (const auto& row : rows) {
        // The row height is worked out again exactly as in the measuring pass, so the rows end at
        // the height allotted above. Cells sit at the top of their row, side by side without a
        // gap.
        int x = 0, h = 0;
        for (const QImage& cell : row) {
            painter.drawImage(x, y, cell);
            x += cell.width();
            h = std::max(h, cell.height());
        }
        y += h;
    }
    return out;
}

// `child` centred in a white cell of `size`.
ViewPtr cell(ViewPtr child, Size size)
{
    // The outer Center lets the SizedBox keep `size`, and the inner one lets the child keep its
    // natural size instead of being stretched to fill the cell.
    return make<ColoredBox>(
        {.color = kBackground,
         .child = make<Center>(
             {.child = make<SizedBox>({.width = size.width,
                                       .height = size.height,
                                       .child = make<Center>({.child = std::move(child)})})})});
}

void expectGolden(const QImage& image, const QString& name)
{
    // TK_GOLDEN_DIR has to be a string literal macro set by the build, because QStringLiteral
    // accepts nothing else.
    const GoldenResult result = matchesGolden(image, QStringLiteral(TK_GOLDEN_DIR), name);
    EXPECT_TRUE(result.matches) << qPrintable(result.message);
}

// Only `disabled` changes the view that is built. `hovered` and `pressed` use the same enabled
// button and differ in the pointer events sent to it.
enum class Look { enabled, disabled, hovered, pressed };

// The number is also the button's row in the golden image, so reordering the cases changes the
// image. The default case serves kind 5, the last one the test asks for.
ViewPtr buttonOfKind(int kind, bool enabled)
{
    // An empty function left in place is what makes the button disabled. The enabled one gets a
    // callback that does nothing, since only the look matters here.
    std::function<void()> press;
    if (enabled)
        press = [] {};
    const auto text = [](const char* s) { return make<Text>({.data = QString::fromLatin1(s)}); };
    const auto glyph = [] {
        return make<SizedBox>(
            {.width = 18, .height = 18, .child = make<ColoredBox>({.color = Color(0xFF49454F)})});
    };
    switch (kind) {
    case 0:
        return make<ElevatedButton>({.onPressed = press, .child = text("Elevated")});
    case 1:
        return make<FilledButton>({.onPressed = press, .child = text("Filled")});
    case 2:
        return make<OutlinedButton>({.onPressed = press, .child = text("Outlined")});
    case 3:
        return make<TextButton>({.onPressed = press, .child = text("Text")});
    case 4:
        return make<IconButton>({.onPressed = press, .icon = glyph()});
    default:
        return make<FloatingActionButton>({.onPressed = press, .child = glyph()});
    }
}

TEST(MaterialGolden, ButtonsInFourStates)
{
    std::vector<std::vector<QImage>> rows;
    const Size size{130, 80};
    for (int kind = 0; kind < 6; ++kind) {
        std::vector<QImage> row;
        for (Look look : {Look::enabled, Look::disabled, Look::hovered, Look::pressed}) {
            // A new tester for each look keeps hover, ink and focus of one cell from showing in
            // the next.
            ViewTester t({.size = size});
            t.pumpView(cell(buttonOfKind(kind, look != Look::disabled), size));
            const Offset centre{size.width / 2, size.height / 2};
            if (look == Look::hovered) {
                // The pointer goes to the middle of the cell, where the button is centred, and
                // settling lets the hover transition finish before the capture.
                t.hover(centre);
                t.pumpAndSettle();
            } else if (look == Look::pressed) {
                // Only the down event is sent here, so the button is still held while the picture
                // is taken.
                t.sendPointer({.kind = PointerEventKind::down,
                               .pointer = 9,
                               .position = centre,
                               .buttons = kPrimaryButton});
                // The clock moves on 750 ms in two steps with the pointer down, so the capture
                // shows a held press and not its first frame.
                t.pump(Duration::fromMilliseconds(150));
                t.pump(Duration::fromMilliseconds(600));
            }
            // The capture has to come before the release below, or the pressed cell would show a
            // button that has been let go.
            row.push_back(t.captureImage());
            if (look == Look::pressed) {
                // The release uses the same pointer number as the press, so it ends that gesture,
                // and settling runs out what it started before the tester is destroyed.
                t.sendPointer({.kind = PointerEventKind::up, .pointer = 9, .position = centre});
                t.pumpAndSettle();
            }
        }
        rows.push_back(std::move(row));
    }
    expectGolden(grid(rows), u"buttons@1x"_qs);
}

TEST(MaterialGolden, SelectionControlsOnOffDisabled)
{
    const Size size{170, 56};
    std::vector<std::vector<QImage>> rows;
    // Each control gets its own tester and is settled before the capture, so no animation is
    // caught halfway.
    const auto render = [&](ViewPtr control) {
        ViewTester t({.size = size});
        t.pumpView(cell(std::move(control), size));
        t.pumpAndSettle();
        return t.captureImage();
    };
    // An empty `divisions` gives a continuous slider, and an empty callback a disabled one. The
    // width of 160 leaves 5 pixels on each side of the 170-wide cell.
    const auto slider = [](double value, bool enabled, std::optional<int> divisions) {
        std::function<void(double)> changed;
        if (enabled)
            changed = [](double) {};
        return make<SizedBox>({.width = 160,
                               .child = make<Slider>({.value = value,
                                                      .divisions = divisions,
                                                      .onChanged = changed,
                                                      .secondaryTrackValue = 0.8})});
    };
    const auto toggled = [](bool) {};
    // Checked, unchecked, mixed, and last a checked box without a callback, which is the disabled
    // look.
    rows.push_back(
        {render(make<Checkbox>({.value = true, .onChanged = [](std::optional<bool>) {}})),
         render(make<Checkbox>({.value = false, .onChanged = [](std::optional<bool>) {}})),
         render(make<Checkbox>(
             {.value = std::nullopt, .tristate = true, .onChanged = [](std::optional<bool>) {}})),
         render(make<Checkbox>({.value = true}))});
    // A radio is on when its value equals the group's: 1 against 1 is on, 1 against 2 is off. The
    // first pair is enabled, and the second repeats it without callbacks.
    rows.push_back({render(make<Radio>({.value = Value(1),
                                        .groupValue = Value(1),
                                        .onChanged = [](std::optional<Value>) {}})),
                    render(make<Radio>({.value = Value(1),
                                        .groupValue = Value(2),
                                        .onChanged = [](std::optional<Value>) {}})),
                    render(make<Radio>({.value = Value(1), .groupValue = Value(1)})),
                    render(make<Radio>({.value = Value(1), .groupValue = Value(2)}))});
    rows.push_back({render(make<Switch>({.value = true, .onChanged = toggled})),
                    render(make<Switch>({.value = false, .onChanged = toggled})),
                    render(make<Switch>({.value = true})), render(make<Switch>({.value = false}))});
    // The last cell asks for 10000 divisions on a slider 160 wide, far more than there are pixels
    // to mark them, so the golden also fixes how such a crowded track looks.
    rows.push_back({render(slider(0.4, true, std::nullopt)), render(slider(0.5, true, 4)),
                    render(slider(0.4, false, std::nullopt)), render(slider(0.0, true, 10000))});
    expectGolden(grid(rows), u"controls@1x"_qs);
}

TEST(MaterialGolden, ElevationLevelsWithTint)
{
    const Size size{100, 90};
    std::vector<QImage> row;
    // The table of levels sets the number of cells, so adding or removing a level changes the
    // width of the golden and calls for a new image.
    for (double elevation : m3::kElevationLevels) {
        ViewTester t({.size = size});
        // The page and the surface have the same base colour, so whatever sets the surface apart
        // in the image comes from its elevation: the tint and the shadow.
        t.pumpView(make<ColoredBox>(
            {.color = Color(0xFFFEF7FF),
             .child =
                 make<Center>({.child = make<Material>(
                                   {.type = MaterialType::card,
                                    .elevation = elevation,
                                    .color = Color(0xFFFEF7FF),
                                    .surfaceTintColor = Color(0xFF6750A4),
                                    .borderRadius = BorderRadius::circular(12),
                                    .child = make<SizedBox>({.width = 64, .height = 56})})})}));
        row.push_back(t.captureImage());
    }
    expectGolden(grid({row}), u"elevations@1x"_qs);
}

TEST(MaterialGolden, BannerInFourCorners)
{
    const Size size{160, 100};
    std::vector<QImage> row;
    // The order of this list is the order of the cells in the image, from left to right.
    for (BannerLocation location : {BannerLocation::topStart, BannerLocation::topEnd,
                                    BannerLocation::bottomStart, BannerLocation::bottomEnd}) {
        ViewTester t({.size = size});
        // The padding leaves 152 by 92 of the 160 by 100 cell for the banner, so a strip of page
        // shows around it and anything painted past its edges would be seen.
        t.pumpView(make<Padding>(
            {.padding = EdgeInsets::all(4),
             .child = make<Banner>({.message = u"BETA"_qs,
                                    .location = location,
                                    .child = make<ColoredBox>({.color = Color(0xFFE8DEF8)})})}));
        row.push_back(t.captureImage());
    }
    expectGolden(grid({row}), u"banner@1x"_qs);
}

} // namespace material_golden_test
} // namespace tk
