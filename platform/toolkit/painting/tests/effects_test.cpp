// Gradients, filters, layers, masks and culling as the rasteriser draws them, checked pixel by
// pixel where a dump cannot show the result.

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/color_filter.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/image_filter.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/painting/shader.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <numbers>

namespace tk {
// Named rather than anonymous: unity builds compile test files together.
namespace effects_test {

// Most tests record a few shapes on a Canvas, rasterise the finished list into a small image and
// probe single pixels, while the first two question a Shader directly without drawing. Pixels are
// sampled at their centres, so column 27 stands for x = 27.5 when an expected gradient position is
// worked out. Flat colours are compared exactly, while blurs and gradients get a bound or a
// tolerance. Colours are read through the helper below, and coverage is read as the alpha of the
// raw pixel.
const Color red(0xFFFF0000);
const Color blue(0xFF0000FF);
const Color white(0xFFFFFFFF);

// Undoes the premultiplied alpha, so half transparent red stored as (128, 0, 0, 128) comes back as
// full red with alpha 128. Alpha is kept in the result, so comparing with QColor(Qt::red) also
// demands an opaque pixel.
QColor at(const QImage& image, int x, int y)
{
    return QColor::fromRgba(qUnpremultiply(image.pixel(x, y)));
}

// The rest of the paint stays at its defaults. Its colour still matters, because the alpha of that
// colour scales the shader.
Paint shaded(Shader shader)
{
    Paint p;
    p.shader = std::make_shared<const Shader>(std::move(shader));
    return p;
}

// Shaders

TEST(Shader, RepairsStopsAndColours)
{
    // One gradient as given and as it should be after repair, with the number of problems to be
    // reported.
    struct Case {
        const char* name;
        std::vector<Color> colors;
        std::vector<double> stops;
        std::vector<double> expectedStops;
        int problems;
    };
    // A stop below the one before it is raised to that one, so 0.5, 0.2, 0.9 becomes 0.5, 0.5,
    // 0.9. Stops outside the range are clamped, and both in {-1, 2} count as a single problem. A
    // list of the wrong length is dropped for even spacing. A single colour is accepted without
    // complaint, while an empty list is reported.
    const Case cases[] = {
        {"even when absent", {red, blue, white}, {}, {0, 0.5, 1}, 0},
        {"kept when sane", {red, blue}, {0.2, 0.7}, {0.2, 0.7}, 0},
        {"out of order", {red, blue, white}, {0.5, 0.2, 0.9}, {0.5, 0.5, 0.9}, 1},
        {"outside 0..1", {red, blue}, {-1, 2}, {0, 1}, 1},
        {"NaN takes the one before", {red, blue, white}, {0.3, std::nan(""), 1}, {0.3, 0.3, 1}, 1},
        {"wrong count", {red, blue}, {0.1, 0.2, 0.3}, {0, 1}, 1},
        {"one colour", {red}, {}, {0}, 0},
        {"no colour", {}, {}, {0}, 1},
    };
    for (const Case& c : cases) {
        QStringList problems;
        const Shader s =
            Shader::linear({0, 0}, {10, 0}, c.colors, c.stops, TileMode::clamp, {}, &problems);
        EXPECT_EQ(s.stops(), c.expectedStops) << c.name;
        // Also covers the empty list: its expected single stop means that one colour has to be
        // filled in.
        EXPECT_EQ(s.colors().size(), s.stops().size()) << c.name;
        EXPECT_EQ(problems.size(), c.problems)
            << c.name << ": " << qPrintable(problems.join(u"; "));
    }
    // With fewer than two colours there is nothing to blend, so the shader counts as one solid
    // colour, transparent when none was given. The list for problems can be left out.
    EXPECT_EQ(Shader::linear({0, 0}, {1, 0}, {red}).solidColor(), red);
    EXPECT_EQ(Shader::linear({0, 0}, {1, 0}, {}).solidColor(), Color::transparent());
}

TEST(Shader, TileModesMapPositions)
{
    const auto shader = [](TileMode m) {
        return Shader::linear({0, 0}, {1, 0}, {red, blue}, {}, m);
    };
    // An empty expected value means that the position lies where the gradient paints nothing.
    struct Case {
        TileMode mode;
        double t;
        std::optional<double> expected;
    };
    for (const Case c :
         {Case{TileMode::clamp, 1.5, 1.0}, Case{TileMode::clamp, -0.5, 0.0},
          Case{TileMode::repeated, 1.25, 0.25}, Case{TileMode::repeated, -0.25, 0.75},
          Case{TileMode::mirror, 1.25, 0.75}, Case{TileMode::mirror, -0.25, 0.25},
          Case{TileMode::decal, 1.25, std::nullopt}, Case{TileMode::decal, 0.5, 0.5}}) {
        // Repeating keeps the fraction above the floor, so -0.25 becomes 0.75. Mirroring folds
        // every second period back, so 1.25 becomes 2 - 1.25 = 0.75 and -0.25 becomes 0.25. Decal
        // gives no value outside 0 to 1.
        const std::optional<double> t = shader(c.mode).tiled(c.t);
        // Must be an ASSERT: the comparison below dereferences both optionals, so the test has to
        // stop when one is set and the other is not.
        ASSERT_EQ(t.has_value(), c.expected.has_value()) << tileModeName(c.mode).toStdString();
        if (t) {
            EXPECT_NEAR(*t, *c.expected, 1e-12) << tileModeName(c.mode).toStdString() << ' ' << c.t;
        }
    }
}

TEST(ShaderRaster, LinearGradientsTileAsAsked)
{
    // A gradient from x = 10 to x = 20 across a 40-wide strip.
    for (TileMode mode : {TileMode::clamp, TileMode::repeated, TileMode::mirror, TileMode::decal}) {
        Canvas c;
        c.drawRect(Rect::fromLTWH(0, 0, 40, 4),
                   shaded(Shader::linear({10, 0}, {20, 0}, {red, blue}, {}, mode)));
        const QImage image = rasterize(*c.finish(), {40, 4});
        const QString name = tileModeName(mode);
        // The centre of column 2 lies at t = (2.5 - 10) / 10 = -0.75 and that of column 27 at
        // 1.75, one on each side of the gradient. Mirrored, 1.75 folds back to 0.25, which is
        // nearer red.
        const QColor before = at(image, 2, 2);
        const QColor after = at(image, 27, 2);
        switch (mode) {
        case TileMode::clamp:
            EXPECT_EQ(before, QColor(Qt::red)) << qPrintable(name);
            EXPECT_EQ(after, QColor(Qt::blue)) << qPrintable(name);
            break;
        case TileMode::repeated:
            EXPECT_GT(after.blue(), after.red()) << "x = 27.5 is 0.75 into the next repeat";
            break;
        case TileMode::mirror:
            EXPECT_GT(after.red(), after.blue()) << "mirrored back towards red";
            break;
        case TileMode::decal:
            // Reads alpha from the raw pixel, since a fully transparent pixel has no meaningful
            // colour. Column 15, at t = 0.55, checks that the gradient itself is still drawn.
            EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0) << "nothing before the start";
            EXPECT_EQ(qAlpha(image.pixel(27, 2)), 0) << "nothing after the end";
            EXPECT_EQ(qAlpha(image.pixel(15, 2)), 255);
            break;
        }
    }
}

TEST(ShaderRaster, SweepGradientGoesClockwiseBetweenItsAngles)
{
    // A quarter sweep from 0 (pointing right) to pi/2 (pointing down), decal elsewhere.
    Canvas c;
    c.drawRect(
        Rect::fromLTWH(0, 0, 40, 40),
        shaded(Shader::sweep({20, 20}, 0, std::numbers::pi / 2, {red, blue}, {}, TileMode::decal)));
    const QImage image = rasterize(*c.finish(), {40, 40});
    // With y pointing down, growing angles turn clockwise. This pixel centre is (18.5, 1.5) from
    // the middle, about 4.6 degrees or t = 0.05, and the next one mirrors it at t = 0.95. The
    // diagonal lies at exactly 45 degrees, t = 0.5.
    EXPECT_GT(at(image, 38, 21).red(), 200) << "just past the start angle: red";
    EXPECT_GT(at(image, 21, 38).blue(), 200) << "near the end angle: blue";
    const QColor diagonal = at(image, 30, 30);
    EXPECT_NEAR(diagonal.red(), diagonal.blue(), 30) << "half way: a mix";
    // This pixel lies at 225 degrees and the next at about 306, both outside the quarter from 0 to
    // 90.
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0) << "outside the angles: nothing";
    EXPECT_EQ(qAlpha(image.pixel(30, 5)), 0);
}

