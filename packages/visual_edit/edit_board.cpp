/*
 * Shows artboards in rows on a dotted canvas that can be panned and zoomed. build works out the
 * rows and their total size, and one transform made of m_scale, m_dx and m_dy places the whole
 * board; maybeFit sets these three once for an artboard list and the wheel changes them
 * afterwards. Each artboard reports its node tree through onTree, and the stored report feeds the
 * overlay on the following build. While it exists, the board holds the shared QuorlAmbientTheme
 * switches off and drives brightness and locale through the theme and strings controllers.
 */
#include "visual_edit/edit_board.h"

#include "design_tokens/quorl_editor_theme.h"
#include "render/ambient_theme.h"
#include "render/data/strings_controller.h"
#include "render/theme_controller.h"
#include "visual_edit/dotted_canvas_view.h"
#include "visual_edit/edit_board_layout.h"
#include "visual_edit/in_process_artboard.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/keyboard_state.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include <QHash>

#include <algorithm>

namespace quorl {

using tk::make;

namespace {

// Limits for zooming by wheel only; the scale that fitBoard returns is taken as it is.
constexpr double kMinScale = 0.1;
constexpr double kMaxScale = 8;

// Zoom, pan, the reports and the saved switches live in the state and not in the view, so they
// survive new props.
class EditBoardState final : public tk::State<EditBoard> {
public:
    void initState() override
    {
        // The board sets the brightness and locale itself; the ambient theme following the
        // platform would undo that at its next dependency change.
        m_followedBrightness = QuorlAmbientTheme::followSystemBrightness;
        // All three switches are read before they are cleared; saved any later, dispose would give
        // back the board's own false values.
        m_followedLocale = QuorlAmbientTheme::followSystemLocale;
        m_followedWidth = QuorlAmbientTheme::followViewWidth;
        QuorlAmbientTheme::followSystemBrightness = false;
        QuorlAmbientTheme::followSystemLocale = false;
        // Every artboard is the chosen device's width, not the editor window's.
        QuorlAmbientTheme::followViewWidth = false;
        applyAppearance();
    }

    // Leaving the board gives the switches back as they were: a host that had turned them off
    // for itself (the preview guest) keeps its choice.
    void dispose() override
    {
        QuorlAmbientTheme::followSystemBrightness = m_followedBrightness;
        QuorlAmbientTheme::followSystemLocale = m_followedLocale;
        QuorlAmbientTheme::followViewWidth = m_followedWidth;
    }

    void didUpdateView(const tk::View& oldView) override
    {
        // By now view() is the new view, so both sides of the comparison are at hand. Only
        // brightness and locale need a push to the controllers; build reads the other props
        // afresh.
        const auto& old = static_cast<const EditBoard&>(oldView).props();
        if (old.brightness != view().props().brightness || old.locale != view().props().locale)
            applyAppearance();
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlEditorTheme& theme = QuorlEditorTheme::of(context);
        const QuorlColors& colors = theme.colors();
        const BoardRows rows = layoutBoardRows(view().props().artboards);
        const QSizeF content = boardContentSize(rows, view().props().artboardSize);
        return make<tk::LayoutBuilder>(
            {.builder = [this, rows, content, &theme, &colors](tk::BuildContext& inner,
                                                      const tk::BoxConstraints& constraints) {
                 // The viewport's size is known only here, during layout, which is why the fit is
                 // asked for inside the builder and not in build itself.
                 maybeFit(QSizeF(constraints.maxWidth, constraints.maxHeight), content);
                 // A board point lands at point x m_scale + offset: with scale 0.5 and m_dx 20,
                 // board x 100 shows at 70. onWheel's zoom relies on this order of translation and
                 // scale.
                 tk::Matrix4 transform = tk::Matrix4::translation(m_dx, m_dy);
                 transform.scale(m_scale, m_scale);
                 return make<tk::Listener>(
                     {.callbacks = {.onPointerSignal =
                                        [this, &inner](const tk::PointerEvent& event) {
                                            onWheel(event, inner);
                                        }},
                      .child = make<tk::ClipRect>(
                          {.child = make<tk::Container>(
                               {.color = colors.canvas,
                                // The transform sits inside the viewport-sized overflow box: a
                                // box tests a point against its own size, and the board's
                                // unscaled rows reach past the viewport.
                                .child = make<tk::OverflowBox>(
                                    {.alignment = tk::Alignment::topLeft(),
                                     .minWidth = content.width(),
                                     .maxWidth = content.width(),
                                     .minHeight = content.height(),
                                     .maxHeight = content.height(),
                                     .child = make<tk::Transform>(
                                         {.transform = transform,
                                          .child = make<tk::Stack>(
                                              {.children = {tk::Positioned::fill(dots(colors)),
                                                            board(rows, theme)}})})})})})});
             }});
    }

private:
    // The dots lie in board coordinates, so they zoom and pan with the artboards; their own
    // layer keeps a pan or zoom from recording them again.
    static tk::ViewPtr dots(const QuorlColors& colors)
    {
        return make<tk::RepaintBoundary>(
            {.child = make<DottedCanvasView>(
                 {.background = colors.canvas, .dot = colors.border, .scale = 1})});
    }

