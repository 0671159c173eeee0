/*
 * Resolves a colour role to a tone, and then to ARGB through the role's palette. The background's
 * tone is found first, by recursion, so a chain of backgrounds must end in a role that has neither
 * a background nor a pair. A single role then shifts its own tone until it meets the ratio from
 * its contrast curve. Paired roles are solved together: contrast first, then distance, then the
 * gap at 50..59, each step starting from the tones the last one left.
 */
#include "toolkit/material/color_science/dynamic_color.h"

#include "toolkit/material/color_science/color_math.h"
#include "toolkit/material/color_science/contrast.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tk::color_science {

// Levels beyond -1 and 1 take the end values. Level 0.25 gives the midpoint of normal and medium,
// 0.75 that of medium and high.
double ContrastCurve::get(double level) const
{
    if (level <= -1.0)
        return low;
    if (level < 0.0)
        return lerp(low, normal, level + 1.0);
    if (level < 0.5)
        return lerp(normal, medium, level / 0.5);
    if (level < 1.0)
        return lerp(medium, high, (level - 0.5) / 0.5);
    return high;
}

std::uint32_t DynamicColor::getArgb(const DynamicScheme& scheme) const
{
    return palette(scheme).tone(getTone(scheme));
}

double DynamicColor::getTone(const DynamicScheme& scheme) const
{
    return toneDeltaPair ? pairedTone(scheme) : singleTone(scheme);
}

bool DynamicColor::tonePrefersLightForeground(double tone)
{
    // Rounding comes first, so 59.4 counts as 59 and prefers light, while 59.5 counts as 60 and
    // does not.
    return std::round(tone) < 60.0;
}

double DynamicColor::foregroundTone(double backgroundTone, double ratio)
{
    // The Unsafe variants may return a tone that misses the ratio, so both candidates are measured
    // again. Against tone 50 at ratio 4.5, white reaches just 4.48 but tone 1.4 reaches 4.54, so
    // the dark one wins although light is preferred there.
    const double lighterTone = contrast::lighterUnsafe(backgroundTone, ratio);
    const double darkerTone = contrast::darkerUnsafe(backgroundTone, ratio);
    const double lighterRatio = contrast::ratioOfTones(lighterTone, backgroundTone);
    const double darkerRatio = contrast::ratioOfTones(darkerTone, backgroundTone);
    if (tonePrefersLightForeground(backgroundTone)) {
        // When neither reaches the ratio and they are about as good, light text still wins.
        const bool negligibleDifference = std::abs(lighterRatio - darkerRatio) < 0.1 &&
                                          lighterRatio < ratio && darkerRatio < ratio;
        return lighterRatio >= ratio || lighterRatio >= darkerRatio || negligibleDifference
                   ? lighterTone
                   : darkerTone;
    }
    return darkerRatio >= ratio || darkerRatio >= lighterRatio ? darkerTone : lighterTone;
}