TEST(ShaderRaster, RadialWithFocalPointAndTransform)
{
    // The focal point sits left of centre, so the start colour is off centre.
    Canvas c;
    c.drawRect(
        Rect::fromLTWH(0, 0, 40, 40),
        shaded(Shader::radial({20, 20}, 20, {red, blue}, {}, TileMode::clamp, Offset{10, 20}, 0)));
    const QImage image = rasterize(*c.finish(), {40, 40});
    // Both pixels are about equally far from the centre, so without the focal point they would
    // look alike. Measured from x = 10 to the rim at x = 40, the right one is about two thirds of
    // the way to blue.
    EXPECT_GT(at(image, 10, 20).red(), at(image, 30, 20).red());

    // Stretched twice as wide by its transform: x = 35 is still inside the ellipse.
    Matrix4 stretch = Matrix4::translation(20, 20);
    // Scaling between the two translations keeps the centre (20, 20) fixed. Without them the scale
    // would work from the origin and push the circle to the right.
    stretch.scale(2, 1);
    stretch.translate(-20, -20);
    Canvas e;
    e.drawRect(
        Rect::fromLTWH(0, 0, 40, 40),
        shaded(Shader::radial({20, 20}, 10, {red, blue}, {}, TileMode::decal, {}, 0, stretch)));
    const QImage ellipse = rasterize(*e.finish(), {40, 40});
    // Taken back through the transform, x = 35.5 lies 7.75 from the centre, inside the radius of
    // 10. Vertically nothing is stretched, so y = 35.5 is 15.5 away and decal leaves it empty.
    EXPECT_GT(qAlpha(ellipse.pixel(35, 20)), 0);
    EXPECT_EQ(qAlpha(ellipse.pixel(20, 35)), 0);
}