    // A gap follows every cell and every row, the last ones included. The box around the board
    // takes its size from boardContentSize, so spacing changed here has to be matched there.
    tk::ViewPtr board(const BoardRows& rows, const QuorlEditorTheme& theme)
    {
        std::vector<tk::ViewPtr> lines;
        for (const std::vector<ArtboardSpec>& row : rows) {
            std::vector<tk::ViewPtr> cells;
            for (const ArtboardSpec& spec : row) {
                cells.push_back(cell(spec, theme));
                cells.push_back(make<tk::SizedBox>({.width = kBoardCellGap}));
            }
            lines.push_back(make<tk::Row>({.crossAxisAlignment = tk::CrossAxisAlignment::start,
                                           .children = std::move(cells)}));
            lines.push_back(make<tk::SizedBox>({.height = kBoardRowGap}));
        }
        return make<tk::Padding>(
            {.padding = tk::EdgeInsets::all(kBoardPadding),
             .child = make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::start,
                                        .children = std::move(lines)})});
    }

    // The caption lies on the canvas, which is light in both palettes: it takes the light
    // palette's muted text.
    tk::ViewPtr cell(const ArtboardSpec& spec, const QuorlEditorTheme& theme)
    {
        const auto& props = view().props();
        const QSizeF size = props.artboardSize;
        // The frame shows the page colour of the board's own appearance.
        const QuorlColors& page = props.brightness == QLatin1String("dark") ? QuorlColors::dark()
                                                                          : QuorlColors::light();
        // The transient source replaces the artboard's own only when it is set and its id is this
        // artboard's; the other artboards keep showing spec.source.
        const bool transient = props.transientId && *props.transientId == spec.id &&
                               props.transientSource;
        const QString source = transient ? *props.transientSource : spec.source;
        const QString id = spec.id;
        // The reader and the directory are copied into the import loader, which can be called
        // after this build has returned. The directory comes from the artboard's own path, so each
        // artboard loads its imports with its own folder.
        BoardFileReader reader = props.fileReader;
        const QString dir = boardDirname(spec.path);
        std::vector<tk::ViewPtr> layers;
        layers.push_back(make<InProcessArtboard>(
            {.key = tk::valueKey(Value(QStringLiteral("artboard:") + id)),
             .source = source,
             .path = spec.path,
             .pin = spec.pin,
             .brightness = props.brightness,
             .locale = props.locale,
             .onTree =
                 [this, id](std::vector<InspectorTreeNode> nodes, QSizeF reported) {
                     // A report may arrive after the board has left the tree, when there is no
                     // state left to update.
                     if (!mounted())
                         return;
                     // The report replaces the earlier one for this id, and setState brings on the
                     // build that hands it to the overlay.
                     setState([&] { m_reports[id] = Report{std::move(nodes), reported}; });
                 },
             .importLoader = [reader, dir](QString name) { return loadBoardImport(dir, name, reader); }}));
        const auto report = m_reports.find(id);
        // There is no overlay until the artboard has reported once, as its nodes and size are
        // unknown before that. It is pushed after the artboard and so lies on top of it in the
        // stack.
        if (report != m_reports.end() && props.overlayBuilder)
            layers.push_back(props.overlayBuilder(id, report->nodes, report->size, report->size));
        // Keyed by the artboard's id and not by its place, since the place changes when artboards
        // are added or reordered.
        return make<tk::Column>(
            {.key = tk::valueKey(Value(QStringLiteral("cell:") + id)),
             .mainAxisSize = tk::MainAxisSize::min,
             .crossAxisAlignment = tk::CrossAxisAlignment::start,
             .children = {make<tk::SizedBox>(
                              {.width = size.width(),
                               .height = kBoardCaptionHeight,
                               .child = make<tk::Text>(
                                   {.data = spec.title,
                                    .style = tk::TextStyle{.color = QuorlColors::light().textMuted,
                                                           .fontSize = 12},
                                    .maxLines = 1})}),
                          frame(size, page, theme, std::move(layers))}});
    }