// Both roles of a pair are solved here together, so that each gives the same answer.
double DynamicColor::pairedTone(const DynamicScheme& scheme) const
{
    // A role with a pair must also have a background, and both roles of the pair must have a
    // contrast curve.
    const ToneDeltaPair pair = toneDeltaPair(scheme);
    const double bgTone = background(scheme)->getTone(scheme);
    const bool decreasingContrast = scheme.contrastLevel < 0;

    const bool aIsNearer = pair.polarity == TonePolarity::nearer ||
                           (pair.polarity == TonePolarity::lighter && !scheme.isDark) ||
                           (pair.polarity == TonePolarity::darker && scheme.isDark);
    const DynamicColor* nearer = aIsNearer ? pair.roleA : pair.roleB;
    const DynamicColor* farther = aIsNearer ? pair.roleB : pair.roleA;
    const double expansionDir = scheme.isDark ? 1.0 : -1.0;

    // First each role alone: its own tone when it has contrast enough, else the least tone that
    // has.
    const double nContrast = nearer->contrastCurve->get(scheme.contrastLevel);
    const double fContrast = farther->contrastCurve->get(scheme.contrastLevel);
    const double nInitial = nearer->tone(scheme);
    double nTone = contrast::ratioOfTones(bgTone, nInitial) >= nContrast
                       ? nInitial
                       : foregroundTone(bgTone, nContrast);
    const double fInitial = farther->tone(scheme);
    double fTone = contrast::ratioOfTones(bgTone, fInitial) >= fContrast
                       ? fInitial
                       : foregroundTone(bgTone, fContrast);
    // At reduced contrast the roles' own tones are dropped even when they have contrast enough, so
    // that the contrast can fall to the curve's lower ratio.
    if (decreasingContrast) {
        nTone = foregroundTone(bgTone, nContrast);
        fTone = foregroundTone(bgTone, fContrast);
    }

    // Then the distance: move the farther one out, and if that hits the end of the tone range,
    // the nearer one in.
    if ((fTone - nTone) * expansionDir < pair.delta) {
        // In a light scheme with delta 10, nearer 90 and farther 85 become 90 and 80; 5 and 0 have
        // no room below, so the nearer one moves up to 10.
        fTone = std::clamp(nTone + pair.delta * expansionDir, 0.0, 100.0);
        if ((fTone - nTone) * expansionDir < pair.delta)
            nTone = std::clamp(fTone - pair.delta * expansionDir, 0.0, 100.0);
    }

    // Keep out of tones 50..59.
    const auto moveBothOut = [&] {
        // With delta 10, a dark scheme's 55 and 65 become 60 and 70.
        if (expansionDir > 0) {
            nTone = 60.0;
            fTone = std::max(fTone, nTone + pair.delta * expansionDir);
        } else {
            nTone = 49.0;
            fTone = std::min(fTone, nTone + pair.delta * expansionDir);
        }
    };
    if (50.0 <= nTone && nTone < 60.0) {
        moveBothOut();
    } else if (50.0 <= fTone && fTone < 60.0) {
        // Moving the farther role alone can only widen the distance, as 60 or 49 lies further out
        // in its direction.
        if (pair.stayTogether)
            moveBothOut();
        else
            fTone = expansionDir > 0 ? 60.0 : 49.0;
    }
    // The roles are told apart by address, so a copy of the nearer role would get the farther
    // tone.
    return this == nearer ? nTone : fTone;
}

double DynamicColor::singleTone(const DynamicScheme& scheme) const
{
    double answer = tone(scheme);
    if (!background)
        return answer;

    const double bgTone = background(scheme)->getTone(scheme);
    const double desiredRatio = contrastCurve->get(scheme.contrastLevel);
    if (contrast::ratioOfTones(bgTone, answer) < desiredRatio)
        answer = foregroundTone(bgTone, desiredRatio);
    // As in pairedTone(), reduced contrast replaces a tone that already has contrast enough.
    if (scheme.contrastLevel < 0)
        answer = foregroundTone(bgTone, desiredRatio);
    if (isBackground && 50.0 <= answer && answer < 60.0)
        answer = contrast::ratioOfTones(49.0, bgTone) >= desiredRatio ? 49.0 : 60.0;

    if (!secondBackground)
        return answer;

    // Text over two backgrounds (a fixed colour and its dim variant) must read on both.
    const double bgTone1 = bgTone;
    const double bgTone2 = secondBackground(scheme)->getTone(scheme);
    const double upper = std::max(bgTone1, bgTone2);
    const double lower = std::min(bgTone1, bgTone2);
    if (contrast::ratioOfTones(upper, answer) >= desiredRatio &&
        contrast::ratioOfTones(lower, answer) >= desiredRatio)
        return answer;

    // Light text that clears the lighter background clears the darker one too, and the reverse
    // holds for dark text, so one search from each extreme is enough.
    const double lightOption = contrast::lighter(upper, desiredRatio);
    const double darkOption = contrast::darker(lower, desiredRatio);
    std::vector<double> available;
    if (lightOption != -1.0)
        available.push_back(lightOption);
    if (darkOption != -1.0)
        available.push_back(darkOption);
    if (tonePrefersLightForeground(bgTone1) || tonePrefersLightForeground(bgTone2))
        return lightOption < 0 ? 100.0 : lightOption;
    if (available.size() == 1)
        return available.front();
    // At this point either both options exist or neither does: the dark one wins, or tone 0 is the
    // fallback.
    return darkOption < 0 ? 0.0 : darkOption;
}

} // namespace tk::color_science
