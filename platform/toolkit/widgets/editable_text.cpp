/*
 * Edits text for the input method, the keyboard, the pointer and the context menu. The controller
 * holds text and selection; typed, pasted and deleted text goes through applyUserEdit(), which
 * records history and calls onChanged, while selection changes are written straight to the
 * controller. Its notifications land in controllerChanged(), which restarts the blink, rebuilds
 * and, after the frame, reports the caret to the input method and scrolls it into view. Gaining
 * and losing focus opens and closes that link. build() turns the controller's value into a layout
 * and a look for the render object and wraps it in pointer, key and action handling.
 */
#include "toolkit/widgets/editable_text.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/rendering/editable_box.h"
#include "toolkit/services/clipboard.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/keyboard_state.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/actions.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/editable_text_client.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/localizations.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/render_object_view.h"
#include "toolkit/widgets/scrollable.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_editing_ops.h"
#include "toolkit/widgets/text_selection_menu.h"
#include "toolkit/widgets/text_undo_history.h"

#include "engine/engine_context.h"
#include "engine/timer.h"

#include <algorithm>
#include <cmath>

namespace tk {

namespace {

// The caret is shown for one half period and hidden for the next, a full cycle of one second.
constexpr auto kBlinkHalfPeriod = quorl::Duration::fromMilliseconds(500);
// Gives three steps within a fade of 150 ms.
constexpr auto kBlinkAnimationStep = quorl::Duration::fromMilliseconds(50);
// With the opacity animated, a fade takes this long at each end of the half period.
constexpr double kCaretFadeMillis = 150;
// A second press within this time and distance of the first is a double click.
constexpr std::int64_t kDoubleClickMicros = 400'000;
constexpr double kClickSlop = 4;

// Reads 0 without a current engine, where blink phase and click timing stand still.
std::int64_t monotonicMicros()
{
    quorl::EngineContext* engine = quorl::EngineContext::current();
    return engine ? engine->clock().monotonicMicros() : 0;
}

// The view over the render object; the state builds it from the controller's value.
class EditableBox final : public LeafRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        RenderEditable::TextLayout layout{};
        RenderEditable::Look look{};
    };
    TK_VIEW_CLASS(EditableBox)
    explicit EditableBox(Props props)
        : LeafRenderObjectView(props.key)
        , m_props(std::move(props))
    {}
    std::optional<QString> shownText() const override
    {
        // Obscured text is withheld here too; otherwise a reader of the shown text would get what
        // the field hides.
        return m_props.layout.obscureText ? std::nullopt : std::optional(m_props.layout.text);
    }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override
    {
        return createConfigured<RenderEditable>(*this, context);
    }
    void updateRenderObject(BuildContext&, RenderObject& object) const override
    {
        // Layout and look are handed over separately: a blink or a caret move changes just the
        // look.
        auto& editable = renderObjectAs<RenderEditable>(object);
        editable.setTextLayout(m_props.layout);
        editable.setLook(m_props.look);
    }

private:
    Props m_props;
};

// An action for a text intent that runs `run` while `enabled` holds.
template <class I>
ActionBinding editingAction(std::function<void()> run, std::function<bool()> enabled)
{
    // Keyed by the intent's type, so an Actions view can tell the bindings apart. The action
    // returns no value to whoever invoked it.
    return {std::type_index(typeid(I)),
            std::make_shared<CallbackAction>(
                [run = std::move(run)](const Intent&) -> std::optional<quorl::Value> {
                    run();
                    return std::nullopt;
                },
                std::move(enabled))};
}

bool isLetterKey(const KeyEvent& event, char16_t letter)
{
    // Callers pass the lower-case letter and read Shift from the modifiers, as the undo keys in
    // handleKey() do.
    return event.logical == std::uint64_t(letter);
}

class EditableTextState final : public State<EditableText>, public EditableTextClient {
public:
    // Lifecycle

    void initState() override
    {
        // A controller or focus node given in the props is the caller's; the state makes its own
        // where none is given. Both must exist before the listeners are attached.
        if (!view().props().controller)
            m_ownController = std::make_unique<TextEditingController>();
        if (!view().props().focusNode)
            m_ownFocusNode = std::make_shared<FocusNode>();
        listenToController();
        listenToFocus();
        m_history.reset(controller().value());
    }

    void didUpdateView(const View& oldView) override
    {
        const auto& old = static_cast<const EditableText&>(oldView).props();
        const auto& props = view().props();
        // Another controller means another text, so the history restarts; an undo across the
        // switch would write the old controller's text into the new one. When the caller takes its
        // controller away, a newly made one takes over the old text, so the field does not go
        // blank.
        if (old.controller != props.controller) {
            if (!props.controller && !m_ownController)
                m_ownController = std::make_unique<TextEditingController>(
                    old.controller ? old.controller->text() : QString());
            listenToController();
            m_history.reset(controller().value());
        }
        if (old.focusNode != props.focusNode) {
            if (!props.focusNode && !m_ownFocusNode)
                m_ownFocusNode = std::make_shared<FocusNode>();
            listenToFocus();
        }
    }

    void dispose() override
    {
        // The menu, the timer and the subscriptions call back into this state, so they have to end
        // before it goes.
        hideMenu();
        m_blinkTimer.cancel();
        m_controllerSubscription.cancel();
        m_focusSubscription.cancel();
        // An unfocused field leaves the binding alone, since another field may be the connected
        // one by then.
        if (m_connected)
            context().binding().updateTextInputState({});
    }

