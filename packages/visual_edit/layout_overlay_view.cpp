/*
 * Connects LayoutOverlayState, which decides what pointer and key input means, to the toolkit's
 * views. Each build reads the state's paint input, cursor, toolbar rectangle and text field
 * rectangle and stacks the painted layer, the toolbar and the field in that order. Events travel
 * the other way, into the state, which uses its hooks to ask for a rebuild, the focus or a
 * callback after the frame. The text controller and its focus node live here but follow the
 * state's open text edit, so build syncs them before it makes the field.
 */
#include "visual_edit/layout_overlay_view.h"

#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/material/text_field.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/keyboard_state.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/render_object_view.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_editing_controller.h"

#include <QPointF>

#include <algorithm>
#include <optional>

namespace quorl {

using tk::make;

namespace {

// Paints the overlay's frames; repaints only when the painter's input changed.
class RenderLayoutOverlayPaint final : public tk::RenderBox {
public:
    // The new painter is asked to compare itself with the one held. If either of the two is null
    // there is nothing to compare, so the painter is replaced and a repaint requested.
    void setPainter(std::shared_ptr<const LayoutOverlayPainter> painter)
    {
        if (m_painter && painter && !painter->shouldRepaint(*m_painter))
            return;
        m_painter = std::move(painter);
        markNeedsPaint();
    }
    QString typeName() const override { return QStringLiteral("RenderLayoutOverlayPaint"); }

protected:
    // Fills all the space the constraints allow. The size does not depend on the painter, so
    // setPainter has to request a paint but no layout.
    void performLayout() override { setSize(constraints().biggest()); }
    void paint(tk::PaintingContext& context, tk::Offset offset) override
    {
        if (!m_painter)
            return;
        // The translation lets the painter draw from (0, 0) of the overlay, the same local
        // coordinates the pointer handlers receive. Without save and restore it would also shift
        // whatever is painted next on this canvas.
        tk::Canvas& canvas = context.canvas();
        canvas.save();
        canvas.translate(offset.dx, offset.dy);
        m_painter->paint(canvas, size());
        canvas.restore();
    }
    // Counts as hit even where no frame is painted, so that hovers and presses on empty places
    // reach the overlay too.
    bool hitTestSelf(tk::Offset) override { return true; }

private:
    std::shared_ptr<const LayoutOverlayPainter> m_painter;
};

class OverlayPaintView final : public tk::LeafRenderObjectView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<const LayoutOverlayPainter> painter{};
    };
    TK_VIEW_CLASS(OverlayPaintView)
    explicit OverlayPaintView(Props props)
        : tk::LeafRenderObjectView(props.key)
        , m_props(std::move(props))
    {}
    std::unique_ptr<tk::RenderObject> createRenderObject(tk::BuildContext& context) const override
    {
        return tk::createConfigured<RenderLayoutOverlayPaint>(*this, context);
    }
    // Runs with a fresh painter after each rebuild; setPainter decides whether that leads to a
    // repaint.
    void updateRenderObject(tk::BuildContext&, tk::RenderObject& object) const override
    {
        tk::renderObjectAs<RenderLayoutOverlayPaint>(object).setPainter(m_props.painter);
    }

private:
    Props m_props;
};

// Tests each flag on its own, so combinations survive: Control with Shift gives control and shift
// true, meta and alt false.
OverlayModifiers modifiersOf(int flags)
{
    return OverlayModifiers{.control = (flags & tk::kControlModifier) != 0,
                            .meta = (flags & tk::kMetaModifier) != 0,
                            .shift = (flags & tk::kShiftModifier) != 0,
                            .alt = (flags & tk::kAltModifier) != 0};
}