TEST(ShaderRaster, PaintAlphaAppliesToTheShader)
{
    // The colours differ by one step of alpha, so the shader stays a gradient while being
    // practically opaque.
    Paint p = shaded(Shader::linear({0, 0}, {10, 0}, {red, red.withAlpha(254)}));
    // Only the alpha of this black takes effect: 255 scaled by 128 / 255 gives the 128 expected
    // below.
    p.color = Color(0x80000000);
    Canvas c;
    c.drawRect(Rect::fromLTWH(0, 0, 10, 10), p);
    EXPECT_NEAR(qAlpha(rasterize(*c.finish(), {10, 10}).pixel(2, 5)), 128, 2);
}

// Layers and filters

TEST(EffectRaster, ColorFilterLayerFiltersItsContent)
{
    Canvas c;
    Paint layer;
    // The filter sits on the layer's paint, so it acts on the finished content when the layer is
    // restored, and the red rectangle itself is drawn unfiltered.
    layer.colorFilter = std::make_shared<const ColorFilter>(ColorFilter::saturation(0));
    c.saveLayer(Rect::fromLTWH(0, 0, 10, 10), layer);
    c.drawRect(Rect::fromLTWH(0, 0, 10, 10), Paint::fill(red));
    c.restore();
    const QColor grey = at(rasterize(*c.finish(), {10, 10}), 5, 5);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
}

TEST(EffectRaster, ColorFilterOnAPaintChangesItsColour)
{
    Paint p = Paint::fill(red);
    // The filter colour is the source and the paint colour the destination. srcIn keeps the source
    // scaled by the destination's alpha, and as the red is opaque the result is plain green.
    p.colorFilter =
        std::make_shared<const ColorFilter>(ColorFilter::mode(Color(0xFF00FF00), BlendMode::srcIn));
    Canvas c;
    c.drawRect(Rect::fromLTWH(0, 0, 4, 4), p);
    EXPECT_EQ(at(rasterize(*c.finish(), {4, 4}), 2, 2), QColor(Qt::green));
}