    ViewPtr build(BuildContext& context) override;

    // EditableTextClient

    TextEditingValue currentEditingValue() const override { return controller().value(); }

    void updateEditingValue(const TextEditingValue& value) override
    {
        if (view().props().readOnly)
            return;
        TextEditingValue next = value;
        // Sanitizing can shorten the text, for instance where a CRLF becomes one space, so the
        // offsets are left for applyUserEdit() to normalize.
        next.text = sanitized(next.text);
        applyUserEdit(next, TextUndoHistory::EditKind::other);
    }

    void performAction(TextInputAction action) override
    {
        // Props and text are copied because onEditingComplete may rebuild the field or clear its
        // controller; onSubmitted still gets the text as it was when the action came.
        const auto props = view().props();
        const QString text = controller().text();
        if (action == TextInputAction::newline && isMultiline()) {
            insertText(QStringLiteral("\n"), TextUndoHistory::EditKind::other);
            return;
        }
        // A given onEditingComplete replaces the default focus move instead of preceding it.
        if (props.onEditingComplete) {
            guarded(QStringLiteral("a text field's onEditingComplete"), props.onEditingComplete);
        } else if (action == TextInputAction::next || action == TextInputAction::previous) {
            if (FocusNode* node = focusNode())
                action == TextInputAction::next ? node->nextFocus() : node->previousFocus();
        }
        if (props.onSubmitted && mounted())
            guarded(QStringLiteral("a text field's onSubmitted"), [&] { props.onSubmitted(text); });
    }

    void handleTextInput(const TextInputEdit& edit) override
    {
        if (view().props().readOnly)
            return;
        TextEditingValue value = controller().value();
        const int length = int(value.text.size());
        // With no caret yet, input goes to the end of the text.
        if (!value.hasSelection())
            value.selectionBase = value.selectionExtent = length;
        // Text around the caret the input method replaces; a range past the text is cut to it.
        if (edit.replacement) {
            // The range counts from the caret, its ends in either order. With "hello", the caret
            // at 5 and the range (-3, 0), start is 2 and end is 5, so "llo" is replaced. The
            // composition marks are dropped because they would otherwise override this range
            // below.
            const int caret = value.selectionExtent;
            const auto [from, to] = *edit.replacement;
            const int start = std::clamp(caret + std::min(from, to), 0, length);
            const int end = std::clamp(caret + std::max(from, to), start, length);
            value.selectionBase = start;
            value.selectionExtent = end;
            value.composingStart = value.composingEnd = -1;
        }
        // The composition (or else the selection) is what the new text replaces.
        if (value.composingStart >= 0 && value.composingEnd >= value.composingStart) {
            value.selectionBase = value.composingStart;
            value.selectionExtent = value.composingEnd;
        }
        QString commit = sanitized(edit.commit);
        const QString preedit = sanitized(edit.preedit);
        // The limit is applied to committed text alone. The preedit below goes in uncut, since it
        // can still change or shrink before it is committed.
        commit = limited(value, commit, /*composing=*/false);
        TextEditingValue next = replaceSelection(value, commit);
        if (!preedit.isEmpty()) {
            // With "ab", the caret at 2 and the preedit "ni", the text becomes "abni" and 2 to 4
            // is marked as composing. The next event replaces that range, so successive preedits
            // do not pile up. preeditCursor counts from the start of the preedit and is clamped to
            // its length.
            const int start = next.selectionExtent;
            next = replaceSelection(next, preedit);
            next.composingStart = start;
            next.composingEnd = start + int(preedit.size());
            const int cursor = std::clamp(edit.preeditCursor, 0, int(preedit.size()));
            next.selectionBase = next.selectionExtent = start + cursor;
        }
        // Up to four UTF-16 units count as typing, which leaves room for a character of two
        // surrogate pairs. Longer commits, replacements and running compositions are recorded as
        // other edits.
        const bool typing =
            !commit.isEmpty() && preedit.isEmpty() && !edit.replacement && commit.size() <= 4;
        applyUserEdit(next, typing ? TextUndoHistory::EditKind::typing
                                   : TextUndoHistory::EditKind::other);
    }

private:
    // Accessors

    TextEditingController& controller() const
    {
        // The own controller exists whenever the props give none; initState() and didUpdateView()
        // see to that before they start listening.
        TextEditingController* given = view().props().controller;
        return given ? *given : *m_ownController;
    }
    FocusNode* focusNode() const
    {
        return view().props().focusNode ? view().props().focusNode.get() : m_ownFocusNode.get();
    }
    FocusNodePtr focusNodePtr() const
    {
        return view().props().focusNode ? view().props().focusNode : m_ownFocusNode;
    }
    // An absent maxLines sets no limit and so counts as multi-line.
    bool isMultiline() const { return view().props().maxLines != 1; }
    bool hasFocus() const
    {
        FocusNode* node = focusNode();
        return node && node->hasFocus();
    }
    bool selectionEnabled() const
    {
        // Text that is both hidden and read-only can be neither copied nor changed, so selecting
        // in it would serve nothing.
        const auto& props = view().props();
        return props.enableInteractiveSelection && !(props.readOnly && props.obscureText);
    }
    std::optional<int> maxLength() const
    {
        // Zero and negative limits count as no limit.
        const auto& limit = view().props().maxLength;
        return limit && *limit > 0 ? limit : std::nullopt;
    }
    RenderEditable* editable() const
    {
        // The state's render object may be a wrapper around the editable box, so the search goes
        // down from it along first children. The box has to stay on that path when wrappers are
        // added. Null means that none was found, and callers check for it.
        RenderObject* object = context().findRenderObject();
        while (object && !dynamic_cast<RenderEditable*>(object)) {
            RenderObject* child = nullptr;
            object->visitChildren([&child](RenderObject& c) {
                if (!child)
                    child = &c;
            });
            object = child;
        }
        return static_cast<RenderEditable*>(object);
    }

