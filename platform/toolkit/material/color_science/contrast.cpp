/*
 * Solves the contrast formula in luminance: a tone becomes Y, the ratio gives the other Y, and
 * that goes back to a tone. lighter() and darker() mark failure with -1, which no valid tone can
 * be; the Unsafe variants turn it into the end of the range, where the ratio may not be reached.
 */
#include "toolkit/material/color_science/contrast.h"

#include "toolkit/material/color_science/color_math.h"

#include <algorithm>
#include <cmath>

namespace tk::color_science::contrast {

namespace {

double ratioOfYs(double y1, double y2)
{
    const double lighterY = std::max(y1, y2);
    const double darkerY = std::min(y1, y2);
    return (lighterY + 5.0) / (darkerY + 5.0);
}

// The luminance curve is steep near its ends: answers are nudged by 0.4 tone so that rounding
// to 8-bit colours still meets the ratio, and a miss of up to 0.04 is accepted.
constexpr double kToneNudge = 0.4;
constexpr double kRatioSlack = 0.04;

} // namespace

double ratioOfTones(double toneA, double toneB)
{
    toneA = std::clamp(toneA, 0.0, 100.0);
    toneB = std::clamp(toneB, 0.0, 100.0);
    // The result runs from 1 for equal tones to 105 / 5 = 21 for tone 0 against 100.
    return ratioOfYs(yFromLstar(toneA), yFromLstar(toneB));
}

double lighter(double tone, double ratio)
{
    if (tone < 0.0 || tone > 100.0)
        return -1.0;
    const double darkY = yFromLstar(tone);
    // Tone 50 has Y 18.42, so a ratio of 3 needs Y = 3 * 23.42 - 5 = 65.26, which is tone 84.6, or
    // 85.0 after the nudge.
    const double lightY = ratio * (darkY + 5.0) - 5.0;
    const double realContrast = ratioOfYs(lightY, darkY);
    if (realContrast < ratio && std::abs(realContrast - ratio) > kRatioSlack)
        return -1.0;
    const double answer = lstarFromY(lightY) + kToneNudge;
    return answer < 0.0 || answer > 100.0 ? -1.0 : answer;
}

double darker(double tone, double ratio)
{
    if (tone < 0.0 || tone > 100.0)
        return -1.0;
    const double lightY = yFromLstar(tone);
    const double darkY = (lightY + 5.0) / ratio - 5.0;
    const double realContrast = ratioOfYs(lightY, darkY);
    if (realContrast < ratio && std::abs(realContrast - ratio) > kRatioSlack)
        return -1.0;
    // An unreachable ratio makes darkY negative and so the tone too: tone 20 at ratio 4.5 gives a
    // darkY of about -3.2.
    const double answer = lstarFromY(darkY) - kToneNudge;
    return answer < 0.0 || answer > 100.0 ? -1.0 : answer;
}

double lighterUnsafe(double tone, double ratio)
{
    const double safe = lighter(tone, ratio);
    return safe < 0.0 ? 100.0 : safe;
}

double darkerUnsafe(double tone, double ratio)
{
    const double safe = darker(tone, ratio);
    return safe < 0.0 ? 0.0 : safe;
}

} // namespace tk::color_science::contrast