TEST(EffectRaster, ImageFilterBlursTheLayerBeyondItsEdges)
{
    Canvas c;
    Paint layer;
    // Decal counts everything outside the content as transparent, so the edges fade.
    layer.imageFilter =
        std::make_shared<const ImageFilter>(ImageFilter::blur(3, 3, TileMode::decal));
    c.saveLayer(Rect::fromLTWH(20, 20, 20, 20), layer);
    c.drawRect(Rect::fromLTWH(20, 20, 20, 20), Paint::fill(blue));
    c.restore();
    const auto list = c.finish();
    // Three sigma is 9, so the square from 20 to 40 grows to 11 to 49 on both axes.
    EXPECT_EQ(list->bounds(), Rect::fromLTWH(11, 11, 38, 38)) << "content grows by 3 sigma";
    const QImage image = rasterize(*list, {60, 60});
    // The centre of column 18 is 1.5 outside the edge, half a sigma, where roughly 30% of the
    // colour remains. The middle is 10 from each edge, beyond 3 sigma, and so stays opaque.
    EXPECT_GT(qAlpha(image.pixel(18, 30)), 20) << "soft outside the edge";
    EXPECT_LT(qAlpha(image.pixel(20, 30)), 240) << "soft inside the edge";
    EXPECT_EQ(qAlpha(image.pixel(30, 30)), 255);
}

TEST(EffectRaster, BackdropFilterBlursAndDesaturatesWhatLiesBehind)
{
    Canvas c;
    // Red and blue halves behind a backdrop over the middle.
    c.drawRect(Rect::fromLTWH(0, 0, 20, 40), Paint::fill(red));
    c.drawRect(Rect::fromLTWH(20, 0, 20, 40), Paint::fill(blue));
    c.save();
    c.clipRect(Rect::fromLTWH(10, 10, 20, 20));
    auto filter = std::make_shared<const ImageFilter>(ImageFilter::compose(
        ImageFilter::color(ColorFilter::saturation(0)), ImageFilter::blur(4, 4)));
    // Nothing is drawn into this layer, so what appears inside the clip is the filtered backdrop
    // alone.
    c.saveLayer(Rect::fromLTWH(10, 10, 20, 20), Paint{}, filter);
    c.restore();
    c.restore();
    const QImage image = rasterize(*c.finish(), {40, 40});
    const QColor middle = at(image, 20, 20);
    EXPECT_EQ(middle.red(), middle.green()) << "grey: saturation 0";
    EXPECT_EQ(middle.green(), middle.blue());
    EXPECT_EQ(at(image, 5, 5), QColor(Qt::red)) << "outside the backdrop nothing changes";
    // These columns lie 7.5 and 8.5 from the seam at x = 20, about two sigma, so each keeps mostly
    // the grey of its own side. Red and blue differ in luminance, so the greys differ too.
    const QColor left = at(image, 12, 20);
    const QColor right = at(image, 28, 20);
    EXPECT_NE(left, right) << "grey, but still blurred from two colours";
}