    // Listening

    void listenToController()
    {
        // m_lastValue is taken together with the subscription, so the first notification is
        // compared with the value at which listening began.
        m_controllerSubscription = controller().addListener([this] { controllerChanged(); });
        m_lastValue = controller().value();
    }

    void listenToFocus()
    {
        m_focusSubscription.cancel();
        if (FocusNode* node = focusNode())
            m_focusSubscription = node->addListener([this] { focusChanged(); });
    }

    // A write through the controller (or our own edit, already recorded).
    void controllerChanged()
    {
        const TextEditingValue value = controller().value();
        // Edits and undo steps made here set m_applyingEdit. Recording them again would enter an
        // edit twice and turn an undo into a new entry.
        if (!m_applyingEdit && value.text != m_lastValue.text)
            m_history.record(value, TextUndoHistory::EditKind::other, monotonicMicros());
        const bool moved = value.selectionBase != m_lastValue.selectionBase ||
                           value.selectionExtent != m_lastValue.selectionExtent;
        // Updated before the callback: if that writes to the controller, the nested call has to
        // compare with this value and not with the one before.
        m_lastValue = value;
        if (moved && view().props().onSelectionChanged && mounted()) {
            guarded(QStringLiteral("a text field's onSelectionChanged"), [&] {
                view().props().onSelectionChanged(value.selectionBase, value.selectionExtent);
            });
        }
        // onSelectionChanged may have removed the field.
        if (!mounted())
            return;
        restartBlink();
        setState();
        afterChangeShown();
    }

    void focusChanged()
    {
        if (!mounted())
            return;
        const bool focused = hasFocus();
        // A notification without a change of focus stops here; otherwise selectAllOnFocus would
        // select the text again under the user's hands.
        if (focused == m_wasFocused)
            return;
        m_wasFocused = focused;
        if (focused) {
            TextEditingValue value = controller().value();
            if (view().props().selectAllOnFocus) {
                controller().setValue(selectAll(value));
            } else if (!value.hasSelection()) {
                // A field focused without a click, by Tab for instance, still needs a caret to
                // type at.
                const int end = int(value.text.size());
                controller().setSelection(end, end);
            }
            m_connected = true;
            restartBlink();
        } else {
            hideMenu();
            m_blinkTimer.cancel();
            m_caretOpacity = 0;
            // An unfinished composition cannot be continued once the input method is disconnected,
            // so its marks must not stay behind.
            if (controller().value().composingStart >= 0)
                controller().clearComposing();
            if (m_connected) {
                m_connected = false;
                context().binding().updateTextInputState({});
            }
        }
        setState();
        afterChangeShown();
    }

    // After the next frame: the input method learns the new state, and the caret is brought into
    // view in the scrollables around.
    void afterChangeShown()
    {
        // Once per frame: a second reveal in the same frame would read the first one's scroll
        // against the old layout.
        if (!hasFocus() || m_afterFrameScheduled)
            return;
        m_afterFrameScheduled = true;
        postFrame([this] {
            m_afterFrameScheduled = false;
            // The focus may have gone between the change and the end of the frame; a late update
            // would reopen the link that focusChanged() has just closed.
            if (!hasFocus())
                return;
            pushTextInputState();
            revealCaretInScrollables();
        });
    }

    void pushTextInputState()
    {
        RenderEditable* box = editable();
        // Before the first layout there is no caret position to report.
        if (!box || !box->hasSize())
            return;
        const auto& props = view().props();
        const TextEditingValue value = controller().value();
        // An input method places its candidate window by these rectangles, so they are sent in
        // root coordinates and not in the box's own.
        const Matrix4 toRoot = box->transformToRoot();
        // With no selection the extent is negative, and the caret is reported at offset 0.
        const Rect caret = box->caretRect(std::max(0, value.selectionExtent));
        auto toGlobal = [&toRoot](const Rect& r) {
            return Rect::fromPoints(toRoot.transformPoint(r.topLeft()),
                                    toRoot.transformPoint(r.bottomRight()));
        };
        TextInputState state{
            .active = true,
            .value = value,
            .caretRect = toGlobal(caret),
            .editableRect = toGlobal(Rect::fromLTWH(0, 0, box->size().width, box->size().height)),
            .multiline = isMultiline(),
            .obscured = props.obscureText,
            .readOnly = props.readOnly};
        // The input method never sees hidden text.
        if (props.obscureText)
            state.value.text = QString(value.text.size(), QChar(0x2022));
        // For hidden text the state carries as many filler characters as the text has UTF-16
        // units, so the selection and composing offsets still fit.
        context().binding().updateTextInputState(state);
    }

