/*
 * Turns short markup strings into web nodes and compares the printed tree, inline styles included,
 * with exact text, so a changed declaration order fails as surely as a changed value. Filters,
 * masks and whole transform boxes go through build() and dump(). The blur warning and the
 * transform helpers read a parsed element directly, so those checks call parse() first and then
 * fetch the element with top(0).
 */
#include "web_render/effects_builders.h"

#include "builder_test_support.h"

namespace quorl::testing {
namespace {

using EffectsBuildersTest = BuilderTest;

// One grid cell that wrapper boxes share in their expected styles. The minimum of 0 in minmax(0,
// 1fr) lets the track shrink below its content's size, which a plain 1fr track does not.
const QString kEffectGrid = u"display: grid; grid-template-rows: minmax(0, 1fr); "
                            u"grid-template-columns: minmax(0, 1fr)"_qs;

TEST_F(EffectsBuildersTest, FiltersAndMasks)
{
    struct EffectCase {
        const char* name;
        const char16_t* markup;
        bool withChild;
        QString dump;
    };
    // Backdrop blur averages both axes: sigma 4 and 8 give 6px, and a lone sigmaX of 2 gives 1px,
    // the missing axis counting as 0. ImageFiltered uses sigmaX alone, so 3 and 5 give 3px. A
    // literal sigma of 0 or enabled:false leaves the filter out, but a bound sigma of 0 still
    // prints blur(0px) with its binding. For dstOut, an opaque layer is excluded with the
    // gradient, which leaves one minus the gradient's alpha.
    const EffectCase cases[] = {
        {"saturationZero", u"ColorFiltered\n  #colorFilter saturation 0", true,
         u"span {filter: saturate(0)}\n"_qs},
        {"saturationDefault", u"ColorFiltered\n  #colorFilter saturation", false,
         u"div {filter: saturate(1)}\n"_qs},
        {"matrix", u"ColorFiltered\n  #colorFilter matrix 1 0 0", true,
         u"span {filter: grayscale(1)}\n"_qs},
        {"normalOverlay", u"ColorFiltered\n  #colorFilter mode color:'#ff0000' blendMode:srcOver",
         true,
         u"div {position: relative; display: inline-block}\n  span\n  div {position: absolute; "
         u"inset: 0; background: #ff0000; mix-blend-mode: normal; pointer-events: none}\n"_qs},
        // A blend mode mixes with the child only: the wrapper isolates it from the page.
        {"multiplyTintsTheChildOnly",
         u"ColorFiltered\n  #colorFilter mode color:'#ff0000' blendMode:multiply", true,
         u"div {position: relative; display: inline-block; isolation: isolate}\n  span\n  div "
         u"{position: absolute; inset: 0; background: #ff0000; mix-blend-mode: multiply; "
         u"pointer-events: none}\n"_qs},
        {"noColour", u"ColorFiltered", true, u"span\n"_qs},
        {"backdropAverage", u"BackdropFilter sigmaX:4 sigmaY:8 saturate:1", true,
         u"div {backdrop-filter: blur(6px); -webkit-backdrop-filter: blur(6px); "_qs + kEffectGrid +
             u"}\n  span\n"_qs},
        {"backdropSaturate", u"BackdropFilter sigmaX:2 saturate:1.8", false,
         u"div {backdrop-filter: blur(1px) saturate(1.8); -webkit-backdrop-filter: blur(1px) "
         u"saturate(1.8)}\n"_qs},
        {"imageBlur", u"ImageFiltered sigmaX:3 sigmaY:5", true,
         u"div {filter: blur(3px); "_qs + kEffectGrid + u"}\n  span\n"_qs},
        {"imageBlurDisabled", u"ImageFiltered sigmaX:3 enabled:false", true,
         u"div {"_qs + kEffectGrid + u"}\n  span\n"_qs},
        {"imageBlurZero", u"ImageFiltered sigmaX:0", false, u"div\n"_qs},
        {"imageBlurBound", u"@s:0\nImageFiltered sigmaX:$s", false,
         u"div {filter: blur(0px)} bind(style filter px)\n"_qs},
        {"maskDstOut",
         u"ShaderMask blendMode:dstOut\n  #gradient linear\n    #colors '#000000' '#ffffff'", true,
         u"span {-webkit-mask-image: linear-gradient(#000, #000), linear-gradient(90deg, "
         u"#000000, #ffffff); mask-image: linear-gradient(#000, #000), linear-gradient(90deg, "
         u"#000000, #ffffff); -webkit-mask-composite: xor; mask-composite: exclude}\n"_qs},
        {"maskTextSrcIn",
         u"ShaderMask blendMode:srcIn\n  #gradient linear\n    #colors '#000000' '#ffffff'", true,
         u"span {background: linear-gradient(90deg, #000000, #ffffff); -webkit-background-clip: "
         u"text; background-clip: text; color: transparent}\n"_qs},
    };
    for (const EffectCase& testCase : cases)
        EXPECT_EQ(dump(build(QString::fromUtf16(testCase.markup),
                             testCase.withChild ? child() : nullptr)),
                  testCase.dump)
            << testCase.name;
}

TEST_F(EffectsBuildersTest, BlurAxisProblem)
{
    // The warning compares the two axes and nothing else: this blur is disabled, yet the mismatch
    // is reported.
    parse(u"ImageFiltered sigmaX:3 sigmaY:5 enabled:false"_qs);
    EXPECT_EQ(ImageFilteredWebBuilder::axisProblem(*top(0)),
              u"ImageFiltered: sigmaX 3 and sigmaY 5 differ — CSS blur() takes one radius, sigmaX "
              u"is used"_qs);
    // The message repeats the numbers as the markup wrote them, so 2.0 keeps its decimal.
    parse(u"ImageFiltered sigmaX:2.0 sigmaY:2.5"_qs);
    EXPECT_EQ(ImageFilteredWebBuilder::axisProblem(*top(0)),
              u"ImageFiltered: sigmaX 2.0 and sigmaY 2.5 differ — CSS blur() takes one radius, "
              u"sigmaX is used"_qs);
    // An absent sigmaY counts as different from a sigmaX of 2.
    parse(u"ImageFiltered sigmaX:2"_qs);
    EXPECT_EQ(ImageFilteredWebBuilder::axisProblem(*top(0)).has_value(), true);
    parse(u"ImageFiltered sigmaX:2 sigmaY:2"_qs);
    EXPECT_EQ(ImageFilteredWebBuilder::axisProblem(*top(0)), std::nullopt);
}

TEST_F(EffectsBuildersTest, Transforms)
{
    struct TransformFunctionsCase {
        const char16_t* markup;
        std::optional<QString> transform;
        std::optional<QString> origin;
    };
    // An axis left out gets its neutral value: scaleX 2 prints scale(2, 1), and translateZ 10
    // prints translate3d with two 0px axes. Scale stands last in the list, so CSS applies it to
    // the content first. An #origin offset is added to the alignment's percentage on its own axis:
    // center with x 10 gives 50% + 10px across and a plain 50% down. Alignment without a transform
    // still yields an origin.
    const TransformFunctionsCase cases[] = {
        {u"Transform rotate:0.5 scaleX:2", u"rotate(0.5rad) scale(2, 1)"_qs, std::nullopt},
        {u"Transform flipX:true", u"scale(-1, 1)"_qs, std::nullopt},
        {u"Transform translateZ:10", u"translate3d(0px, 0px, 10px)"_qs, std::nullopt},
        {u"Transform translateY:4 scale:3 alignment:topLeft", u"translate(0px, 4px) scale(3)"_qs,
         u"0% 0%"_qs},
        {u"Transform rotate:1 alignment:center\n  #origin x:10", u"rotate(1rad)"_qs,
         u"calc(50% + 10px) 50%"_qs},
        {u"Transform alignment:bottomRight", std::nullopt, u"100% 100%"_qs},
    };
    for (const TransformFunctionsCase& testCase : cases) {
        parse(QString::fromUtf16(testCase.markup));
        EXPECT_EQ(TransformWebBuilder::cssTransform(*top(0)), testCase.transform)
            << QString::fromUtf16(testCase.markup).toStdString();
        EXPECT_EQ(TransformWebBuilder::cssTransformOrigin(*top(0)), testCase.origin)
            << QString::fromUtf16(testCase.markup).toStdString();
    }

    // A move in depth adds preserve-3d, without which the children would be flattened into this
    // box's plane.
    EXPECT_EQ(dump(build(u"Transform translateZ:10"_qs)),
              u"div {"_qs + kEffectGrid +
                  u"; transform: translate3d(0px, 0px, 10px); transform-style: preserve-3d}\n"_qs);
    // The perspective moves to the box whose descendants turn in depth.
    EXPECT_EQ(dump(build(u"Transform perspective:800 rotate:0.1\n  Padding\n    Transform "
                         u"rotateY:0.5"_qs)),
              u"div {"_qs + kEffectGrid +
                  u"; transform: rotate(0.1rad); perspective: 800px; transform-style: "
                  u"preserve-3d}\n"_qs);
    EXPECT_EQ(dump(build(u"Transform rotateX:1 backface:false"_qs)),
              u"div {"_qs + kEffectGrid +
                  u"; transform: rotateX(1rad); transform-style: flat; backface-visibility: "
                  u"hidden}\n"_qs);
}

} // namespace
} // namespace quorl::testing