    // The artboard's frame: exactly the artboard's size, the page colour of the board's
    // appearance, rounded, with the theme's shadow; the border lies over the artboard's edge.
    static tk::ViewPtr frame(QSizeF size, const QuorlColors& page, const QuorlEditorTheme& theme,
                             std::vector<tk::ViewPtr> layers)
    {
        // One radius serves the fill, the border and the clip, so the artboard's corners end where
        // the border runs.
        const auto radius = tk::BorderRadius::circular(12);
        return make<tk::Container>(
            {.decoration = tk::BoxDecoration::make({.color = page.backgroundPage,
                                                    .borderRadius = radius,
                                                    .boxShadow = theme.shadows().lift}),
             .foregroundDecoration = tk::BoxDecoration::make(
                 {.border = tk::Border::all(tk::BorderSide{.color = theme.colors().border}),
                  .borderRadius = radius}),
             .width = size.width(),
             .height = size.height(),
             .child = make<tk::ClipRRect>(
                 {.borderRadius = radius,
                  .child = make<tk::Stack>(
                      {.fit = tk::StackFit::expand, .children = std::move(layers)})})});
    }

    // Fits the board once per artboard list.
    void maybeFit(QSizeF viewport, QSizeF content)
    {
        // m_fitKey is empty at first and equals no key, so the first layout always tries to fit.
        // Later layouts with the same key return here, which keeps the user's pan and zoom when
        // only the viewport changes.
        const std::size_t key = boardFitKey(view().props().artboards);
        if (m_fitKey == key)
            return;
        // Without a fit the key is not stored, so the next layout tries again.
        const std::optional<BoardFit> fit = fitBoard(viewport, content);
        if (!fit)
            return;
        // Stored now and not in the callback, so another layout before the callback runs does not
        // queue a second fit.
        m_fitKey = key;
        // This runs while the tree is being laid out, so the state change waits until the frame is
        // done.
        postFrame([this, fit = *fit] {
            setState([&] {
                m_scale = fit.scale;
                m_dx = fit.dx;
                m_dy = fit.dy;
            });
        });
    }

    // With Control or Meta held the wheel zooms, otherwise it pans; both change only the
    // transform's values, never the artboards.
    void onWheel(const tk::PointerEvent& event, tk::BuildContext& context)
    {
        const int modifiers = context.binding().keyboard().modifiers();
        setState([&] {
            if (modifiers & (tk::kControlModifier | tk::kMetaModifier)) {
                // Only the sign of the scroll counts, not its length. One step in and one step out
                // cancel each other, as 1.1 x 1 / 1.1 is 1, unless a limit cut one of them short.
                const double next =
                    std::clamp(m_scale * (event.scrollDelta.dy < 0 ? 1.1 : 1 / 1.1), kMinScale, kMaxScale);
                // Zoom about the pointer.
                const tk::Offset at = event.localPosition;
                // Keeps the board point under the pointer in place. With the pointer at 200, m_dx
                // 100 and scale 1 going to 1.1, m_dx becomes 200 - 100 x 1.1 = 90, and (200 - 90)
                // / 1.1 is still board x 100. At a limit `next` equals m_scale and the offset does
                // not move.
                m_dx = at.dx - (at.dx - m_dx) * next / m_scale;
                m_dy = at.dy - (at.dy - m_dy) * next / m_scale;
                // Assigned last, because both offsets above divide by the old scale.
                m_scale = next;
            } else {
                // The offset is in viewport pixels, so a scroll moves the board by the same
                // distance at any zoom; scrolling down moves the board up.
                m_dx -= event.scrollDelta.dx;
                m_dy -= event.scrollDelta.dy;
            }
        });
    }

    void applyAppearance()
    {
        // Put off until after the frame, as initState and didUpdateView run while the tree is
        // being built. The props are read inside the callback, so it applies those in force when
        // it runs.
        postFrame([this] {
            const auto& props = view().props();
            if (std::shared_ptr<QuorlThemeController> theme = QuorlThemeController::current())
                theme->setSystemBrightness(props.brightness);
            // Without a locale in the props the strings controller is left as it is. Either
            // controller may also be absent, and then its step is skipped.
            if (props.locale)
                if (std::shared_ptr<QuorlStringsController> strings = QuorlStringsController::current())
                    strings->setSystemLocale(*props.locale);
        });
    }

    // What an artboard last told the board about itself: its node tree and the size that goes with
    // it.
    struct Report {
        std::vector<InspectorTreeNode> nodes;
        QSizeF size;
    };
    // Keyed by artboard id, the same id that onTree captures and cell looks up.
    QHash<QString, Report> m_reports;
    // The three switches as found on entry; initState overwrites these defaults before anything
    // reads them.
    bool m_followedBrightness = true;
    bool m_followedLocale = true;
    bool m_followedWidth = true;
    // The artboard list the board was last fitted to, as a key; empty until a fit succeeds.
    std::optional<std::size_t> m_fitKey;
    double m_scale = 1;
    // Where the board's top left corner lies in the viewport, in unscaled pixels.
    double m_dx = 0;
    double m_dy = 0;
};

} // namespace

TK_DEFINE_VIEW_FACTORY(quorl::EditBoard)

std::unique_ptr<tk::StateBase> EditBoard::createState() const
{
    return std::make_unique<EditBoardState>();
}

} // namespace quorl
