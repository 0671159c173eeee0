#pragma once

// Helpers of the Cupertino golden tests: cells rendered by their own testers and joined into one
// image, and the comparison with a reviewed PNG.

#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tk::cupertino_golden {

// Cells in rows, joined into one image on white.
inline QImage joinCells(const std::vector<std::vector<QImage>>& rows)
{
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
    out.fill(Qt::white);
    QPainter painter(&out);
    int y = 0;
    for (const auto& row : rows) {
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

// `child` centred on the theme's page background in a cell of `size`.
inline ViewPtr themedCell(ViewPtr child, Brightness brightness)
{
    const CupertinoThemeData theme =
        CupertinoThemeData{.brightness = brightness}.resolve(brightness);
    return make<CupertinoTheme>(
        {.data = {.brightness = brightness},
         .child = make<ColoredBox>({.color = *theme.scaffoldBackgroundColor,
                                    .child = make<Center>({.child = std::move(child)})})});
}

// Renders `view` alone at `size`.
inline QImage renderCell(ViewPtr view, Size size, double dpr = 1)
{
    ViewTester tester({.size = size, .devicePixelRatio = dpr});
    tester.pumpView(std::move(view));
    tester.pumpAndSettle();
    return tester.captureImage();
}

inline void expectGolden(const QImage& image, const QString& name)
{
    const GoldenResult result = matchesGolden(image, QStringLiteral(TK_GOLDEN_DIR), name);
    EXPECT_TRUE(result.matches) << qPrintable(result.message);
}

} // namespace tk::cupertino_golden