// A key without an entry becomes `other` and is still passed to keyDown, so the overlay state has
// the last word on whether it is handled. Modifiers are not looked at here; they travel separately
// through modifiersOf.
OverlayKey overlayKeyOf(std::uint64_t logical)
{
    using K = tk::LogicalKeyboardKey;
    if (logical == K::escape)
        return OverlayKey::escape;
    if (logical == K::del)
        return OverlayKey::deleteKey;
    if (logical == K::backspace)
        return OverlayKey::backspace;
    if (logical == K::letter(u'd'))
        return OverlayKey::d;
    if (logical == K::letter(u'z'))
        return OverlayKey::z;
    return OverlayKey::other;
}

QPointF point(tk::Offset offset)
{
    return QPointF(offset.dx, offset.dy);
}

class LayoutOverlayViewState final : public tk::State<LayoutOverlay> {
public:
    void initState() override
    {
        // Created once here and not in build, so the focus survives rebuilds. It must exist before
        // the overlay state, whose requestFocus hook uses it.
        m_focus = std::make_shared<tk::FocusNode>(
            tk::FocusNode::Options{.debugLabel = QStringLiteral("edit-overlay")});
        LayoutOverlayHooks hooks;
        // The hooks capture this object and can be called at moments the widget tree does not
        // control, so both the rebuild and the focus request first check that the view is still in
        // the tree.
        hooks.repaint = [this] {
            if (mounted())
                setState();
        };
        hooks.requestFocus = [this] {
            if (mounted())
                m_focus->requestFocus();
        };
        hooks.afterFrame = [this](std::function<void()> callback) { postFrame(std::move(callback)); };
        m_overlay = std::make_unique<LayoutOverlayState>(view().props().config, std::move(hooks));
    }

    // The same overlay state lives on when the parent passes new props; it only receives the new
    // config. The palette needs no such step, because build reads it from the props each time.
    void didUpdateView(const tk::View&) override { m_overlay->update(view().props().config); }