// Effects inside a clip act on what lies behind the clip, whether the clip is hard, anti-aliased
// or rounded: the pixels well inside any clip match the same effect drawn without one.
TEST(EffectRaster, EffectsInsideAnyClipSeeWhatLiesBehind)
{
    // The values also index clipNames below, so the two must keep the same order.
    enum class ClipKind { none, hard, antiAliased, rounded };
    const Rect clipArea = Rect::fromLTWH(8, 8, 24, 24);
    // Changes the clip of the canvas it is given and leaves it in force, so callers wrap it in
    // save and restore.
    const auto clip = [&](Canvas& c, ClipKind kind) {
        switch (kind) {
        case ClipKind::none:
            break;
        case ClipKind::hard:
            c.clipRect(clipArea);
            break;
        case ClipKind::antiAliased:
            // Moved by half a pixel so that the edges cross pixels and give partial coverage. On
            // whole coordinates an anti-aliased clip would look just like the hard one.
            c.clipRect(Rect::fromLTWH(8.5, 8.5, 24, 24), true);
            break;
        case ClipKind::rounded:
            c.clipRRect(RRect::fromRectXY(clipArea, 6, 6));
            break;
        }
    };
    // Stripes of four colours behind everything.
    const auto stripes = [](Canvas& c) {
        const Color colors[] = {red, Color(0xFF20C040), blue, Color(0xFFE0E020)};
        for (int i = 0; i < 8; ++i)
            c.drawRect(Rect::fromLTWH(i * 5, 0, 5, 40), Paint::fill(colors[i % 4]));
    };
    enum class Effect { draw, layer };
    // Draws the same colour over the stripes in one of two ways: blended directly by the paint, or
    // drawn normally into a layer that is blended when restored. Both cover the whole image, so
    // the clip alone limits the effect.
    const auto drawWith = [&](ClipKind kind, Effect effect, BlendMode mode) {
        Canvas c;
        stripes(c);
        c.save();
        clip(c, kind);
        // About 75% alpha (0xC0 of 255), so both the source and the stripes behind it count in the
        // result.
        Paint paint = Paint::fill(Color(0xC0808020));
        if (effect == Effect::draw) {
            paint.blendMode = mode;
            c.drawRect(Rect::fromLTWH(0, 0, 40, 40), paint);
        } else {
            Paint layer;
            layer.blendMode = mode;
            c.saveLayer(Rect::fromLTWH(0, 0, 40, 40), layer);
            c.drawRect(Rect::fromLTWH(0, 0, 40, 40), paint);
            c.restore();
        }
        c.restore();
        return rasterize(*c.finish(), {40, 40});
    };
    const auto expectSameInside = [](const QImage& expected, const QImage& actual,
                                     const std::string& name) {
        // Keeps the largest channel difference and asserts once per image, rather than for each of
        // the 16 x 16 pixels. The square starts 4 pixels inside the hard clip, clear of partly
        // covered edges and round corners. Up to 2 is accepted for rounding along different
        // drawing paths.
        int worst = 0;
        for (int y = 12; y < 28; ++y) {
            for (int x = 12; x < 28; ++x) {
                const QRgb e = expected.pixel(x, y);
                const QRgb a = actual.pixel(x, y);
                worst =
                    std::max({worst, std::abs(qRed(e) - qRed(a)), std::abs(qGreen(e) - qGreen(a)),
                              std::abs(qBlue(e) - qBlue(a)), std::abs(qAlpha(e) - qAlpha(a))});
            }
        }
        EXPECT_LE(worst, 2) << name;
    };
    const ClipKind clips[] = {ClipKind::hard, ClipKind::antiAliased, ClipKind::rounded};
    // The first entry is an empty placeholder for ClipKind::none, which is not among the clips
    // tested.
    const char* clipNames[] = {"", "a hard", "an anti-aliased", "a rounded"};
    // Like the cast in the loop body, this relies on the modes being consecutive with luminosity
    // last.
    for (int m = 0; m <= int(BlendMode::luminosity); ++m) {
        const BlendMode mode = BlendMode(m);
        for (Effect effect : {Effect::draw, Effect::layer}) {
            // Drawn once for each mode and effect, and then serves as the reference for all three
            // clips.
            const QImage unclipped = drawWith(ClipKind::none, effect, mode);
            for (ClipKind kind : clips) {
                const QImage clipped = drawWith(kind, effect, mode);
                const std::string name = blendModeName(mode).toStdString() + " as a " +
                                         (effect == Effect::draw ? "draw" : "layer") + " in " +
                                         clipNames[int(kind)] + " clip";
                expectSameInside(unclipped, clipped, name);
                // The first stripe is red and this pixel lies outside each clip. It has to stay
                // red even for modes that would erase or replace what is behind them.
                EXPECT_EQ(clipped.pixel(2, 2), qRgb(255, 0, 0)) << name << ": outside the clip";
            }
        }
    }

    // A backdrop blur reads what lies behind and around the clip.
    const auto frosted = [&](ClipKind kind) {
        Canvas c;
        stripes(c);
        c.save();
        clip(c, kind);
        auto blur = std::make_shared<const ImageFilter>(ImageFilter::blur(4, 4));
        // A blur with sigma 4 reaches about 12 pixels, so near the clip's edge it needs stripes
        // from outside the clip. Had those been cut away, the results would depend on the kind of
        // clip.
        c.saveLayer(clipArea, Paint{}, blur);
        c.drawRect(clipArea, Paint::fill(Color(0x40FFFFFF)));
        c.restore();
        c.restore();
        return rasterize(*c.finish(), {40, 40});
    };
    // The hard clip is the reference here, as no version without a clip is drawn for the backdrop.
    const QImage reference = frosted(ClipKind::hard);
    const QRgb stripe = reference.pixel(20, 20);
    EXPECT_NE(reference.pixel(18, 20), stripe) << "the hard clip's backdrop is blurred";
    for (ClipKind kind : {ClipKind::antiAliased, ClipKind::rounded})
        expectSameInside(reference, frosted(kind),
                         std::string("backdrop blur in ") + clipNames[int(kind)] + " clip");
}