    void revealCaretInScrollables()
    {
        RenderEditable* box = editable();
        if (!box || !box->hasSize() || controller().value().selectionExtent < 0)
            return;
        const EdgeInsets& padding = view().props().scrollPadding;
        const Rect caret = box->caretRect(controller().value().selectionExtent);
        // The padding widens the target so that the caret comes to rest away from the viewport's
        // edge: a caret from 100 to 120 with 20 above and below asks for 80 to 140.
        const Rect padded =
            Rect::fromLTRB(caret.left - padding.left, caret.top - padding.top,
                           caret.right + padding.right, caret.bottom + padding.bottom);
        // One policy per frame, for the same reason: below the view now, above it after.
        Scrollable::ensureVisible(context(), 0, ScrollPositionAlignmentPolicy::keepVisibleAtEnd, {},
                                  {}, padded);
        postFrame([this, padded] {
            Scrollable::ensureVisible(
                context(), 0, ScrollPositionAlignmentPolicy::keepVisibleAtStart, {}, {}, padded);
        });
    }

    // The caret

    void restartBlink()
    {
        // Changes of text and selection pass through here by way of controllerChanged(), which
        // brings the caret back at full opacity. It therefore stays solid while the user types
        // faster than it blinks.
        m_blinkTimer.cancel();
        m_caretOpacity = hasFocus() ? 1.0 : 0.0;
        if (!hasFocus())
            return;
        m_blinkStartMicros = monotonicMicros();
        const bool animates = view().props().cursorOpacityAnimates;
        // An animated caret needs a tick for each fade step; a plain one ticks once a half period
        // and flips.
        m_blinkTimer = quorl::Timer::periodic(animates ? kBlinkAnimationStep : kBlinkHalfPeriod,
                                              [this] { blinkTick(); });
    }

    void blinkTick()
    {
        if (!mounted())
            return;
        double next = 0;
        if (view().props().cursorOpacityAnimates) {
            // One period: shown, fading out, hidden, fading in.
            const double half = double(kBlinkHalfPeriod.inMilliseconds());
            // With half at 500 and a fade of 150, the caret is full until 350; at 425 it has (500
            // - 425) / 150 = 0.5; it is hidden from 500 to 850; and at 925 it has 1 - (1000 - 925)
            // / 150 = 0.5 again. The phase comes from the clock, so a late tick does not shift the
            // cycle.
            const double t =
                std::fmod(double(monotonicMicros() - m_blinkStartMicros) / 1000.0, 2 * half);
            if (t < half - kCaretFadeMillis)
                next = 1;
            else if (t < half)
                next = (half - t) / kCaretFadeMillis;
            else if (t < 2 * half - kCaretFadeMillis)
                next = 0;
            else
                next = 1 - (2 * half - t) / kCaretFadeMillis;
        } else {
            next = m_caretOpacity > 0 ? 0 : 1;
        }
        // Through the solid and the hidden stretch the opacity stays the same, and the rebuild is
        // spared.
        if (next == m_caretOpacity)
            return;
        setState([&] { m_caretOpacity = next; });
    }

    // Editing

    // Text as the field stores it: valid UTF-16, and no line breaks in a one-line field.
    QString sanitized(const QString& text) const
    {
        QString clean = withoutLoneSurrogates(text);
        if (!isMultiline()) {
            // The pair goes first: "a\r\nb" becomes "a b", while replacing its two characters
            // singly would leave two spaces.
            clean.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            clean.replace(u'\n', u' ');
            clean.replace(u'\r', u' ');
        }
        return clean;
    }

    // `inserted` cut to what maxLength leaves room for.
    QString limited(const TextEditingValue& value, const QString& inserted, bool composing) const
    {
        const std::optional<int> limit = maxLength();
        const auto enforcement = view().props().maxLengthEnforcement;
        if (!limit || enforcement == MaxLengthEnforcement::none)
            return inserted;
        if (composing && enforcement == MaxLengthEnforcement::truncateAfterCompositionEnds)
            return inserted;
        return fitToLength(value, inserted, *limit);
    }

    void insertText(const QString& text, TextUndoHistory::EditKind kind)
    {
        TextEditingValue value = controller().value();
        const QString fitting = limited(value, sanitized(text), false);
        // Text cut to nothing by the limit still replaces a selection. Without one there is
        // nothing to do, and neither the history nor onChanged is touched.
        if (fitting.isEmpty() && selectedText(value).isEmpty())
            return;
        applyUserEdit(replaceSelection(value, fitting), kind);
    }

    // The one path of the user's edits: the controller takes the value, the history records it
    // and onChanged hears of a changed text.
    void applyUserEdit(const TextEditingValue& next, TextUndoHistory::EditKind kind)
    {
        // Read before the write, because it tells a change of the text from a mere change of
        // selection or composition, which is neither recorded nor reported.
        const QString before = controller().text();
        const TextEditingValue normalized = TextEditingController::normalized(next);
        if (normalized.text != before)
            m_history.record(normalized, kind, monotonicMicros());
        // The flag spans the notification that setValue() sends to controllerChanged(), which
        // would otherwise record this edit a second time.
        m_applyingEdit = true;
        controller().setValue(normalized);
        m_applyingEdit = false;
        if (normalized.text != before && mounted() && view().props().onChanged) {
            // Copied, because the handler may give the field new props and so destroy the function
            // that is running.
            const auto onChanged = view().props().onChanged;
            guarded(QStringLiteral("a text field's onChanged"),
                    [&] { onChanged(normalized.text); });
        }
    }

