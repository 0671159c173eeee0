/*
 * Builds a single view tree that puts many layout and text views on one screen and lets a test see
 * how often parts of it are rebuilt. sampleScreen hands the addresses of fields in the caller's
 * ScreenCounters to two probe views, and their build methods write through those pointers whenever
 * the binding builds them. The counters must therefore outlive the tree and whatever host shows
 * it. They are plain values without locking, so read them when no build is running.
 */
#pragma once

// A themed screen with rows, columns, stacks, a wrap, icons and styled text, for host tests.

#include "toolkit/material/theme.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/wrap_view.h"

namespace tk::testing {

// Counts its builds; reads the media query's size.
class SizeReader final : public StatelessView {
public:
    // Both pointers default to null, but build writes through them without a check, so whoever
    // makes a SizeReader must set builds and seen. The view does not own what they point to.
    struct Props {
        KeyPtr key{};
        int* builds = nullptr;
        Size* seen = nullptr;
    };
    TK_VIEW_CLASS(SizeReader)
    explicit SizeReader(Props props)
        : StatelessView(props.key)
        , m_props(props)
    {}
    // The size comes from the media query and not from the space the parent gives this view, so
    // inside padding it still reports the ambient size. QString::number keeps six significant
    // digits: a width of 200 reads "width 200", and 1234.567 reads "width 1234.57".
    ViewPtr build(BuildContext& context) const override
    {
        // This raises the int behind the pointer, not the pointer itself. A const build can do so
        // because constness of m_props does not reach what its pointers aim at.
        ++*m_props.builds;
        *m_props.seen = MediaQuery::sizeOf(context);
        return make<Text>({.data = u"width "_qs + QString::number(m_props.seen->width)});
    }

private:
    Props m_props;
};

// Counts its builds and reads nothing ambient but the theme.
class ThemedLabel final : public StatelessView {
public:
    // Unlike in SizeReader, builds may stay null here, and the label then simply goes uncounted.
    struct Props {
        KeyPtr key{};
        QString text{};
        int* builds = nullptr;
    };
    TK_VIEW_CLASS(ThemedLabel)
    explicit ThemedLabel(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    ViewPtr build(BuildContext& context) const override
    {
        if (m_props.builds)
            ++*m_props.builds;
        // The style is looked up at build time through the context, so the label follows the theme
        // above it, unlike chip, whose colours are fixed by its caller.
        const ThemeData theme = Theme::of(context);
        return make<Text>({.data = m_props.text, .style = theme.textTheme.titleLarge});
    }

private:
    Props m_props;
};

// The counts start at zero and add up over builds; sampleScreen does not reset them, so a test
// interested in one step should compare with the value before it. seenSize holds just the size
// from the latest SizeReader build.
struct ScreenCounters {
    int sizeBuilds = 0;
    int labelBuilds = 0;
    Size seenSize{};
};

// A plain function has no build context, so the theme is passed in and its colours are copied into
// the tree when the chip is made. A later theme change reaches the chips through a newly made
// tree.
inline ViewPtr chip(const QString& label, const ThemeData& theme)
{
    return make<ColoredBox>(
        {.color = theme.colorScheme.secondaryContainer,
         .child = make<Padding>(
             {.padding = EdgeInsets::symmetric(12, 6),
              .child = make<Text>(
                  {.data = label,
                   .style = TextStyle{.color = theme.colorScheme.onSecondaryContainer}})})});
}

// Each call makes a new tree around the same counters, so attaching a second one goes on counting
// where the first stopped.
inline ViewPtr sampleScreen(ScreenCounters& counters, Brightness brightness = Brightness::light)
{
    // Brightness chooses the theme data here and the themeMode below; change the two together, or
    // the colours read directly from this theme could disagree with the mode the app is given.
    const ThemeData theme = brightness == Brightness::dark ? ThemeData::dark() : ThemeData::light();
    const ColorScheme& scheme = theme.colorScheme;
    // The foreground is a stroke paint one unit wide, so the glyphs appear as outlines in the
    // primary colour and not filled.
    TextStyle outlined{
        .foreground = Paint::stroke(scheme.primary, 1.0), .fontSize = 28, .fontWeight = 700};
    // The padding takes 16 from each side, so a 400 wide screen leaves the column 368. The stack
    // is fixed at 90 high, which puts the bottom of its lower label at 82. That label is Cyrillic,
    // so the screen also covers text outside Latin, and the paragraph is held to two lines so that
    // narrow windows exercise the ellipsis.
    return make<MaterialApp>(
        {.theme = theme,
         .themeMode = brightness == Brightness::dark ? ThemeMode::dark : ThemeMode::light,
         .home = make<ColoredBox>(
             {.color = scheme.surface,
              .child = make<Padding>(
                  {.padding = EdgeInsets::all(16),
                   .child = make<Column>(
                       {.crossAxisAlignment = CrossAxisAlignment::stretch,
                        .spacing = 12,
                        .children = {
                            make<Row>(
                                {.children = {make<Icon>({.icon = IconData::material(u"home"_qs),
                                                          .color = scheme.primary}),
                                              make<SizedBox>({.width = 8.0}),
                                              make<Expanded>(
                                                  {.child = make<ThemedLabel>(
                                                       {.text = u"Quorl sample"_qs,
                                                        .builds = &counters.labelBuilds})}),
                                              make<Icon>({.icon = IconData::lucide(0xe0f5)})}}),
                            make<SizedBox>(
                                {.height = 90.0,
                                 .child = make<Stack>(
                                     {.children = {Positioned::fill(make<ColoredBox>(
                                                       {.color = scheme.primaryContainer})),
                                                   make<Positioned>(
                                                       {.left = 12.0,
                                                        .top = 10.0,
                                                        .child = make<Text>({.data = u"Outlined"_qs,
                                                                             .style = outlined})}),
                                                   make<Positioned>(
                                                       {.right = 12.0,
                                                        .bottom = 8.0,
                                                        .child = make<Text>(
                                                            {.data = u"Справа внизу"_qs})})}})}),
                            make<Wrap>(
                                {.spacing = 8,
                                 .runSpacing = 8,
                                 .children = {chip(u"Flex"_qs, theme), chip(u"Wrap"_qs, theme),
                                              chip(u"Stack"_qs, theme), chip(u"Text"_qs, theme),
                                              chip(u"Theme"_qs, theme)}}),
                            make<Text>(
                                {.data =
                                     u"A longer paragraph of body text that wraps over several "
                                     u"lines and ends with an ellipsis when it runs out of room."_qs,
                                 .overflow = TextOverflow::ellipsis,
                                 .maxLines = 2}),
                            make<testing::SizeReader>(
                                {.builds = &counters.sizeBuilds, .seen = &counters.seenSize}),
                        }})})})});
}

} // namespace tk::testing