TEST(EffectRaster, BlendKernelModesInLayersAndDraws)
{
    // Luminosity of white over red is white; as a draw and as a layer.
    Canvas draw;
    draw.drawRect(Rect::fromLTWH(0, 0, 4, 4), Paint::fill(red));
    Paint lum = Paint::fill(white);
    lum.blendMode = BlendMode::luminosity;
    // Covers the left half, so the right half shows whether the mode leaks beyond the source.
    draw.drawRect(Rect::fromLTWH(0, 0, 2, 4), lum);
    const QImage a = rasterize(*draw.finish(), {4, 4});
    EXPECT_EQ(at(a, 0, 2), QColor(Qt::white));
    EXPECT_EQ(at(a, 3, 2), QColor(Qt::red)) << "only where the source lies";

    Canvas layer;
    layer.drawRect(Rect::fromLTWH(0, 0, 4, 4), Paint::fill(red));
    Paint mode;
    // Here the mode belongs to the layer, so it takes effect at the restore. Modulate multiplies
    // the channels: red is 255 * 128 / 255 = 128, and green stays 0.
    mode.blendMode = BlendMode::modulate;
    layer.saveLayer(Rect::fromLTWH(0, 0, 4, 4), mode);
    layer.drawRect(Rect::fromLTWH(0, 0, 4, 4), Paint::fill(Color(0xFF808080)));
    layer.restore();
    const QColor dark = at(rasterize(*layer.finish(), {4, 4}), 1, 1);
    EXPECT_NEAR(dark.red(), 128, 1);
    EXPECT_EQ(dark.green(), 0);
}

TEST(EffectRaster, BlurredMasksFollowTheirStyle)
{
    const auto draw = [](BlurStyle style) {
        Canvas c;
        Paint p = Paint::fill(Color(0xFF000000));
        // The 3 is the sigma of the blur applied to the shape's coverage.
        p.maskFilter = MaskFilter{style, 3};
        c.drawRect(Rect::fromLTWH(20, 20, 20, 20), p);
        return rasterize(*c.finish(), {60, 60});
    };
    const QImage normal = draw(BlurStyle::normal);
    const QImage solid = draw(BlurStyle::solid);
    const QImage outer = draw(BlurStyle::outer);
    const QImage inner = draw(BlurStyle::inner);
    // Inside near the edge, and outside near the edge.
    const QPoint in(21, 30), out(18, 30), centre(30, 30);
    // Both probes are 1.5 from the edge, half a sigma, where a normal blur gives roughly 70%
    // inside and 30% outside. Solid fills the inside completely and keeps the soft outside, outer
    // keeps just the outside, and inner just the inside.
    EXPECT_LT(qAlpha(normal.pixel(in)), 230);
    EXPECT_GT(qAlpha(normal.pixel(out)), 20);
    EXPECT_EQ(qAlpha(solid.pixel(in)), 255);
    EXPECT_GT(qAlpha(solid.pixel(out)), 20);
    EXPECT_EQ(qAlpha(outer.pixel(centre)), 0);
    EXPECT_GT(qAlpha(outer.pixel(out)), 20);
    EXPECT_EQ(qAlpha(inner.pixel(out)), 0);
    EXPECT_GT(qAlpha(inner.pixel(centre)), 230);
}