    void undo()
    {
        if (const auto value = m_history.undo())
            applyHistoryValue(*value);
    }
    void redo()
    {
        if (const auto value = m_history.redo())
            applyHistoryValue(*value);
    }
    void applyHistoryValue(const TextEditingValue& value)
    {
        // The history has already stepped to this value, so it is written under the flag and not
        // recorded. onChanged still hears of it, since for the owner the text has changed all the
        // same.
        const QString before = controller().text();
        m_applyingEdit = true;
        controller().setValue(value);
        m_applyingEdit = false;
        if (value.text != before && mounted() && view().props().onChanged) {
            const auto onChanged = view().props().onChanged;
            guarded(QStringLiteral("a text field's onChanged"), [&] { onChanged(value.text); });
        }
    }

    void select(const TextEditingValue& next)
    {
        // The offsets alone are taken over; text and composition stay as the controller has them
        // now, even if next was computed from an earlier value.
        TextEditingValue value = controller().value();
        value.selectionBase = next.selectionBase;
        value.selectionExtent = next.selectionExtent;
        controller().setValue(value);
    }

    // Clipboard

    bool canCopy() const
    {
        // Hidden text must not reach the clipboard. canCut() rests on this check too.
        return !view().props().obscureText && !selectedText(controller().value()).isEmpty();
    }
    bool canCut() const { return canCopy() && !view().props().readOnly; }
    bool canPaste() const { return !view().props().readOnly; }

    void copySelection()
    {
        if (!canCopy())
            return;
        if (Clipboard* clipboard = context().binding().clipboard())
            clipboard->setText(selectedText(controller().value()));
    }

    void cutSelection()
    {
        if (!canCut())
            return;
        // Copied first, since the edit removes the selection.
        copySelection();
        applyUserEdit(replaceSelection(controller().value(), {}), TextUndoHistory::EditKind::other);
    }

    void paste()
    {
        Clipboard* clipboard = context().binding().clipboard();
        if (!canPaste() || !clipboard)
            return;
        QString text = clipboard->text();
        if (text.isEmpty())
            return;
        // This cut comes before the sanitizing and the maxLength limit in insertText() and bounds
        // their work on a huge clipboard. A surrogate pair split here is dealt with by the
        // sanitizing that follows.
        if (text.size() > EditableText::kMaxPasteLength) {
            reportIssue(IssueKind::Input,
                        QStringLiteral("The pasted text was cut from %1 to %2 characters")
                            .arg(text.size())
                            .arg(EditableText::kMaxPasteLength));
            text.truncate(EditableText::kMaxPasteLength);
        }
        insertText(text, TextUndoHistory::EditKind::other);
    }

    // Keys

    KeyEventResult handleKey(const KeyEvent& event)
    {
        if (event.kind == KeyEventKind::up || !hasFocus())
            return KeyEventResult::ignored;
        const bool shift = (event.modifiers & kShiftModifier) != 0;
        const bool control = (event.modifiers & kControlModifier) != 0;
        const bool alt = (event.modifiers & (kAltModifier | kMetaModifier)) != 0;
        // Alt and Meta combinations are left to menus and the system.
        if (alt)
            return KeyEventResult::ignored;
        const TextEditingValue value = controller().value();
        // Control widens the step from one grapheme to one word, for the arrows as well as for
        // Backspace and Delete.
        const auto unit = control ? TextMoveUnit::word : TextMoveUnit::grapheme;
        const std::uint64_t key = event.logical;
        if (key == LogicalKeyboardKey::arrowLeft || key == LogicalKeyboardKey::arrowRight) {
            const auto direction = key == LogicalKeyboardKey::arrowLeft
                                       ? TextMoveDirection::backward
                                       : TextMoveDirection::forward;
            // Reported as handled also at the edge of the text, so that the key does not fall
            // through to something around the field, such as focus movement.
            select(moveCaret(value, direction, unit, shift));
            return KeyEventResult::handled;
        }
        if (key == LogicalKeyboardKey::home || key == LogicalKeyboardKey::end) {
            const auto direction = key == LogicalKeyboardKey::home ? TextMoveDirection::backward
                                                                   : TextMoveDirection::forward;
            if (control) {
                const int to =
                    direction == TextMoveDirection::backward ? 0 : int(value.text.size());
                TextEditingValue next = value;
                // With "hello" selected from 2 to 4, Control+Shift+End keeps the base at 2 and
                // moves the extent to 5; without Shift both become 5.
                next.selectionExtent = to;
                if (!shift || !value.hasSelection())
                    next.selectionBase = to;
                select(next);
            } else {
                select(moveToLineEdge(value, direction, shift));
            }
            return KeyEventResult::handled;
        }
        // A one-line field lets Up and Down pass, so that a list or a stepper around it can use
        // them.
        if ((key == LogicalKeyboardKey::arrowUp || key == LogicalKeyboardKey::arrowDown) &&
            isMultiline()) {
            moveVertically(key == LogicalKeyboardKey::arrowUp ? -1 : 1, shift);
            return KeyEventResult::handled;
        }
        if (key == LogicalKeyboardKey::backspace || key == LogicalKeyboardKey::del) {
            // Taken without an edit, so that Backspace in a read-only field does not act on
            // something around it.
            if (view().props().readOnly)
                return KeyEventResult::handled;
            // Shift+Delete is cut, a shortcut of its own.
            if (key == LogicalKeyboardKey::del && shift)
                return KeyEventResult::ignored;
            const auto direction = key == LogicalKeyboardKey::backspace
                                       ? TextMoveDirection::backward
                                       : TextMoveDirection::forward;
            applyUserEdit(deleteText(value, direction, unit), TextUndoHistory::EditKind::other);
            return KeyEventResult::handled;
        }
        // Control+Y and Control+Shift+Z both redo; Control+Z without Shift undoes.
        if (control && (isLetterKey(event, u'z') || isLetterKey(event, u'y'))) {
            if (isLetterKey(event, u'y') || shift)
                redo();
            else
                undo();
            return KeyEventResult::handled;
        }
        // Escape is taken just while the menu is open. Otherwise it is left to an ancestor, such
        // as a dialog that closes on it.
        if (key == LogicalKeyboardKey::escape && m_menu) {
            hideMenu();
            return KeyEventResult::handled;
        }
        return KeyEventResult::ignored;
    }