    void dispose() override
    {
        // The overlay state goes first, while the members its hooks refer to still exist. The text
        // controller is then released before the focus node that was paired with it.
        m_overlay.reset();
        m_editor.reset();
        m_editorFocus.reset();
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        // A new immutable painter is made for each build from the state's current paint input.
        // This costs no repaint by itself, since the render object compares it with the previous
        // one.
        auto painter = std::make_shared<const LayoutOverlayPainter>(view().props().palette,
                                                                     m_overlay->paintInput());
        // Outside the two grab states the overlay sets no cursor of its own.
        tk::MouseCursor cursor = tk::MouseCursor::defer;
        if (m_overlay->cursor() == LayoutOverlayState::Cursor::grabbing)
            cursor = tk::MouseCursor::grabbing;
        else if (m_overlay->cursor() == LayoutOverlayState::Cursor::grab)
            cursor = tk::MouseCursor::grab;
        std::vector<tk::ViewPtr> layers;
        // The first layer lies at the bottom. The toolbar and the text field are added after it,
        // so they are painted above the frames and are offered a press before this detector.
        layers.push_back(make<tk::GestureDetector>(
            {.child = make<tk::MouseRegion>(
                 {.onHover = [this](const tk::PointerEvent& e) { m_overlay->hover(point(e.localPosition)); },
                  .onExit = [this](const tk::PointerEvent&) { m_overlay->exit(); },
                  .cursor = cursor,
                  .child = make<OverlayPaintView>({.painter = std::move(painter)})}),
             .behavior = tk::HitTestBehavior::opaque,
             .onTapUp = [this](const tk::TapUpDetails& d) { m_overlay->tapUp(point(d.localPosition)); },
             .onPanDown = [this](const tk::DragDownDetails& d) { m_pressPoint = point(d.localPosition); },
             // The element grabbed is the one pressed: the recognizer reports the start where
             // the pointer had moved past its slop, which on a zoomed-out board or after a
             // coarse first motion event lies on the neighbour.
             .onPanStart =
                 [this, &context](const tk::DragStartDetails& d) {
                     // Drag details carry no modifiers, so the keyboard is asked at the start and
                     // again at each update. A key pressed or released in the middle of a drag
                     // therefore takes effect with the next movement.
                     m_overlay->setModifiers(modifiersOf(context.binding().keyboard().modifiers()));
                     // For a press at (100, 40) that is recognized as a drag at (118, 40), the
                     // state gets (100, 40). The reported start is used only when no press point
                     // was stored.
                     m_overlay->panStart(m_pressPoint.value_or(point(d.localPosition)));
                     // The point serves one drag only. A press that ends as a tap leaves its point
                     // behind, and the next onPanDown overwrites it.
                     m_pressPoint.reset();
                 },
             .onPanUpdate =
                 [this, &context](const tk::DragUpdateDetails& d) {
                     m_overlay->setModifiers(modifiersOf(context.binding().keyboard().modifiers()));
                     m_overlay->panUpdate(point(d.localPosition), point(d.delta));
                 },
             .onPanEnd = [this](const tk::DragEndDetails&) { m_overlay->panEnd(); }}));
        if (const std::optional<QRectF> bar = m_overlay->toolbarRect())
            layers.push_back(toolbar(*bar));
        // Must come before editor(), which hands the controller and focus node to the field. It
        // also runs when no field is shown, which is how both are released after an edit has
        // closed.
        syncEditor();
        if (const std::optional<QRectF> field = m_overlay->textEditorRect())
            layers.push_back(editor(*field, EditorLocalizations::of(context)));
        return make<tk::Focus>(
            {.child = make<tk::Stack>({.fit = tk::StackFit::expand, .children = std::move(layers)}),
             .focusNode = m_focus,
             .onKeyEvent = [this](tk::FocusNode&, const tk::KeyEvent& event) {
                 // Releases and repeats are left to other handlers, so holding a key down triggers
                 // an overlay action once.
                 if (event.kind != tk::KeyEventKind::down)
                     return tk::KeyEventResult::ignored;
                 // Enter submits the text being edited; Shift+Enter goes on to the field as a
                 // line break.
                 if (m_overlay->textEdit() && m_editor && isPlainEnter(event)) {
                     (void)m_overlay->commitTextEdit(m_editor->text());
                     return tk::KeyEventResult::handled;
                 }
                 // A key the state declines is reported as ignored, so that it can travel on to
                 // other handlers.
                 return m_overlay->keyDown(overlayKeyOf(event.logical), modifiersOf(event.modifiers))
                            ? tk::KeyEventResult::handled
                            : tk::KeyEventResult::ignored;
             }});
    }

private:
    // Accepts the main and the numeric pad Enter, but only without Shift, Control, Alt and Meta.
    // Other bits in the modifier flags do not matter.
    static bool isPlainEnter(const tk::KeyEvent& event)
    {
        return (event.logical == tk::LogicalKeyboardKey::enter ||
                event.logical == tk::LogicalKeyboardKey::numpadEnter) &&
               !(event.modifiers & (tk::kShiftModifier | tk::kControlModifier |
                                    tk::kAltModifier | tk::kMetaModifier));
    }

    // Only the position and height come from `bar`. The width follows from the content: a 16 pixel
    // icon with 9 pixels of padding on both sides makes 34.
    tk::ViewPtr toolbar(const QRectF& bar)
    {
        const tk::Color primary = view().props().palette.primary;
        return make<tk::Positioned>(
            {.left = bar.left(),
             .top = bar.top(),
             .height = bar.height(),
             .child = make<tk::GestureDetector>(
                 {.child = make<tk::Container>(
                      {.padding = tk::EdgeInsets::all(9),
                       .color = primary,
                       .child = make<tk::Icon>({.icon = tk::IconData::lucide(0xE1F9),
                                                .size = 16,
                                                .color = tk::Color(0xFFFFFFFF)})}),
                  .onTap = [this] { (void)m_overlay->beginTextEdit(); }})});
    }

