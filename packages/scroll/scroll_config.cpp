/*
 * Names the scroll enums for debug text, copies configurations, and brings a configuration within
 * the bounds the layout relies on. Copying yields a new shared instance, which matters because
 * users compare configurations by identity. The bounding pass works on its own by-value copy: a
 * small helper corrects fields in place and appends a line to the caller's list when it replaces a
 * value, and the corrected copy is returned.
 */
#include "scroll/scroll_config.h"

#include <algorithm>
#include <cmath>

namespace quorl {

QString toString(QuorlScrollBehavior behavior)
{
    return behavior == QuorlScrollBehavior::center ? u"QuorlScrollBehavior.center"_qs
                                                   : u"QuorlScrollBehavior.ensureVisible"_qs;
}

QString toString(WheelScrollMode)
{
    return u"WheelScrollMode.pixel"_qs;
}

QString toString(ScrollSlotType type)
{
    switch (type) {
    case ScrollSlotType::item:
        return u"ScrollSlotType.item"_qs;
    case ScrollSlotType::separator:
        return u"ScrollSlotType.separator"_qs;
    case ScrollSlotType::selector:
        return u"ScrollSlotType.selector"_qs;
    // Underlay leaves the switch for the shared return below, so a value outside the enum still
    // gets a string.
    case ScrollSlotType::underlay:
        break;
    }
    return u"ScrollSlotType.underlay"_qs;
}

// The copy has the same values but a new address, so users comparing by identity see it as a
// changed configuration.
std::shared_ptr<const ScrollConfig> ScrollConfig::copyWith() const
{
    return std::make_shared<ScrollConfig>(*this);
}

std::shared_ptr<const ScrollConfig> ScrollConfig::copyWith(const Changes& changes) const
{
    auto copy = std::make_shared<ScrollConfig>(*this);
    if (changes.enableDragScroll)
        copy->enableDragScroll = *changes.enableDragScroll;
    // The whole optional is assigned, so a change can set shrinkWrap to true or false but cannot
    // turn it back to unset.
    if (changes.shrinkWrap)
        copy->shrinkWrap = changes.shrinkWrap;
    return copy;
}

namespace {

class Bounder {
public:
    explicit Bounder(QStringList* warnings)
        : m_warnings(warnings)
    {}

    void warn(const QString& line)
    {
        if (m_warnings)
            m_warnings->append(line);
    }

    // Negative or NaN lengths read 0; +infinity reads 0 as well (a gap that long hides everything).
    void nonNegative(double& value, const char* name)
    {
        if (std::isfinite(value) && value >= 0)
            return;
        warn(QStringLiteral("QuorlScroll: %1 %2 is not a length of 0 or more; 0 is used")
                 .arg(QLatin1String(name))
                 .arg(value));
        value = 0;
    }

    void estimate(double& value, const char* name)
    {
        // NaN is tested first because std::clamp would hand it back unchanged. Infinity needs no
        // such case: it clamps to 10000, and an estimate of 0 becomes 1.
        const double bounded =
            std::isnan(value) ? 100.0
                              : std::clamp(value, kMinEstimatedItemExtent, kMaxEstimatedItemExtent);
        if (bounded == value)
            return;
        warn(
            QStringLiteral("QuorlScroll: estimatedItemSize %1 %2 is outside [1, 10000]; %3 is used")
                .arg(QLatin1String(name))
                .arg(value)
                .arg(bounded));
        value = bounded;
    }

    void duration(Duration& value, const char* name)
    {
        // Clamping and comparing in microseconds keeps the test exact; the milliseconds serve the
        // warning text. 12 s becomes 10 s, and a negative duration becomes 0.
        const Duration bounded{
            std::clamp(value.microseconds, std::int64_t(0), kMaxScrollDuration.microseconds)};
        if (bounded == value)
            return;
        warn(QStringLiteral("QuorlScroll: %1 of %2 ms is outside [0, 10000] ms; %3 ms is used")
                 .arg(QLatin1String(name))
                 .arg(value.inMilliseconds())
                 .arg(bounded.inMilliseconds()));
        value = bounded;
    }

private:
    QStringList* m_warnings;
};

bool positiveFinite(double value)
{
    return std::isfinite(value) && value > 0;
}

} // namespace

// Takes the configuration by value, so the caller's object stays as it was. A null warnings list
// is allowed and drops the messages while still applying the corrections.
ScrollConfig boundedScrollConfig(ScrollConfig config, QStringList* warnings)
{
    Bounder bounder(warnings);
    bounder.nonNegative(config.spacing, "spacing");
    bounder.nonNegative(config.crossSpacing, "crossSpacing");
    bounder.nonNegative(config.padding.left, "padding left");
    bounder.nonNegative(config.padding.top, "padding top");
    bounder.nonNegative(config.padding.right, "padding right");
    bounder.nonNegative(config.padding.bottom, "padding bottom");
    if (config.cacheExtent)
        bounder.nonNegative(*config.cacheExtent, "cacheExtent");
    bounder.estimate(config.estimatedItemSize.width, "width");
    bounder.estimate(config.estimatedItemSize.height, "height");
    bounder.duration(config.keyDebounce, "keyDebounce");
    bounder.duration(config.heldKeyActivationDelay, "heldKeyActivationDelay");
    // get_if points into the variant held by config, so writing through it changes the result.
    // Just the lower bound is applied here; ScrollItemManager::crossAxisCount caps the count at
    // kMaxScrollCrossAxisCount.
    if (auto* fixed = std::get_if<FixedCountDelegate>(&config.gridDelegate);
        fixed && fixed->crossAxisCount < 1) {
        bounder.warn(QStringLiteral("QuorlScroll: fixedCount %1 is below 1; 1 is used")
                         .arg(fixed->crossAxisCount));
        fixed->crossAxisCount = 1;
    }
    if (auto* curved = std::get_if<CurvedAnimationConfig>(&config.animationConfig)) {
        bounder.duration(curved->duration, "animation duration");
        if (!curved->curve)
            curved->curve = &tk::Curves::easeOutCubic;
    }
    if (auto* spring = std::get_if<SpringAnimationConfig>(&config.animationConfig)) {
        // The three values are replaced together, since stiffness and damping chosen for one mass
        // don't suit another. Mass 0 with stiffness 300 and damping 30 therefore gives 1, 200 and
        // 25; the tolerance is kept.
        if (!positiveFinite(spring->mass) || !positiveFinite(spring->stiffness) ||
            !positiveFinite(spring->damping)) {
            bounder.warn(QStringLiteral("QuorlScroll: spring mass %1, stiffness %2, damping %3 "
                                        "must be finite and above 0; the default spring is used")
                             .arg(spring->mass)
                             .arg(spring->stiffness)
                             .arg(spring->damping));
            const SpringAnimationConfig defaults;
            spring->mass = defaults.mass;
            spring->stiffness = defaults.stiffness;
            spring->damping = defaults.damping;
        }
    }
    // Zero and negative sensitivities pass; NaN and the infinities are replaced, as they would
    // spread into any offset multiplied by them.
    if (!std::isfinite(config.scrollWheelSensitivity)) {
        bounder.warn(
            QStringLiteral("QuorlScroll: scrollWheelSensitivity %1 is not finite; 1 is used")
                .arg(config.scrollWheelSensitivity));
        config.scrollWheelSensitivity = 1;
    }
    return config;
}

} // namespace quorl