    // Enter is what the platform's text input would take: it waits until every ancestor of the
    // field has let it pass, so that a wrapper can submit on it.
    KeyEventResult handleEnterKey(const KeyEvent& event)
    {
        if (event.kind == KeyEventKind::up || !hasFocus())
            return KeyEventResult::ignored;
        if (event.logical != LogicalKeyboardKey::enter &&
            event.logical != LogicalKeyboardKey::numpadEnter)
            return KeyEventResult::ignored;
        // Shift is not in this mask, so Shift+Enter acts like Enter.
        if (event.modifiers & (kControlModifier | kAltModifier | kMetaModifier))
            return KeyEventResult::ignored;
        if (isMultiline()) {
            if (!view().props().readOnly)
                insertText(QStringLiteral("\n"), TextUndoHistory::EditKind::other);
        } else {
            // Without a textInputAction Enter means done: onEditingComplete and onSubmitted run
            // where given, and the focus is not moved from here.
            performAction(view().props().textInputAction.value_or(TextInputAction::done));
        }
        return KeyEventResult::handled;
    }

    // Up and Down: the caret goes to the line above or below, at the same horizontal place.
    void moveVertically(int lines, bool extend)
    {
        RenderEditable* box = editable();
        TextEditingValue value = controller().value();
        if (!box || !box->hasSize() || !value.hasSelection())
            return;
        const Rect caret = box->caretRect(value.selectionExtent);
        // The target is the middle of the neighbouring line. A caret from 20 to 40 has its centre
        // at 30, so Down aims at 50 and Up at 10. A caret without height falls back to the
        // preferred line height, or the target would stay on the same line.
        const double lineHeight = caret.height() > 0 ? caret.height() : box->preferredLineHeight();
        const Offset target{caret.left, caret.center().dy + lines * lineHeight};
        int to = 0;
        // Above the first line, with nothing scrolled off the top, Up goes to the start of the
        // text.
        if (target.dy < 0 && box->scrollOffset().dy <= 0)
            to = 0;
        else
            to = box->positionForPoint(target).offset;
        // Down on the last line finds no line below and comes back to the same offset; the caret
        // then goes to the end of the text.
        if (lines > 0 && target.dy > caret.bottom && to == value.selectionExtent)
            to = int(value.text.size());
        value.selectionExtent = to;
        if (!extend)
            value.selectionBase = to;
        select(value);
    }

    // Pointer

    int offsetAt(Offset local) const
    {
        RenderEditable* box = editable();
        return box ? box->positionForPoint(local).offset : 0;
    }

    void pointerDown(const PointerEvent& event)
    {
        if (!(event.buttons & kPrimaryButton))
            return;
        hideMenu();
        if (FocusNode* node = focusNode())
            node->requestFocus();
        m_lastDownDevice = event.deviceKind;
        const int offset = offsetAt(event.localPosition);
        const std::int64_t now = monotonicMicros();
        const bool again = now - m_lastClickMicros < kDoubleClickMicros &&
                           (event.localPosition - m_lastClickPosition).distance() < kClickSlop;
        // A double click uses up the stored time, so a third quick press starts a new count:
        // presses at 1.0, 1.2 and 1.4 seconds are a click, a double click and a click.
        m_lastClickMicros = again ? 0 : now;
        m_lastClickPosition = event.localPosition;
        m_dragging = selectionEnabled();
        // With selection disabled the caret goes to the end, wherever the press lands, and no drag
        // begins.
        if (!selectionEnabled()) {
            const int end = int(controller().text().size());
            controller().setSelection(end, end);
            return;
        }
        if (again) {
            // A double click selects the word (all of obscured text, which shows no words).
            const auto [start, end] = view().props().obscureText
                                          ? std::pair(0, int(controller().text().size()))
                                          : wordAround(controller().text(), offset);
            controller().setSelection(start, end);
            // A small move with the button still down would otherwise pull the end of the selected
            // word to the pointer.
            m_dragging = false;
            return;
        }
        const bool shift = (context().binding().keyboard().modifiers() & kShiftModifier) != 0;
        const TextEditingValue value = controller().value();
        // Shift+click keeps the base and moves the extent, so the selection grows or shrinks from
        // where it began.
        if (shift && value.hasSelection())
            controller().setSelection(value.selectionBase, offset);
        else
            controller().setSelection(offset, offset);
    }