    // Keeps one text controller per open edit, holding the text the edit began with.
    void syncEditor()
    {
        // With the edit closed, controller and node are dropped, so the next edit starts from its
        // own text and not from what was typed before.
        if (!m_overlay->textEdit()) {
            m_editor.reset();
            m_editorFocus.reset();
            return;
        }
        // Rebuilds happen while the user types; a new controller here would throw away the typed
        // text and the caret position.
        if (m_editor)
            return;
        m_editor = std::make_unique<tk::TextEditingController>(m_overlay->textEdit()->text);
        m_editorFocus = std::make_shared<tk::FocusNode>(
            tk::FocusNode::Options{.debugLabel = QStringLiteral("edit-overlay-text")});
        // The field takes the keys as soon as it is shown.
        postFrame([this, focus = m_editorFocus] {
            // The edit may have closed, or another may have begun, before this callback runs. The
            // captured node then differs from the current one and the focus stays where it is.
            if (m_editorFocus == focus)
                focus->requestFocus();
        });
    }

    // The field's text size follows the picked text as the preview shows it: its height in
    // view pixels over its lines; never larger than the field's own size, so a paragraph that
    // wraps keeps a readable field.
    double editorFontSize() const
    {
        // A line of body text is 20 pixels for 14 of type.
        constexpr double kLineHeight = 20.0 / 14.0;
        constexpr double kMinimum = 8;
        constexpr double kDefault = 14;
        // Needs an open text edit, since the session is dereferenced without a check.
        const TextEditSession& edit = *m_overlay->textEdit();
        // Line breaks plus one, so an empty text counts as one line and the division below never
        // has a zero divisor.
        const double lines = double(edit.text.count(u'\n') + 1);
        const double fitted = edit.rect.height() / (kLineHeight * lines);
        return std::clamp(fitted, kMinimum, kDefault);
    }

    // The field gets a position and a width but no height, so it grows downwards with its lines
    // and with the hint above them. It borrows the controller as a raw pointer, so m_editor has to
    // outlive the field that shows it.
    tk::ViewPtr editor(const QRectF& field, const EditorLocalizations& texts)
    {
        std::vector<tk::ViewPtr> parts;
        const std::optional<QString>& hint = m_overlay->textEdit()->hint;
        if (hint)
            parts.push_back(make<tk::Text>(
                {.data = texts.pick(u"translation: ", u"перевод: ") + *hint,
                 .style = tk::TextStyle{.color = view().props().palette.primary, .fontSize = 10}}));
        // Shared by submitting and by tapping outside, so leaving the field saves the text instead
        // of discarding it. The check covers a callback that arrives after the edit has closed and
        // the controller is gone.
        auto commit = [this] {
            if (m_editor)
                (void)m_overlay->commitTextEdit(m_editor->text());
        };
        parts.push_back(make<tk::TextField>(
            {.editable = {.controller = m_editor.get(),
                          .focusNode = m_editorFocus,
                          .style = tk::TextStyle{.fontSize = editorFontSize()},
                          .autofocus = true,
                          .maxLines = std::nullopt,
                          .onSubmitted = [commit](const QString&) { commit(); },
                          .onTapOutside = [commit](const tk::PointerEvent&) { commit(); }},
             .decoration = std::nullopt}));
        return make<tk::Positioned>(
            {.left = field.left(),
             .top = field.top(),
             .width = field.width(),
             .child = make<tk::Container>(
                 {.color = view().props().palette.backgroundPage,
                  .child = make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                             .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                             .children = std::move(parts)})})});
    }

    tk::FocusNodePtr m_focus;
    std::unique_ptr<LayoutOverlayState> m_overlay;
    // Where the running press went down, until its drag starts.
    std::optional<QPointF> m_pressPoint;
    // Created and released together in syncEditor; both are empty while no text edit is open.
    std::unique_ptr<tk::TextEditingController> m_editor;
    tk::FocusNodePtr m_editorFocus;
};

} // namespace

TK_DEFINE_VIEW_FACTORY(quorl::LayoutOverlay)

std::unique_ptr<tk::StateBase> LayoutOverlay::createState() const
{
    return std::make_unique<LayoutOverlayViewState>();
}

} // namespace quorl
