// The paint-effect elements rendered through the page pipeline: the transform matrix in its
// order, back faces, the backdrop's saturation, hiding, and children given back untouched.

#include "element_test_support.h"

#include "render/builders/effects/effect_builders.h"

#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/semantics_views.h"
#include "toolkit/widgets/ticker_provider.h"

#include <QImage>

#include <cmath>

namespace quorl::testing {
namespace {

class EffectBuildersTest : public ElementsTest {
protected:
    // The matrix of the one Transform view on the page.
    tk::Matrix4 shownMatrix() const
    {
        const auto transforms = viewsOf<tk::Transform>();
        // The function returns a value, so it can only record the failure here; the next line then
        // returns a default matrix instead of reading an empty list.
        EXPECT_EQ(transforms.size(), 1u);
        return transforms.empty() ? tk::Matrix4() : transforms[0]->props().transform;
    }
};

// A 100 x 40 strip, red on its left half and blue on its right, at the page's top-left corner.
QString twoColourStrip(const QString& transform)
{
    // `transform` lands two spaces deep and the Row four, which makes the Row its child; the
    // caller passes one line without indentation. Aligning to the top left makes page coordinates
    // equal to strip coordinates, so tests can probe pixels directly.
    return u"Align alignment:topLeft\n"
           "  "_qs +
           transform +
           u"\n"
           "    Row mainAxisSize:min\n"
           "      ColoredBox color:'#FFFF0000'\n"
           "        SizedBox width:50 height:40\n"
           "      ColoredBox color:'#FF0000FF'\n"
           "        SizedBox width:50 height:40"_qs;
}

bool nearColour(QRgb pixel, QRgb expected)
{
    // The tolerance of 3 for each channel absorbs rounding in filters and transforms. Alpha is not
    // compared.
    return std::abs(qRed(pixel) - qRed(expected)) <= 3 &&
           std::abs(qGreen(pixel) - qGreen(expected)) <= 3 &&
           std::abs(qBlue(pixel) - qBlue(expected)) <= 3;
}

TEST_F(EffectBuildersTest, MatrixIsComposedInItsFixedOrder)
{
    // In a product the rightmost matrix acts on a point first. For `translateX:10 flipX:true` the
    // point x = 3 is mirrored to -3 and then moved to 7; the other order would give -13. The
    // `rotate:0` in the perspective rows makes sure a Transform view exists to be read.
    const struct {
        const char* params;
        tk::Matrix4 expected;
    } cases[] = {
        // "scale" wins over "scaleX".
        {"scale:2 scaleX:3", tk::Matrix4::diagonal3(2, 2)},
        {"scaleX:3", tk::Matrix4::diagonal3(3, 1)},
        {"scaleY:0.5", tk::Matrix4::diagonal3(1, 0.5)},
        // A perspective of zero or less is none.
        {"perspective:0 rotate:0", tk::Matrix4::rotationZ(0)},
        {"perspective:-1 rotate:0", tk::Matrix4::rotationZ(0)},
        {"flipX:true", tk::Matrix4::diagonal3(-1, 1)},
        {"flipX:true flipY:true", tk::Matrix4::diagonal3(-1, -1)},
        // The translation is applied last, the mirror first.
        {"translateX:10 flipX:true",
         tk::Matrix4::translation(10, 0) * tk::Matrix4::diagonal3(-1, 1)},
        {"translateY:5 rotate:1 scale:3",
         tk::Matrix4::translation(0, 5) * tk::Matrix4::rotationZ(1) * tk::Matrix4::diagonal3(3, 3)},
        {"rotateX:0.5 rotateY:0.25 rotate:1",
         tk::Matrix4::rotationX(0.5) * tk::Matrix4::rotationY(0.25) * tk::Matrix4::rotationZ(1)},
    };
    for (const auto& c : cases) {
        show(u"Transform "_qs + QString::fromUtf8(c.params) +
             u"\n  SizedBox width:10 height:10"_qs);
        // The matrices are compared exactly, so the expected ones are built from the same factors
        // in the same order.
        EXPECT_EQ(shownMatrix(), c.expected) << c.params;
    }

    show(u"Transform perspective:200 rotateY:0.5\n  SizedBox width:10 height:10"_qs);
    tk::Matrix4 projection;
    // The entry makes the divisor of a point depend on its depth: 1 - z / 200. At z = 100 that is
    // 0.5, so the point is drawn at twice its size. The projection stands on the left because it
    // acts after the rotation.
    projection.setEntry(3, 2, -1.0 / 200);
    EXPECT_EQ(shownMatrix(), projection * tk::Matrix4::rotationY(0.5));
}

TEST_F(EffectBuildersTest, TransformWithoutAnyChangeGivesBackTheChildWithoutTheKey)
{
    // `backface:false` alone moves nothing, so there is no turned side to cull and the element
    // adds no view.
    show(u"Align alignment:topLeft\n"
         "  Transform backface:false key:'t'\n"
         "    SizedBox width:10 height:10 key:'child'"_qs);
    EXPECT_TRUE(viewsOf<tk::Transform>().empty());
    EXPECT_TRUE(viewsOf<tk::BackfaceCulled>().empty()) << "nothing is culled";
    // The key belongs to the Transform and vanishes with it; markup that looks for it would find
    // nothing.
    EXPECT_TRUE(tester.findAll(tk::Finder::byKey(Value(u"t"_qs))).empty());
    EXPECT_EQ(rectOf(u"child"_qs).size(), (tk::Size{10, 10}));
}

TEST_F(EffectBuildersTest, FlipXMirrorsAboutTheCentre)
{
    show(twoColourStrip(u"Transform flipX:true"_qs));
    const QImage image = tester.captureImage(1.0);
    // Mirroring about the strip's centre at x = 50 swaps x = 10 and x = 90. Both probes lie well
    // inside their halves, away from the seam and the edges.
    EXPECT_TRUE(nearColour(image.pixel(10, 20), qRgb(0, 0, 255)));
    EXPECT_TRUE(nearColour(image.pixel(90, 20), qRgb(255, 0, 0)));
}

TEST_F(EffectBuildersTest, HalfTurnAboutYShowsTheMirrorUnlessTheBackFaceIsCulled)
{
    // 3.1416 is half a turn in radians, which reverses x about the centre and looks like a
    // horizontal mirror when seen from the front.
    show(twoColourStrip(u"Transform rotateY:3.1416"_qs));
    QImage image = tester.captureImage(1.0);
    EXPECT_TRUE(nearColour(image.pixel(10, 20), qRgb(0, 0, 255))) << "the back shows, mirrored";
    EXPECT_TRUE(nearColour(image.pixel(90, 20), qRgb(255, 0, 0)));

    show(twoColourStrip(u"Transform rotateY:3.1416 backface:false"_qs));
    image = tester.captureImage(1.0);
    // The page's own colour is taken from the far corner, outside the strip, so the test need not
    // know it.
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    EXPECT_EQ(image.pixel(10, 20), background) << "turned away: nothing is painted";
    EXPECT_EQ(image.pixel(90, 20), background);
    EXPECT_EQ(viewsOf<tk::BackfaceCulled>().size(), 1u);

    // A quarter turn short of the back keeps the front face.
    show(twoColourStrip(u"Transform rotateY:0.5 backface:false"_qs));
    // Turned by 0.5 radians the strip shrinks to cos 0.5 = 0.88 of its width and covers about 6 to
    // 94, so x = 20 is still inside the red half.
    image = tester.captureImage(1.0);
    EXPECT_TRUE(nearColour(image.pixel(20, 20), qRgb(255, 0, 0)));
}

// A page whose top-left 100 x 100 is orange, with a backdrop filter over all of it.
QString orangeUnderBackdrop(const QString& filterParams)
{
    // The orange box and the filter have the same size and corner, so the filter has a known
    // colour behind all of its area. The clip confines the filter, which would otherwise reach
    // beyond its child.
    return u"Align alignment:topLeft\n"
           "  Stack\n"
           "    ColoredBox color:'#FFFF8000'\n"
           "      SizedBox width:100 height:100\n"
           "    ClipRRect clipBehavior:hardEdge\n"
           "      BackdropFilter "_qs +
           filterParams +
           u"\n"
           "        SizedBox width:100 height:100"_qs;
}

TEST_F(EffectBuildersTest, BackdropIsBlurredThenResaturated)
{
    show(orangeUnderBackdrop(u"sigmaX:2 sigmaY:2 saturate:1"_qs));
    auto filters = viewsOf<tk::BackdropFilter>();
    ASSERT_EQ(filters.size(), 1u);
    ASSERT_TRUE(filters[0]->props().filter);
    // A saturation of 1 changes no colour, so no colour filter is added to the blur.
    EXPECT_EQ(filters[0]->props().filter->kind(), tk::ImageFilterKind::blur) << "a blur only";
    EXPECT_EQ(filters[0]->props().blendMode, tk::BlendMode::srcOver);
    QImage image = tester.captureImage(1.0);
    // The probe is in the middle of the orange area, far from the edges compared with a blur of
    // sigma 2, so blurring equal colours leaves the orange as it was.
    EXPECT_TRUE(nearColour(image.pixel(50, 50), qRgb(255, 128, 0)));

    show(orangeUnderBackdrop(u"sigmaX:2 sigmaY:2 saturate:0"_qs));
    // The page was replaced, so the views have to be collected again.
    filters = viewsOf<tk::BackdropFilter>();
    ASSERT_EQ(filters.size(), 1u);
    const tk::ImageFilter& composed = *filters[0]->props().filter;
    ASSERT_EQ(composed.kind(), tk::ImageFilterKind::compose);
    // In a composed filter the inner one runs first and the outer one works on its result, so this
    // order means blur, then colour.
    EXPECT_EQ(composed.inner()->kind(), tk::ImageFilterKind::blur) << "the blur comes first";
    EXPECT_EQ(composed.outer()->kind(), tk::ImageFilterKind::color);
    image = tester.captureImage(1.0);
    const QRgb grey = image.pixel(50, 50);
    EXPECT_LE(std::abs(qRed(grey) - qGreen(grey)), 2) << "the backdrop turns grey";
    EXPECT_LE(std::abs(qGreen(grey) - qBlue(grey)), 2);
    // Equal channels would also describe black, so a lower limit shows that the backdrop is still
    // visible.
    EXPECT_GT(qRed(grey), 60);
}

TEST_F(EffectBuildersTest, OffstageHidesItsChildAndStopsItsAnimations)
{
    // The first Offstage relies on the default, which is to hide; the second turns hiding off and
    // serves as the comparison.
    show(u"Column\n"
         "  Offstage\n"
         "    ColoredBox color:'#FFFF0000'\n"
         "      SizedBox width:100 height:100\n"
         "  Offstage offstage:false\n"
         "    SizedBox width:10 height:10 key:'shown'"_qs);
    const auto modes = viewsOf<tk::TickerMode>();
    // The ticker switch is present around the shown child as well, enabled, so showing and hiding
    // changes a setting and not the shape of the tree.
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_FALSE(modes[0]->props().enabled);
    EXPECT_TRUE(modes[1]->props().enabled);
    const QImage image = tester.captureImage(1.0);
    for (const QPoint at : {QPoint(5, 5), QPoint(50, 50)})
        EXPECT_FALSE(nearColour(image.pixel(at), qRgb(255, 0, 0))) << at.x();
    // The second child starts at the top of the column; had the hidden one kept its 100 units of
    // height, it would start there.
    EXPECT_EQ(rectOf(u"shown"_qs).top, 0) << "the hidden child takes no room";
}

TEST_F(EffectBuildersTest, VisibilityKeepsWhatItIsAskedToKeep)
{
    // Hidden without keeping anything: the child is gone and takes no room.
    show(u"Align alignment:topLeft\n"
         "  Visibility visible:false key:'v'\n"
         "    SizedBox width:40 height:40 key:'child'"_qs);
    EXPECT_TRUE(tester.findAll(tk::Finder::byKey(Value(u"child"_qs))).empty());
    // The key stays on the empty box that replaces the child, so the element can still be found
    // and measured.
    EXPECT_EQ(rectOf(u"v"_qs).size(), (tk::Size{0, 0}));

    // A kept size keeps the room and the state.
    show(u"Align alignment:topLeft\n"
         "  Visibility visible:false maintainSize:true key:'v'\n"
         "    SizedBox width:40 height:40 key:'child'"_qs);
    // The element measures the same as its hidden child, so what surrounds it does not move.
    EXPECT_EQ(rectOf(u"v"_qs).size(), (tk::Size{40, 40}));
    // The child is still laid out, so it has to be kept out of the semantics tree while it cannot
    // be seen.
    EXPECT_EQ(viewsOf<tk::ExcludeSemantics>().size(), 1u);

    // Kept state: still in the tree, offstage, with its animations stopped.
    show(u"Align alignment:topLeft\n"
         "  Visibility visible:false maintainState:true\n"
         "    SizedBox width:40 height:40 key:'child'"_qs);
    EXPECT_EQ(tester.findAll(tk::Finder::byKey(Value(u"child"_qs))).size(), 1u);
    // Asserted first, because the next line indexes the same list.
    ASSERT_EQ(viewsOf<tk::TickerMode>().size(), 1u);
    EXPECT_FALSE(viewsOf<tk::TickerMode>()[0]->props().enabled);

    // Without a child the element is the empty box.
    show(u"Align alignment:topLeft\n  Visibility key:'v'"_qs);
    // The key is carried by the empty box even when there was no child to hide.
    EXPECT_EQ(rectOf(u"v"_qs).size(), (tk::Size{0, 0}));
}

TEST_F(EffectBuildersTest, FiltersWithoutAFilterGiveBackTheChild)
{
    // The first two elements leave the filter out; the third gives the plain text `red` where an
    // object is needed. In each case the child is shown without a filter.
    show(u"Column\n"
         "  ColorFiltered key:'cf'\n"
         "    SizedBox width:10 height:10\n"
         "  ShaderMask key:'sm'\n"
         "    SizedBox width:10 height:10\n"
         "  ColorFiltered colorFilter:'red'\n"
         "    SizedBox width:10 height:10"_qs);
    EXPECT_TRUE(viewsOf<tk::ColorFiltered>().empty());
    EXPECT_TRUE(viewsOf<tk::ShaderMask>().empty());
    // A filter that is left out is not reported; the wrong kind of value is, and just once.
    EXPECT_EQ(takeReportedParams(), (QStringList{u"colorFilter"_qs}))
        << "a plain value where an object belongs is reported";
}

TEST_F(EffectBuildersTest, FiltersTakeTheirElementDefaults)
{
    // Each element names as little as it can, so the values checked below are defaults.
    // ImageFiltered also has no child here and is still built.
    show(u"Column\n"
         "  ColorFiltered\n"
         "    #colorFilter 'sepia'\n"
         "    SizedBox width:10 height:10\n"
         "  ShaderMask\n"
         "    #gradient linear\n"
         "      #colors '#FF000000' '#00000000'\n"
         "    SizedBox width:10 height:10\n"
         "  ImageFiltered sigmaX:3\n"
         "  Opacity opacity:0\n"
         "    Text 'faded'"_qs);
    const auto colour = viewsOf<tk::ColorFiltered>();
    ASSERT_EQ(colour.size(), 1u);
    EXPECT_EQ(colour[0]->props().colorFilter,
              tk::ColorFilter::mode(tk::Color(0xFFF44336u), tk::BlendMode::src))
        << "an unknown form filters with red in source mode";
    const auto masks = viewsOf<tk::ShaderMask>();
    ASSERT_EQ(masks.size(), 1u);
    // The gradient is multiplied into the child's colours unless the markup names another blend
    // mode.
    EXPECT_EQ(masks[0]->props().blendMode, tk::BlendMode::modulate);
    const auto blurs = viewsOf<tk::ImageFiltered>();
    ASSERT_EQ(blurs.size(), 1u);
    // With decal, what lies beyond the child's edge counts as transparent, so the blur fades out
    // there instead of repeating the edge colour.
    EXPECT_EQ(blurs[0]->props().imageFilter->tileMode(), tk::TileMode::decal);
    EXPECT_EQ(blurs[0]->props().imageFilter->sigmaX(), 3);
    // A child painted fully transparent is not described to assistive technology.
    EXPECT_FALSE(tester.dumpSemantics().contains(u"faded"_qs));
}

} // namespace
} // namespace quorl::testing