    // A long press opens the menu; a finger's also selects the word under it, as a finger has
    // no double click.
    void longPressed(const LongPressStartDetails& details)
    {
        const bool finger = m_lastDownDevice == PointerDeviceKind::touch ||
                            m_lastDownDevice == PointerDeviceKind::stylus;
        if (finger && selectionEnabled() && !view().props().obscureText) {
            const auto [start, end] =
                wordAround(controller().text(), offsetAt(details.localPosition));
            controller().setSelection(start, end);
        }
        // The finger or button is still down, and its further movement must not change the
        // selection the menu is about to act on.
        m_dragging = false;
        showMenuAt(details.globalPosition);
    }

    void pointerMove(const PointerEvent& event)
    {
        // There is no handler for the release: m_dragging can stay set after it, and the button
        // check is what ends the drag.
        if (!m_dragging || !(event.buttons & kPrimaryButton))
            return;
        const TextEditingValue value = controller().value();
        controller().setSelection(value.hasSelection() ? value.selectionBase : 0,
                                  offsetAt(event.localPosition));
    }

    std::vector<TextSelectionMenuItem> menuItems()
    {
        const Localizations* localizations = context().find<Localizations>();
        const ToolkitStrings& strings =
            ToolkitStrings::forLocale(localizations ? localizations->locale() : Locale{});
        // Items are chosen once, when the menu opens, and one that cannot act is left out rather
        // than shown disabled. Cut, copy and paste check again when clicked, as selection or props
        // may have changed in the meantime.
        std::vector<TextSelectionMenuItem> items;
        if (canCut())
            items.push_back({strings.cutButtonLabel, [this] { cutSelection(); }});
        if (canCopy())
            items.push_back({strings.copyButtonLabel, [this] { copySelection(); }});
        Clipboard* clipboard = context().binding().clipboard();
        if (canPaste() && clipboard && !clipboard->text().isEmpty())
            items.push_back({strings.pasteButtonLabel, [this] { paste(); }});
        // Select all is offered unless the whole text is selected already: with 5 of 5 characters
        // selected it is left out, as it is for an empty field.
        const TextEditingValue value = controller().value();
        const int length = int(value.text.size());
        if (length > 0 && selectedText(value).size() != length)
            items.push_back({strings.selectAllButtonLabel,
                             [this] { controller().setValue(selectAll(controller().value())); }});
        return items;
    }

    void showMenuAt(Offset globalPosition)
    {
        // One menu at a time: overwriting m_menu would drop the handle of an open one without
        // removing it from the overlay.
        hideMenu();
        if (!selectionEnabled())
            return;
        // The keys that go with the menu, Escape among them, reach handleKey() just while the
        // field has the focus.
        if (FocusNode* node = focusNode())
            node->requestFocus();
        m_menu =
            showTextSelectionMenu(context(), globalPosition, menuItems(), [this] { hideMenu(); });
    }

    void hideMenu()
    {
        // Does nothing when no menu is open, so callers need not check.
        if (m_menu)
            m_menu->remove();
        m_menu.reset();
    }

    std::unique_ptr<TextEditingController> m_ownController;
    FocusNodePtr m_ownFocusNode;
    quorl::Subscription m_controllerSubscription;
    quorl::Subscription m_focusSubscription;
    // The value at the last notification, against which controllerChanged() tells what has
    // changed.
    TextEditingValue m_lastValue;
    TextUndoHistory m_history;
    // True while applyUserEdit() or applyHistoryValue() writes to the controller.
    bool m_applyingEdit = false;
    bool m_wasFocused = false;
    // True from gaining the focus to losing it; says whether the binding still has to be told that
    // input has ended.
    bool m_connected = false;
    // Limits the after-frame work to one pending run, however many changes a frame brings.
    bool m_afterFrameScheduled = false;
    quorl::Timer m_blinkTimer;
    std::int64_t m_blinkStartMicros = 0;
    double m_caretOpacity = 0;
    OverlayEntryPtr m_menu;
    // Kept from the press for longPressed(), which treats a finger and a mouse differently.
    PointerDeviceKind m_lastDownDevice = PointerDeviceKind::mouse;
    std::int64_t m_lastClickMicros = 0;
    Offset m_lastClickPosition{};
    bool m_dragging = false;
};

