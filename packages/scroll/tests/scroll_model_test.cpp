/*
 * Checks the plain values behind scrolling: state snapshots, index ranges, the text of enums, and
 * the configuration. The tests share no state and need no engine or clock, so they can run in any
 * order. Configuration is covered in two stages: the defaults and copyWith() first, then
 * boundedScrollConfig(), which returns a corrected copy and appends its complaints to the caller's
 * list. Strings, defaults and limits are compared literally, so changing one in the code means
 * changing it here too.
 */
#include "scroll/scroll_config.h"
#include "scroll/scroll_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorl {
namespace {

TEST(ScrollStateTest, EqualityIsFieldByFieldAndExactToTheFourthDecimal)
{
    // Each variant below changes one field of this base, so an equality that skipped that field
    // would fail its own check.
    const ScrollState base{3, {2, 9}, {800, 600}, 120.0, 4000};
    ScrollState offsetMoved = base;
    offsetMoved.offset = 120.0001;
    ScrollState windowMoved = base;
    windowMoved.activeWindow = {2, 10};
    ScrollState viewportMoved = base;
    viewportMoved.viewportSize = {800, 601};
    ScrollState notANumber = base;
    // NaN is unequal to itself under IEEE rules, so a state holding it differs even from the very
    // same object. Code that compares old and new states to detect a change would see one every
    // time.
    notANumber.offset = std::nan("");

    EXPECT_EQ(base, ScrollState(base));
    EXPECT_EQ(qHash(base), qHash(ScrollState(base)));
    EXPECT_NE(base, offsetMoved);
    EXPECT_NE(base, windowMoved);
    EXPECT_NE(base, viewportMoved);
    EXPECT_NE(notANumber, notANumber);
    // The empty list keeps the viewport it is given; index -1 and the window 0..-1 stand for "no
    // item".
    EXPECT_EQ(ScrollState::emptyList({10, 20}), (ScrollState{-1, {0, -1}, {10, 20}, 0, 0}));
}

TEST(IndexRangeTest, TextFormsAndBounds)
{
    EXPECT_EQ(toString(IndexRange{0, -1}), u"IndexRange.empty");
    // A range whose last index lies below its first counts as empty whatever the numbers are, so
    // 7..2 prints like 0..-1.
    EXPECT_EQ(toString(IndexRange{7, 2}), u"IndexRange.empty");
    EXPECT_EQ(toString(IndexRange{5, 5}), u"IndexRange(5..5)");
    EXPECT_EQ(toString(IndexRange{3, 9}), u"IndexRange(3..9)");
    // Both ends are included: 5..5 holds one item.
    EXPECT_EQ((IndexRange{5, 5}).length(), 1);
    EXPECT_TRUE(IndexRange::empty().isEmpty());
    // The hash depends on which end is which, even though the inverted range {2, 1} is an empty
    // one.
    EXPECT_NE(qHash(IndexRange{1, 2}), qHash(IndexRange{2, 1}));
}

TEST(ScrollEnumTest, TextFormIsTypeDotValue)
{
    EXPECT_EQ(toString(ScrollSlotType::item), u"ScrollSlotType.item");
    EXPECT_EQ(toString(ScrollSlotType::underlay), u"ScrollSlotType.underlay");
    EXPECT_EQ(toString(QuorlScrollBehavior::ensureVisible), u"QuorlScrollBehavior.ensureVisible");
    EXPECT_EQ(toString(WheelScrollMode::pixel), u"WheelScrollMode.pixel");
}

TEST(ScrollConfigTest, DefaultsAndCopyWith)
{
    const ScrollConfig config;
    EXPECT_EQ(config.direction, tk::Axis::vertical);
    EXPECT_EQ(config.spacing, 0);
    EXPECT_EQ(config.padding, tk::EdgeInsets{});
    EXPECT_TRUE(std::holds_alternative<SingleAxisDelegate>(config.gridDelegate));
    // std::get throws if another animation type is held, so this line also checks that the default
    // is the curved one.
    const auto& animation = std::get<CurvedAnimationConfig>(config.animationConfig);
    EXPECT_EQ(animation.curve, &tk::Curves::easeOutCubic);
    EXPECT_EQ(animation.duration, Duration::fromMilliseconds(300));
    EXPECT_EQ(config.estimatedItemSize, (tk::Size{100, 100}));
    EXPECT_TRUE(config.clampEdges);
    EXPECT_EQ(config.defaultBehavior, QuorlScrollBehavior::center);
    EXPECT_EQ(config.effectiveCacheExtent(), 100);
    EXPECT_FALSE(config.shrinkWrap.has_value());

    const ScrollConfigRef same = config.copyWith();
    EXPECT_NE(same.get(), &config); // a distinct instance: its users see a change
    EXPECT_EQ(same->estimatedItemSize, config.estimatedItemSize);
    EXPECT_TRUE(same->enableDragScroll);
    // Designated initialisers name just the values to change; the rest stay unset and are taken
    // from the receiver.
    const ScrollConfigRef nested = config.copyWith({.enableDragScroll = false, .shrinkWrap = true});
    EXPECT_FALSE(nested->enableDragScroll);
    EXPECT_EQ(nested->shrinkWrap, true);
    EXPECT_EQ(nested->copyWith()->shrinkWrap, true); // omitted values keep the receiver's
}

TEST(ScrollConfigTest, BoundedConfigClampsHostileValuesWithOneWarningEach)
{
    // Ten fields get a value outside what the scroll code accepts: negative, zero, NaN, infinite
    // or too long.
    constexpr double inf = std::numeric_limits<double>::infinity();
    ScrollConfig hostile;
    hostile.spacing = -5;
    hostile.crossSpacing = std::nan("");
    hostile.padding = {-1, 2, 3, 4};
    hostile.cacheExtent = -10;
    hostile.estimatedItemSize = {0, inf};
    hostile.keyDebounce = Duration::fromSeconds(60);
    hostile.heldKeyActivationDelay = Duration{-5};
    hostile.gridDelegate = FixedCountDelegate{0};
    hostile.animationConfig = SpringAnimationConfig{.stiffness = std::nan(""), .damping = 3};
    hostile.scrollWheelSensitivity = inf;

    QStringList warnings;
    const ScrollConfig bounded = boundedScrollConfig(hostile, &warnings);
    EXPECT_EQ(bounded.spacing, 0);
    EXPECT_EQ(bounded.crossSpacing, 0);
    // Edges are corrected one by one: the -1 becomes 0 while 2, 3 and 4 survive.
    EXPECT_EQ(bounded.padding, (tk::EdgeInsets{0, 2, 3, 4}));
    EXPECT_EQ(bounded.cacheExtent, 0.0);
    // Width and height are bounded separately: 0 rises to 1 and infinity falls to 10000.
    EXPECT_EQ(bounded.estimatedItemSize, (tk::Size{1, 10000}));
    // Too long a delay is cut to the upper limit, 60 s to 10 s, while the negative one below
    // becomes zero.
    EXPECT_EQ(bounded.keyDebounce, Duration::fromSeconds(10));
    EXPECT_EQ(bounded.heldKeyActivationDelay, Duration{});
    EXPECT_EQ(std::get<FixedCountDelegate>(bounded.gridDelegate).crossAxisCount, 1);
    const auto& spring = std::get<SpringAnimationConfig>(bounded.animationConfig);
    // The spring comes back as 200 and 25: the damping of 3 is replaced along with the NaN
    // stiffness.
    EXPECT_EQ(spring.stiffness, 200);
    EXPECT_EQ(spring.damping, 25);
    EXPECT_EQ(bounded.scrollWheelSensitivity, 1);
    // Ten assignments give eleven warnings, so the count is not simply one per field set above.
    // The joined list is printed on failure to show which one is missing or extra.
    EXPECT_EQ(warnings.size(), 11) << warnings.join(u'\n').toStdString();

    // The defaults must already lie within the limits, or an untouched configuration would produce
    // warnings.
    QStringList none;
    (void)boundedScrollConfig(ScrollConfig{}, &none);
    EXPECT_TRUE(none.isEmpty());
}

} // namespace
} // namespace quorl