TEST(EffectRaster, BackfaceCullHidesContentTurnedAway)
{
    // Facing the viewer, turned by 144 degrees, and fully turned round. At 144 degrees the square
    // is still about 16 wide and covers the probed centre, so an empty pixel there comes from the
    // cull and not from narrowing.
    for (double angle : {0.0, 0.8 * std::numbers::pi, std::numbers::pi}) {
        Canvas c;
        c.save();
        c.translate(20, 20);
        Matrix4 turn;
        // These four entries make a rotation about the y axis, around the centre set by the
        // translate above.
        turn.setEntry(0, 0, std::cos(angle));
        turn.setEntry(0, 2, std::sin(angle));
        turn.setEntry(2, 0, -std::sin(angle));
        turn.setEntry(2, 2, std::cos(angle));
        c.transform(turn);
        // Comes after the rotation so that the turned transform is in force, and opens a level of
        // its own, which is why two restores follow.
        c.saveBackfaceCull();
        c.drawRect(Rect::fromLTWH(-10, -10, 20, 20), Paint::fill(red));
        c.restore();
        c.restore();
        const QImage image = rasterize(*c.finish(), {40, 40});
        const bool shown = qAlpha(image.pixel(20, 20)) > 0;
        // A cosine below zero means that the back faces the viewer. The angles avoid the edge-on
        // case at 90 degrees.
        EXPECT_EQ(shown, std::cos(angle) >= 0) << "angle " << angle;
    }
}

TEST(EffectRaster, NonFiniteAndSingularTransformsDrawNothingUntilTheirRestore)
{
    // NaN and infinity stand for transforms that are not finite, while 0 flattens x and leaves a
    // matrix that cannot be inverted.
    for (double bad : {std::nan(""), double(INFINITY), 0.0}) {
        Canvas c;
        c.save();
        c.transform(Matrix4::diagonal3(bad, 1));
        c.drawRect(Rect::fromLTWH(0, 0, 10, 10), Paint::fill(red));
        c.restore();
        // Drawn after the restore in the two bottom rows, clear of the pixel in row 2 that has to
        // stay empty. The red rectangle would have covered both probes.
        c.drawRect(Rect::fromLTWH(0, 8, 10, 2), Paint::fill(blue));
        const QImage image = rasterize(*c.finish(), {10, 10});
        EXPECT_EQ(qAlpha(image.pixel(5, 2)), 0) << bad;
        EXPECT_EQ(at(image, 5, 9), QColor(Qt::blue)) << "drawing resumes after the restore";
    }
}

TEST(EffectRaster, PerspectiveNarrowsTheFarSide)
{
    Canvas c;
    c.translate(20, 20);
    Matrix4 m;
    m.setEntry(3, 2, -1.0 / 100); // perspective
    Matrix4 tilt;                 // about the x axis, top away from the viewer
    const double a = 0.6;
    tilt.setEntry(1, 1, std::cos(a));
    tilt.setEntry(1, 2, -std::sin(a));
    tilt.setEntry(2, 1, std::sin(a));
    tilt.setEntry(2, 2, std::cos(a));
    // The tilt applies first and gives each point a depth of y * sin(0.6), then the perspective
    // divides by 1 - z / 100. At y = -15 the depth is about -8.5 and the divisor 1.085, so the top
    // shrinks. At y = 15 the divisor is 0.915 and the bottom grows.
    c.transform(m * tilt);
    c.drawRect(Rect::fromLTWH(-15, -15, 30, 30), Paint::fill(red));
    const QImage image = rasterize(*c.finish(), {40, 40});
    // Counts the pixels in one row that are more than half covered, so soft edge pixels do not
    // blur the comparison.
    auto widthAt = [&](int y) {
        int w = 0;
        for (int x = 0; x < 40; ++x)
            w += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        return w;
    };
    // Both rows lie within the tilted shape, which spans roughly y = 9 to 33. Their widths come to
    // about 28 and 32.
    EXPECT_NE(widthAt(12), widthAt(28)) << "a trapezoid, not a rectangle";
}

} // namespace effects_test
} // namespace tk