ViewPtr EditableTextState::build(BuildContext& context)
{
    const auto& props = view().props();
    const TextEditingValue value = controller().value();
    // Parts of the style that the props leave unset come from the enclosing DefaultTextStyle, on
    // which this build thereby depends.
    const TextStyle style = props.style.mergedOver(DefaultTextStyle::of(context).style);
    const bool focused = hasFocus();
    // Unless told otherwise, a read-only field shows no caret.
    const bool showCursor = props.showCursor.value_or(!props.readOnly);
    std::optional<int> maxLines = props.maxLines;
    std::optional<int> minLines = props.minLines;
    // Line limits are brought into order before layout: maxLines becomes at least 1, and minLines
    // 5 with maxLines 3 becomes 3.
    if (maxLines && *maxLines < 1)
        maxLines = 1;
    if (minLines && maxLines && *minLines > *maxLines)
        minLines = maxLines;
    const double cursorWidth =
        std::isfinite(props.cursorWidth) && props.cursorWidth >= 0 ? props.cursorWidth : 2.0;
    // NaN, infinite and negative sizes count as not given.
    auto finiteSize = [](const std::optional<double>& v) -> std::optional<double> {
        return v && std::isfinite(*v) && *v >= 0 ? v : std::nullopt;
    };

    RenderEditable::TextLayout layout{
        .text = value.text,
        .style = style,
        .textAlign = props.textAlign,
        .textDirection = props.textDirection.value_or(Directionality::of(context)),
        .textScaler = props.textScaler.value_or(MediaQuery::textScalerOf(context)),
        .strutStyle = props.strutStyle,
        .maxLines = maxLines,
        .minLines = minLines,
        .expands = props.expands,
        .obscureText = props.obscureText,
        .obscuringCharacter = props.obscuringCharacter,
        .cursorWidth = cursorWidth};
    // The caret shows for a collapsed selection in a focused field; a range shows its highlight
    // instead. A read-only field keeps the highlight without focus, so text selected for copying
    // stays visible.
    RenderEditable::Look look{.selectionBase = value.selectionBase,
                              .selectionExtent = value.selectionExtent,
                              .composingStart = value.composingStart,
                              .composingEnd = value.composingEnd,
                              .showCursor = focused && showCursor && value.hasSelection() &&
                                            value.selectionBase == value.selectionExtent &&
                                            m_caretOpacity > 0,
                              .caret = {.width = cursorWidth,
                                        .height = finiteSize(props.cursorHeight),
                                        .radius = finiteSize(props.cursorRadius),
                                        .color = props.cursorColor,
                                        .opacity = m_caretOpacity},
                              .showSelection = focused || props.readOnly,
                              .selection = {.color = props.selectionColor,
                                            .heightStyle = props.selectionHeightStyle,
                                            .widthStyle = props.selectionWidthStyle},
                              .textAlignVertical = props.textAlignVertical,
                              .clipBehavior = props.clipBehavior};

    // The layers from here outwards are the box, the pointer listener, gestures, the mouse cursor,
    // the field's focus node, the editing keys, the actions and the tap region.
    ViewPtr box = make<EditableBox>({.layout = std::move(layout), .look = look});
    // Primary clicks are handled as they go down (a desktop field places its caret at once and
    // counts double clicks itself); taps and right clicks go through the gesture arena.
    ViewPtr pointer = make<Listener>(
        {.callbacks = {.onPointerDown = [this](const PointerEvent& e) { pointerDown(e); },
                       .onPointerMove = [this](const PointerEvent& e) { pointerMove(e); }},
         .behavior = HitTestBehavior::opaque,
         .child = std::move(box)});
    ViewPtr gestures = make<GestureDetector>(
        {.child = std::move(pointer),
         .onTap =
             [this] {
                 if (view().props().onTap)
                     guarded(QStringLiteral("a text field's onTap"), view().props().onTap);
             },
         .onSecondaryTapUp = [this](const TapUpDetails& d) { showMenuAt(d.globalPosition); },
         .onLongPressStart = [this](const LongPressStartDetails& d) { longPressed(d); }});
    ViewPtr cursor = make<MouseRegion>(
        {.cursor = props.mouseCursor.value_or(MouseCursor::text), .child = std::move(gestures)});
    // This inner view carries the field's real focus node; the one around it cannot take the focus
    // and just hears the keys.
    ViewPtr field = make<Focus>({.child = std::move(cursor),
                                 .focusNode = focusNodePtr(),
                                 .autofocus = props.autofocus,
                                 .debugLabel = QStringLiteral("editable text")});
    // The field's editing keys listen around its node, so the node's own handler runs first.
    ViewPtr keys = make<Focus>(
        {.child = std::move(field),
         .onKeyEvent = [this](FocusNode&, const KeyEvent& event) { return handleKey(event); },
         .onKeyEventAfterAncestors = [this](FocusNode&,
                                            const KeyEvent& event) { return handleEnterKey(event); },
         .canRequestFocus = false,
         .skipTraversal = true,
         .debugLabel = QStringLiteral("editing keys")});
    // Copy, cut and paste use the same checks as the menu's items, so shortcuts and menu agree on
    // what is possible. Select all stays enabled even for an empty text.
    ViewPtr actions = make<Actions>(
        {.actions = {editingAction<CopySelectionTextIntent>([this] { copySelection(); },
                                                            [this] { return canCopy(); }),
                     editingAction<CutSelectionTextIntent>([this] { cutSelection(); },
                                                           [this] { return canCut(); }),
                     editingAction<PasteTextIntent>([this] { paste(); },
                                                    [this] { return canPaste(); }),
                     editingAction<SelectAllTextIntent>(
                         [this] { controller().setValue(selectAll(controller().value())); },
                         [] { return true; })},
         .child = std::move(keys)});
    return textFieldTapRegion(std::move(actions), props.onTapOutside);
}

} // namespace

std::unique_ptr<StateBase> EditableText::createState() const
{
    return std::make_unique<EditableTextState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::EditableText)
