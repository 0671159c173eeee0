/*
 * Builds the code editor's page around a shared CodeEditorModel and passes keys, typed text and
 * pointer events back to it. A notification from the model or its diagnostics hub raises a
 * generation counter and rebuilds the page; the counter travels in the props of the tab strip, the
 * rows and the caret layer, since the model's pointer stays the same while its contents change.
 * The state registers itself with the model to answer its questions through dialogs and withdraws
 * when disposed. The text accepts typing only while its own focus node holds the primary focus, so
 * keys and input-method edits go through syncFocus() before they reach the model.
 */
#include "code_editor/code_editor_widget.h"

#include "code_editor/code_editor_painter.h"
#include "code_editor/completion_popup.h"
#include "code_editor/diagnostics_hub.h"
#include "code_editor/editor_state_controller.h"
#include "code_editor/editor_tab_strip.h"
#include "code_editor/hover_tooltip.h"
#include "code_editor/popup_inside.h"
#include "code_editor/image_file_view.h"
#include "code_editor/subtitles_file_view.h"
#include "code_editor/value_editor_popups.h"
#include "design_tokens/editor_pressable.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/kit/quorl_kit.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/material/dialog.h"
#include "toolkit/services/text_input.h"
#include "toolkit/widgets/animated_switcher.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/editable_text_client.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

using tk::make;
using tk::ViewPtr;

tk::TextStyle chromeText(tk::Color color, double size = 12)
{
    return {.color = color,
            .fontFamily = QString::fromUtf16(kQuorlInterfaceFontFamily),
            .fontSize = size};
}

// Stays on a single line; texts that may wrap are built from tk::Text directly.
ViewPtr label(const QString& text, tk::Color color, double size = 12)
{
    return make<tk::Text>({.data = text, .style = chromeText(color, size), .softWrap = false});
}

ViewPtr gap(double width)
{
    return make<tk::SizedBox>({.width = width});
}

// A small text button of the bars.
ViewPtr barButton(const QString& text, tk::Color color, std::function<void()> onTap,
                  tk::Color background = tk::Color::transparent())
{
    return make<tk::GestureDetector>(
        {.child = make<tk::Container>({.padding = tk::EdgeInsets::symmetric(6, 3),
                                       .color = background,
                                       .child = label(text, color)}),
         .onTap = std::move(onTap)});
}

// Three roles meet here: the widget's state, the client that receives the input method's edits,
// and the model's source of answers to its questions. The model holds this object by plain pointer
// for the last role, so registration must end before the state goes away.
class CodeEditorWidgetState final : public tk::State<CodeEditorWidget>,
                                    public tk::EditableTextClient,
                                    public CodeEditorDialogs {
public:
    void initState() override
    {
        // The focus nodes must exist before attach(), which copies m_focus into the model's focus
        // callback; a later assignment would leave that copy null.
        m_focus = std::make_shared<tk::FocusNode>();
        m_queryFocus = std::make_shared<tk::FocusNode>();
        m_replaceFocus = std::make_shared<tk::FocusNode>();
        m_lineFocus = std::make_shared<tk::FocusNode>();
        attach(view().props().model);
    }

    void didUpdateView(const tk::View& old) override
    {
        // Models are compared by identity. A new one has no state controller yet, and
        // didChangeDependencies() need not run for a changed prop, so the controller is handed
        // over here as well.
        if (static_cast<const CodeEditorWidget&>(old).props().model != view().props().model) {
            attach(view().props().model);
            m_model->attachStateController(EditorStateProvider::of(context()));
        }
    }

    // The nearest editor state controller may be another one now.
    void didChangeDependencies() override
    {
        m_model->attachStateController(EditorStateProvider::of(context()));
    }

    void dispose() override
    {
        // The model is shared and may outlive this state, so its listeners, which capture this,
        // are cancelled first.
        m_listening.cancel();
        m_hubListening.cancel();
        if (m_model) {
            m_model->onRequestFocus = {};
            // Another editor may have registered itself with the same model since, and its
            // registration must stay.
            if (m_model->dialogs() == this)
                m_model->setDialogs(nullptr);
        }
    }

    // ---- The model's questions, as dialogs on the root navigator

    Task<bool> askReloadAfterExternalChange(QString fileName) override
    {
        const EditorLocalizations& texts = EditorLocalizations::of(context());
        // The focus starts on index 0, the keep button, whose false means that nothing is
        // reloaded.
        return answerAsBool(tk::routeResult(
            showQuestion(texts.text(u"externalChangeTitle"),
                         texts.text(u"externalChangeBody").replace(u"{name}"_qs, fileName),
                         {{texts.text(u"externalChangeKeep"), Value(false)},
                          {texts.text(u"externalChangeReload"), Value(true)}},
                         0)));
    }

    Task<QString> askAfterSaveFailure(QString tabLabel, QString error) override
    {
        const EditorLocalizations& texts = EditorLocalizations::of(context());
        // The model receives one of the plain words "discard", "cancel" and "save", independent of
        // the button's language. Index 1 puts the focus on cancel.
        return answerAsChoice(
            tk::routeResult(showQuestion(texts.text(u"saveFailedTitle"),
                                         texts.text(u"saveFailedBody")
                                             .replace(u"{name}"_qs, tabLabel)
                                             .replace(u"{error}"_qs, error),
                                         {{texts.text(u"saveFailedDiscard"), Value(u"discard"_qs)},
                                          {texts.text(u"saveFailedCancel"), Value(u"cancel"_qs)},
                                          {texts.text(u"saveFailedRetry"), Value(u"save"_qs)}},
                                         1)));
    }

    Task<bool> askKeepAfterFileLost(QString fileName, QString error) override
    {
        const EditorLocalizations& texts = EditorLocalizations::of(context());
        // An empty error stands for a deleted file; a filled one is the reason it could not be
        // read and is shown in the body.
        const bool deleted = error.isEmpty();
        const QString body = texts.text(deleted ? u"fileLostBody" : u"fileUnreadableBody")
                                 .replace(u"{name}"_qs, fileName)
                                 .replace(u"{error}"_qs, error);
        return answerKeep(tk::routeResult(
            showQuestion(texts.text(deleted ? u"fileLostTitle" : u"fileUnreadableTitle"), body,
                         {{texts.text(u"fileLostClose"), Value(false)},
                          {texts.text(u"fileLostKeep"), Value(true)}},
                         1)));
    }

    // A dismissed question keeps the text: nothing is dropped unasked.
    static Task<bool> answerKeep(Task<Value> asking)
    {
        const Value answer = co_await std::move(asking);
        // Only an explicit false closes the file. The null of a dismissed dialog is not a bool, so
        // it counts as true here and as false in answerAsBool().
        co_return !answer.isBool() || answer.toBool();
    }

    // A dismissed question answers no.
    static Task<bool> answerAsBool(Task<Value> asking)
    {
        const Value answer = co_await std::move(asking);
        co_return answer.isBool() && answer.toBool();
    }
    // A dismissed question answers "cancel".
    static Task<QString> answerAsChoice(Task<Value> asking)
    {
        const Value answer = co_await std::move(asking);
        co_return answer.isString() ? answer.toString() : QStringLiteral("cancel");
    }

    // ---- The input method

    tk::TextEditingValue currentEditingValue() const override { return {}; }
    // The input method is given no copy of the document: the value above is empty and whole-value
    // updates are dropped. Text arrives as edits in handleTextInput() instead.
    void updateEditingValue(const tk::TextEditingValue&) override {}
    void performAction(tk::TextInputAction action) override
    {
        // A newline asked for by the input method takes the same path as the Enter key, so
        // whatever the model does on Enter happens for both.
        if (action == tk::TextInputAction::newline && m_model)
            m_model->handleKey(EditorKey::of(EditorKeyCode::enter));
    }
    void handleTextInput(const tk::TextInputEdit& edit) override
    {
        if (!m_model)
            return;
        // The focus may have come back from a field inside the editor (a value's popup) without
        // the editor's focus changing: it types once it has the primary focus itself, as with keys.
        syncFocus();
        // The commit is finished text; the pre-edit is still being composed, and the model forgets
        // it when the focus is lost.
        m_model->handleTextInput(edit.commit, edit.preedit);
    }

    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const EditorLocalizations& texts = EditorLocalizations::of(context);
        CodeEditorModel& model = *m_model;
        // A bar that just opened takes the keyboard once it is on screen.
        if (model.searchOpen() && !m_searchShown)
            postFrame([this] {
                // The bar may have been closed again before the frame ended, and focusQuery()
                // reads the search model, so the state is checked once more.
                if (m_model->searchOpen())
                    focusQuery();
            });
        if (model.goToLineOpen() && !m_goToLineShown)
            postFrame([this] {
                if (m_model->goToLineOpen())
                    focusLine();
            });
        // Remembering what was shown makes the focus move once per opening. Without it each
        // rebuild with an open bar would take the keyboard and select the field's text again.
        m_searchShown = model.searchOpen();
        m_goToLineShown = model.goToLineOpen();
        std::vector<ViewPtr> column;
        column.push_back(tabStrip());
        // A null view means that the file has no choice of views, and the column then leaves no
        // space for the bar.
        if (ViewPtr bar = viewBar(colors, texts))
            column.push_back(std::move(bar));
        if (model.searchOpen())
            column.push_back(findBar(colors, texts));
        if (model.goToLineOpen())
            column.push_back(goToLineBar(colors, texts));
        // The main area takes the height that the bars and the status row leave.
        column.push_back(make<tk::Expanded>({.child = mainArea(colors, texts)}));
        if (view().props().showStatusRow)
            column.push_back(statusRow(colors, texts));
        auto page = make<tk::ColoredBox>(
            {.color = colors.backgroundPage,
             .child = make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                        .children = std::move(column)})});
        // The focus node wraps the whole page, bars included. Keys that a bar's field leaves
        // unhandled therefore climb to onKey(), which has to tell the editor's own focus from that
        // of a field inside it.
        return make<tk::Focus>(
            {.child = std::move(page),
             .focusNode = m_focus,
             .autofocus = true,
             .onFocusChange = [this](bool) { syncFocus(); },
             .onKeyEvent = [this](tk::FocusNode&,
                                  const tk::KeyEvent& event) { return onKey(event); },
             // The welcome page has no text to type into: Tab and the window's pane keys go to
             // its own controls.
             .skipTraversal = m_model->tabs().isEmpty()});
    }

private:
    void attach(std::shared_ptr<CodeEditorModel> model)
    {
        // The old subscription goes before the model is replaced, so the former model can no
        // longer trigger rebuilds here.
        m_listening.cancel();
        m_model = std::move(model);
        // The counter rises before the rebuild is requested, so the views built next carry the new
        // value.
        m_listening = m_model->addListener([this] {
            ++m_generation;
            setState();
        });
        // The callback holds the focus node itself and not this state, so the node stays alive as
        // long as the callback does.
        m_model->onRequestFocus = [focus = m_focus] { focus->requestFocus(); };
        m_model->setDialogs(this);
        // The status row counts the problems of every file; the rows underline what was
        // reported for theirs.
        m_hubListening.cancel();
        // A model may have no hub. The former hub's subscription is already cancelled by then, so
        // it does not linger in that case.
        if (DiagnosticsHub* hub = m_model->diagnosticsHub())
            m_hubListening = hub->addListener([this] {
                ++m_generation;
                setState();
            });
    }

    // A modal question on the elevated background; the answer of the button pressed, null when
    // dismissed. The keyboard answers it too: Tab walks the buttons, Enter or Space presses
    // one, and the focus starts on `firstFocused`, the choice that loses nothing, so an Enter
    // pressed without reading drops no edit.
    tk::RouteFuture showQuestion(const QString& title, const QString& body,
                                 std::vector<std::pair<QString, Value>> buttons,
                                 std::size_t firstFocused)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context()).colors();
        // The dialog's builder runs after this call has returned, so the colours, texts and
        // buttons are captured by value.
        return tk::showDialog(context(), [colors, title, body, buttons,
                                          firstFocused](tk::BuildContext&) {
            std::vector<ViewPtr> actions;
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                const QString text = buttons[i].first;
                const Value value = buttons[i].second;
                // An index outside the list would leave every button without the initial focus.
                const bool focusedFirst = i == firstFocused;
                // Each button gets a context of its own inside the dialog, from which its handler
                // looks up the navigator.
                actions.push_back(make<tk::Builder>(
                    {.builder = [text, value, colors, focusedFirst](tk::BuildContext& inner) {
                        return editorPressable(
                            {.child = make<tk::Container>(
                                 {.padding = tk::EdgeInsets::symmetric(6, 3),
                                  .child = label(text, colors.textPrimary)}),
                             .onTap =
                                 [&inner, value] {
                                     // The popped value becomes the result that the ask methods
                                     // wait for. Without a navigator above the button a press does
                                     // nothing.
                                     if (tk::NavigatorState* navigator =
                                             tk::Navigator::maybeOf(inner, true))
                                         navigator->pop(value);
                                 },
                             .autofocus = focusedFirst});
                    }}));
            }
            return make<tk::AlertDialog>(
                {.title = label(title, colors.textPrimary, 14),
                 .content =
                     make<tk::Text>({.data = body, .style = chromeText(colors.textSecondary, 12)}),
                 .actions = std::move(actions),
                 .surface = {.backgroundColor = colors.backgroundElevated}});
        });
    }

    // The text asks for the keyboard back from a popup inside the editor; its caret shows once
    // the focus has moved (the editor's own focus does not change, so it is not told).
    void takeKeyboardBack()
    {
        m_focus->requestFocus();
        postFrame([this] { syncFocus(); });
    }

    void syncFocus()
    {
        // Primary focus means this node itself. It is false while a find field, the line field or
        // a value popup inside the page has the keyboard.
        const bool editorFocused = m_focus->hasPrimaryFocus();
        m_model->setFocused(editorFocused);
        // The text input state is reset only when no bar is open, because an open bar's field may
        // be the one using it.
        if (!editorFocused && !m_model->searchOpen() && !m_model->goToLineOpen())
            context().binding().updateTextInputState({});
    }

    tk::KeyEventResult onKey(const tk::KeyEvent& event)
    {
        EditorKey key;
        // A key with no editor equivalent is left to the surrounding widgets.
        if (!editorKeyFromEvent(event, key))
            return tk::KeyEventResult::ignored;
        // The bars' fields lie inside the editor's focus: the editor types only while it has the
        // primary focus itself.
        syncFocus();
        // Keys of the bars' fields reach here only when the fields leave them.
        if (!m_focus->hasPrimaryFocus()) {
            // While the go-to-line field has the keyboard, Escape is the one key taken from it;
            // the others are reported as ignored and never reach the document.
            if (m_model->goToLineOpen() && key.code == EditorKeyCode::escape) {
                m_model->closeGoToLine();
                return tk::KeyEventResult::handled;
            }
            if (m_model->goToLineOpen())
                return tk::KeyEventResult::ignored;
        }
        // An open find bar is the exception: keys that its field leaves go on to the model
        // although the text lacks the focus. With no bar open, such keys come from another field
        // and are not the editor's.
        if (!m_focus->hasPrimaryFocus() && !m_model->searchOpen())
            return tk::KeyEventResult::ignored;
        // Noted before the key is handled, because the key itself may open the bar. A fresh
        // opening gets its focus from build(); only a bar that was open already needs the request
        // below.
        const bool wasSearchOpen = m_model->searchOpen();
        const bool handled = m_model->handleKey(key);
        // Ctrl+F or Ctrl+H on an open bar takes the query field again, selected whole.
        if (wasSearchOpen && m_model->searchOpen() && key.control &&
            (key.isLetter(u'f') || key.isLetter(u'h')))
            postFrame([this] { focusQuery(); });
        return handled ? tk::KeyEventResult::handled : tk::KeyEventResult::ignored;
    }

    void focusQuery()
    {
        // The field is filled from the model's query, so text set elsewhere shows too, and
        // selecting it whole lets the next typed character replace it. The search model must exist
        // here.
        m_queryText.setText(m_model->search()->query());
        m_queryText.setSelection(0, int(m_queryText.text().size()));
        m_queryFocus->requestFocus();
    }

    void focusLine()
    {
        const QString current = QString::number(m_model->document().cursor().line + 1);
        m_lineText.setText(current);
        m_lineText.setSelection(0, int(current.size()));
        m_lineFocus->requestFocus();
    }

    // ---- Tab strip

    ViewPtr tabStrip()
    {
        // The strip receives the address of the tab list, which does not change when tabs do, so
        // the generation is what tells it to look again. Closing is only a request: its result is
        // dropped, and the strip shows whatever tabs remain at the next build.
        return make<EditorTabsWidget>(
            {.tabs = &m_model->tabs(),
             .generation = m_generation,
             .onSelect = [this](int index) { m_model->tabs().setActive(index); },
             .onClose = [this](int index) { (void)m_model->requestCloseTab(index); },
             .onCopyPath = [this](const QString& path) { m_model->copyText(path); },
             .onReveal = [this](const QString& path) { m_model->revealInFileManager(path); }});
    }

    // ---- Find bar

    ViewPtr field(tk::TextEditingController& controller, const tk::FocusNodePtr& focus,
                  const QuorlColors& colors, const QString& hint, bool error, double width,
                  std::function<void(const QString&)> onChanged,
                  std::function<void(const QString&)> onSubmitted)
    {
        // The controller is passed by address. The ones used here are members of the state, so
        // they outlive the views that rebuilds replace.
        auto editable = make<tk::EditableText>({.controller = &controller,
                                                .focusNode = focus,
                                                .style = chromeText(colors.textPrimary, 12),
                                                .cursorColor = colors.primary,
                                                .selectionColor = colors.backgroundActive,
                                                .onChanged = std::move(onChanged),
                                                .onSubmitted = std::move(onSubmitted)});
        std::vector<ViewPtr> stack;
        // The hint lies under the editable text, so the caret is drawn over it. Emptiness is
        // tested while building, which means the hint changes only when the bar is rebuilt.
        if (controller.text().isEmpty())
            stack.push_back(label(hint, colors.textFaint));
        stack.push_back(editable);
        return make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(6, 5),
             .decoration = tk::BoxDecoration::make(
                 {.color = colors.backgroundElevated,
                  .border =
                      tk::Border::all({.color = error ? colors.error : colors.border, .width = 1}),
                  .borderRadius = tk::BorderRadius::circular(4)}),
             .width = width,
             .height = 26,
             .child = make<tk::Stack>({.children = std::move(stack)})});
    }

    ViewPtr findBar(const QuorlColors& colors, const EditorLocalizations& texts)
    {
        // Dereferenced unchecked, so this may be called only while the search is open, as build()
        // does.
        FindBarModel& bar = *m_model->search();
        // A query set from outside the field (a pre-fill) shows in it, selected whole.
        if (m_queryText.text() != bar.query()) {
            // Typing passes through editQuery(), so the two texts normally agree and this is
            // skipped. Setting the text on every build would select it again after each character,
            // and the next one would overwrite it.
            m_queryText.setText(bar.query());
            m_queryText.setSelection(0, int(bar.query().size()));
        }
        const bool withoutResults = bar.isWithoutResults();
        // This only picks colours: without matches the arrows and the replace button look faded
        // but keep their handlers, so the model has to cope with a press.
        const bool hasMatches = !bar.matches().empty();
        // The lambda captures by reference and is used only while the row is being built; the
        // handlers passed to it capture this instead. A switched-on toggle gets stronger text and
        // a filled background.
        const auto toggle = [&](const QString& text, bool on, std::function<void()> flip) {
            return barButton(text, on ? colors.textPrimary : colors.textMuted, std::move(flip),
                             on ? colors.backgroundActive : tk::Color::transparent());
        };
        // The fields give way in a narrow editor, so that the buttons, the close button last,
        // stay on screen.
        std::vector<ViewPtr> first{
            make<tk::Flexible>({.child = field(
                                    m_queryText, m_queryFocus, colors, texts.text(u"searchHint"),
                                    withoutResults, 260,
                                    [this](const QString& text) {
                                        // The search model is asked for again on each call,
                                        // because the field's callbacks may run after the bar has
                                        // closed.
                                        if (m_model->search())
                                            m_model->search()->editQuery(text);
                                    },
                                    [this](const QString&) {
                                        // Enter steps to the next match, and the focus request
                                        // that follows keeps the field active so that Enter can be
                                        // pressed again.
                                        if (m_model->search())
                                            m_model->search()->navigateNext();
                                        m_queryFocus->requestFocus();
                                    })}),
            gap(4),
            toggle(u"Aa"_qs, !bar.ignoreCase(), [this] { m_model->search()->toggleMatchCase(); }),
            toggle(u".*"_qs, bar.regex(), [this] { m_model->search()->toggleRegex(); }),
            gap(6),
            label(bar.counterText(texts), withoutResults ? colors.error : colors.textMuted),
            gap(6),
            barButton(u"↑"_qs, hasMatches ? colors.textSecondary : colors.border,
                      [this] { m_model->search()->navigatePrev(); }),
            barButton(u"↓"_qs, hasMatches ? colors.textSecondary : colors.border,
                      [this] { m_model->search()->navigateNext(); }),
            barButton(bar.showReplace() ? u"▴"_qs : u"▾"_qs, colors.textSecondary,
                      [this] {
                          m_model->search()->toggleShowReplace();
                          // Rebuilds at once, so the row appears or goes even if the search model
                          // tells no listener about it.
                          setState();
                      }),
            barButton(u"×"_qs, colors.textSecondary, [this] { m_model->closeSearch(); }),
        };
        // The find row always comes first; the replace row joins it below when shown.
        std::vector<ViewPtr> rows{make<tk::Row>({.children = std::move(first)})};
        if (bar.showReplace()) {
            rows.push_back(gap(4));
            rows.push_back(make<tk::Row>(
                {.children = {
                     make<tk::Flexible>({.child = field(
                                             m_replaceText, m_replaceFocus, colors,
                                             texts.text(u"replaceHint"), false, 260,
                                             [this](const QString& text) {
                                                 // The replacement is handed over as it is typed, so
                                                 // the buttons and Enter need not read the field.
                                                 if (m_model->search())
                                                     m_model->search()->setReplacement(text);
                                             },
                                             [this](const QString&) {
                                                 // Enter replaces one match and then takes the focus
                                                 // back, so a run of replacements needs nothing but
                                                 // Enter.
                                                 if (m_model->search())
                                                     m_model->search()->replaceCurrent();
                                                 m_replaceFocus->requestFocus();
                                             })}),
                     gap(4),
                     barButton(texts.text(u"searchReplaceOne"),
                               hasMatches ? colors.textSecondary : colors.border,
                               [this] { m_model->search()->replaceCurrent(); }),
                     barButton(texts.text(u"searchReplaceAll"),
                               bar.query().isEmpty() ? colors.border : colors.textSecondary,
                               [this] { m_model->search()->replaceAll(); }),
                 }}));
        }
        // The column takes only the height of its rows, so opening the replace row pushes the main
        // area down by that much.
        return make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(8, 4),
             .color = colors.backgroundSurface,
             .child = make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                        .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                        .children = std::move(rows)})});
    }

    // ---- Go-to-line bar

    ViewPtr goToLineBar(const QuorlColors& colors, const EditorLocalizations& texts)
    {
        // The count is read at each build, so the total beside the field follows edits to the
        // document.
        const int lines = m_model->document().lineCount();
        return make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(8, 4),
             .color = colors.backgroundSurface,
             .height = 34,
             .child = make<tk::Row>(
                 {.children = {
                      label(texts.text(u"goToLineLabel"), colors.textSecondary),
                      gap(6),
                      field(
                          m_lineText, m_lineFocus, colors, QString(), false, 80,
                          [this](const QString& text) {
                              // Digits only: a line-and-column form cannot be typed.
                              QString digits;
                              // QChar::isDigit accepts decimal digits of any script, not only 0 to
                              // 9.
                              for (QChar c : text)
                                  if (c.isDigit())
                                      digits += c;
                              // Typing "12:" puts "12" back with the caret at its end. A text of
                              // digits alone is not set again, which leaves the caret where it is
                              // when a digit is inserted in the middle.
                              if (digits != text) {
                                  m_lineText.setText(digits);
                                  m_lineText.setSelection(int(digits.size()), int(digits.size()));
                              }
                          },
                          [this](const QString& text) { m_model->submitGoToLine(text); }),
                      gap(6),
                      label(
                          texts.text(u"goToLineOf").replace(u"{count}"_qs, QString::number(lines)),
                          colors.textMuted),
                      gap(6),
                      barButton(u"×"_qs, colors.textSecondary,
                                [this] { m_model->closeGoToLine(); }),
                  }})});
    }

    // ---- Text area, welcome page

    // The bar that switches a file between its views, when it offers two or more.
    ViewPtr viewBar(const QuorlColors& colors, const EditorLocalizations& texts)
    {
        const EditorTab* active = m_model->tabs().activeTab();
        if (!active)
            return nullptr;
        // The path is copied because the handler below runs later, when another tab may be active
        // and this one closed; the choice still goes to the file it was made for.
        const QString path = active->path;
        const FileViews views = m_model->viewsFor(path);
        if (views.offered.size() < 2)
            return nullptr;
        std::vector<std::pair<QString, Value>> options;
        for (const FileView view : views.offered) {
            // Every view other than source and subtitles shares the preview label, whether it
            // shows an image, plays media or does something else.
            const QString text = view == FileView::source      ? texts.text(u"viewSource")
                                 : view == FileView::subtitles ? texts.text(u"viewSubtitles")
                                                               : texts.text(u"viewPreview");
            // The control deals in plain values, so each view travels as its name and is turned
            // back by fileViewFromName() when chosen.
            options.emplace_back(text, Value(fileViewName(view)));
        }
        auto control = make<QuorlSegmentedControl>(
            {.options = std::move(options),
             .value = Value(fileViewName(m_model->viewFor(path))),
             .onChanged =
                 [this, path](const Value& name) {
                     // A name that matches no view changes nothing.
                     if (const std::optional<FileView> view = fileViewFromName(name.toString()))
                         m_model->setView(path, *view);
                 },
             .height = 26,
             .segmentWidth = 110});
        return make<tk::Container>({.alignment = tk::AlignmentGeometry(tk::Alignment::centerLeft()),
                                    .padding = tk::EdgeInsets::symmetric(8, 4),
                                    .color = colors.backgroundSurface,
                                    .child = std::move(control)});
    }

    // The centred two-line note of a file that the editor shows no text of.
    ViewPtr fileNote(const QuorlColors& colors, const QString& note, const QString& path)
    {
        return make<tk::ColoredBox>(
            {.color = colors.backgroundPage,
             .child = make<tk::Center>(
                 {.child = make<tk::Column>(
                      {.mainAxisSize = tk::MainAxisSize::min,
                       .children = {label(note, colors.textMuted, 12),
                                    make<tk::SizedBox>({.height = 4}),
                                    label(fileNameOfPath(path), colors.textMuted, 11)}})})});
    }

    ViewPtr mainArea(const QuorlColors& colors, const EditorLocalizations& texts)
    {
        // Three cases are told apart in order: an active file that is not shown as text, no tabs
        // at all, and the text itself. The first one returns for every view except source, which
        // falls through to the text area.
        if (const EditorTab* active = m_model->tabs().activeTab();
            active && !m_model->showsText()) {
            const FileView view = m_model->viewFor(active->path);
            // Each file gets a fresh view: the key names its kind and its path.
            if (view == FileView::image)
                return make<ImageFileView>({.key = tk::valueKey(Value(u"image:"_qs + active->path)),
                                            .path = active->path,
                                            .fileSystem = m_model->fileSystem()});
            if (view == FileView::subtitles) {
                // The local variable view hides the member function of that name, hence the
                // explicit this.
                const CodeEditorWidget::Props& props = this->view().props();
                const QString path = active->path;
                // The widget's callbacks take a path and a line, while the subtitles view reports
                // a line alone, so the path is added here. A callback that was not set becomes an
                // empty function rather than a wrapper around nothing, so the view can tell that
                // the action is not offered.
                const auto bound = [path](const auto& action) {
                    return action ? std::function<void(const SubtitleLine&)>(
                                        [action, path](const SubtitleLine& line) {
                                            // The action and the path are copies held by the
                                            // wrapper, which may be called long after this build.
                                            action(path, line);
                                        })
                                  : std::function<void(const SubtitleLine&)>();
                };
                return make<SubtitlesFileView>(
                    {.key = tk::valueKey(Value(u"subtitles:"_qs + path)),
                     .path = path,
                     .fileSystem = m_model->fileSystem(),
                     .projectRoot = m_model->documentContext().projectRoot,
                     .watchHub = m_model->documentContext().watchHub,
                     .onSeek = props.onSeek,
                     .onRedubLine = bound(props.onRedubLine),
                     .onListenLine = bound(props.onListenLine)});
            }
            // Video and audio get a note in place of a player.
            if (view == FileView::video || view == FileView::audio)
                return fileNote(colors, texts.text(u"mediaNoPlayer"), active->path);
            // The note depends on why there is no text, which binaryNotice() works out from the
            // load error.
            if (view == FileView::binary)
                return fileNote(colors, binaryNotice(texts, active->path), active->path);
            // Catches the views that have no widget of their own above, such as a preview.
            if (view != FileView::source)
                return fileNote(colors, texts.text(u"viewPreview"), active->path);
        }
        if (m_model->tabs().isEmpty()) {
            // The notice wraps in a narrow editor.
            tk::ViewPtr nativePage = make<tk::Center>(
                {.child = make<tk::Padding>(
                     {.padding = tk::EdgeInsets::all(12),
                      .child = make<tk::Row>(
                          {.mainAxisSize = tk::MainAxisSize::min,
                           .children = {
                               label(u"⚠"_qs, colors.warning, 16), gap(8),
                               make<tk::Flexible>(
                                   {.child = make<tk::Text>(
                                        {.data = u"chrome/components/editor_empty.quorl — "_qs +
                                                 texts.pick(u"the layout did not load",
                                                            u"вёрстка не загрузилась"),
                                         .style = chromeText(colors.textMuted, 12)})})}})})});
            // The builder receives the finished notice and decides whether to use it; with no
            // builder set, the notice is the whole page.
            if (const auto& welcomePage = view().props().welcomePage)
                return welcomePage(std::move(nativePage));
            return nativePage;
        }
        const CodeEditorWidget::Props& props = view().props();
        // The size and family come from the widget's props at each build, so a changed font
        // setting reaches the rows through their style.
        tk::TextStyle style = editorTextStyle(props.fontSize, props.fontFamily);
        style.color = colors.textSecondary;
        // The rows keep the address of the colours, not a copy, so that object has to live as long
        // as the view does.
        auto rows = make<CodeRowsView>(
            {.model = m_model, .colors = &colors, .style = style, .generation = m_generation});
        // The caret is a view apart from the rows, although it gets the same model and generation:
        // its render object is a repaint boundary, and a blink need not paint the text again.
        auto caret = make<CaretLayerView>(
            {.model = m_model, .color = colors.primary, .generation = m_generation});
        // The popups lie above the text's pointer handling, not inside it: a press on a row of
        // the completion list or in a value editor is theirs alone, where the text's press would
        // first move the caret there and close the list.
        std::vector<ViewPtr> layers{make<tk::Listener>(
            {.callbacks = {
                 .onPointerDown =
                     [this](const tk::PointerEvent& event) {
                         // Presses without the primary button neither move the caret nor take the
                         // focus.
                         if (!(event.buttons & tk::kPrimaryButton))
                             return;
                         // The focus is asked for before the model handles the press, so the press
                         // counts as one in an editor that is about to type. A value editor opened
                         // by the press can still ask for the keyboard afterwards.
                         m_focus->requestFocus();
                         // Positions are local to the text area, with x = 0 at the gutter's left
                         // edge, which is the origin that the model's column and fold tests
                         // assume.
                         m_model->pointerDown(event.localPosition.dx, event.localPosition.dy,
                                              event.modifiers & tk::kControlModifier,
                                              event.modifiers & tk::kShiftModifier,
                                              event.timeStamp);
                     },
                 .onPointerMove =
                     [this](const tk::PointerEvent& event) {
                         // Forwarded without a check of the buttons: the model reacts only while a
                         // press has started a drag or a column selection.
                         m_model->pointerMove(event.localPosition.dx, event.localPosition.dy);
                     },
                 .onPointerUp = [this](const tk::PointerEvent&) { m_model->pointerUp(); },
                 .onPointerSignal =
                     [this](const tk::PointerEvent& event) {
                         // Shift is passed on rather than resolved here, since the model turns a
                         // vertical wheel into sideways scrolling.
                         m_model->scrollBy(event.scrollDelta.dx, event.scrollDelta.dy,
                                           event.modifiers & tk::kShiftModifier);
                     },
                 .onPointerPanZoomStart = [this](const tk::PointerEvent&) { m_model->panStart(); },
                 .onPointerPanZoomUpdate =
                     [this](const tk::PointerEvent& event) {
                         // These are the movements since the last event, not the total since the
                         // start; the model does the summing until it has chosen an axis.
                         m_model->panUpdate(event.delta.dx, event.delta.dy);
                     },
                 .onPointerPanZoomEnd = [this](const tk::PointerEvent&) { m_model->panEnd(); }},
             .behavior = tk::HitTestBehavior::opaque,
             .child = make<tk::MouseRegion>(
                 {.onHover =
                      [this](const tk::PointerEvent& event) {
                          // Hovering is tracked by the region inside the listener, and leaving
                          // that region dismisses the hover card.
                          m_model->pointerHover(event.localPosition.dx, event.localPosition.dy);
                      },
                  .onExit = [this](const tk::PointerEvent&) { m_model->dismissHover(); },
                  .cursor = tk::MouseCursor::text,
                  .child = make<tk::Stack>(
                      {.fit = tk::StackFit::expand, .children = textLayers(rows, caret)})})})};
        // Later children of a stack lie on top, so the popups have to follow the text's listener.
        for (ViewPtr& popup : popupLayers())
            layers.push_back(std::move(popup));
        return make<tk::Stack>({.fit = tk::StackFit::expand, .children = std::move(layers)});
    }

    // ---- Layers above the rows: value indicators and the caret

    std::vector<ViewPtr> textLayers(ViewPtr rows, ViewPtr caret)
    {
        CodeEditorModel& model = *m_model;
        // The order is the painting order: the rows at the bottom, the indicators over them and
        // the caret last, so that no indicator covers it.
        std::vector<ViewPtr> layers{std::move(rows)};
        const InlineAffordanceRegistry& editors = InlineAffordanceRegistry::standard();
        const double lineHeight = model.lineHeight();
        // Only rows in view are asked for their values, which keeps the number of indicator views
        // bound to the view's height and not to the file's length.
        for (const EditorRow& row : model.rowsInView()) {
            for (const ValueAffordance& value : model.affordancesForLine(row.line)) {
                const InlineAffordance* editor = editors.find(value.kind);
                // An indicator stands before its value, and a value in column 0 has no text
                // position ahead of it.
                if (!editor || !editor->hasIndicator() || value.range.start.column == 0)
                    continue;
                // Column positions count from the start of the text, so the gutter is added and
                // the sideways scroll subtracted. With the text at 60, no scroll and a column at
                // 96, x0 is 156; the indicator spans 143 to 154 and ends 2 pixels before the
                // value.
                const double x0 = model.textLeft() - model.horizontalOffset() +
                                  model.xFromCol(row.line, value.range.start.column);
                // In a row of 20 pixels the indicator sits (20 - 11) / 2 + 2 = 6.5 below the row's
                // top. It ignores the pointer, so a press on it goes to the text beneath, where
                // the model can open the value's editor.
                layers.push_back(make<tk::Positioned>(
                    {.left = x0 - 13,
                     .top = row.y - model.scrollOffset() + (lineHeight - 11) / 2 + 2,
                     .width = 11,
                     .height = 11,
                     .child = make<tk::IgnorePointer>(
                         {.child = editor->buildIndicator(value.value, 11)})}));
            }
        }
        layers.push_back(std::move(caret));
        return layers;
    }

    // ---- The popups: the hover card, the completion list and an open value editor

    std::vector<ViewPtr> popupLayers()
    {
        CodeEditorModel& model = *m_model;
        const InlineAffordanceRegistry& editors = InlineAffordanceRegistry::standard();
        std::vector<ViewPtr> layers;
        // An origin implies that there is hover information, which is dereferenced without a
        // check. The card ignores the pointer, so it does not get in the way of presses on the
        // text under it.
        if (const std::optional<EditorPopupOrigin> at = model.hoverOrigin())
            layers.push_back(popupInside(
                {at->left, at->top},
                make<tk::IgnorePointer>({.child = make<HoverTooltip>(
                                             {.key = tk::valueKey(Value(u"editor:hover"_qs)),
                                              .info = *model.hover().info()})})));
        if (const std::optional<EditorPopupOrigin> at = model.completionPopupOrigin()) {
            // Rebuilds come often, for instance when only the selected row moves, and the items
            // are copied again only for a new list. The null check covers the first list, whose
            // generation could equal the member's initial 0.
            if (!m_completionItems || m_completionList != model.autocomplete().listGeneration()) {
                m_completionList = model.autocomplete().listGeneration();
                m_completionItems = std::make_shared<const std::vector<CompletionItem>>(
                    model.autocomplete().items());
            }
            // The list, like the hover card and the value editors, ends inside the editor.
            layers.push_back(popupInside(
                {at->left, at->top},
                make<tk::TapRegion>(
                    {.onTapOutside =
                         [this](const tk::PointerEvent&) { m_model->dismissCompletion(); },
                     .child = make<AutocompleteOverlay>(
                         {.key = tk::valueKey(Value(u"editor:completion"_qs)),
                          .items = m_completionItems,
                          .selectedIndex = model.autocomplete().selectedIndex(),
                          .onSelect = [this](const CompletionItem& item) {
                              m_model->acceptCompletion(item);
                          }})})));
        }
        if (const std::optional<EditorPopupOrigin> at = model.affordanceEditorOrigin()) {
            // An origin for the editor implies an open value. The reference is used only during
            // this build, because applying or dismissing may end the value it points to.
            const ValueAffordance& open = *model.openAffordance();
            // A kind without a registered editor opens no popup, even though the model holds the
            // value as open.
            if (const InlineAffordance* editor = editors.find(open.kind)) {
                // A popup that took the keyboard gives it back to the text when it closes.
                ViewPtr popup = editor->buildEditor(
                    open.value, open.options.value_or(QStringList()),
                    {.onApply =
                         [this](const QString& text) {
                             // The value is applied before the keyboard moves, so the text is
                             // already changed when the editor's focus is synchronised.
                             m_model->applyAffordance(text);
                             takeKeyboardBack();
                         },
                     .onCancel =
                         [this] {
                             m_model->dismissAffordanceEditor();
                             takeKeyboardBack();
                         },
                     .onPreview =
                         [this](const QString& text) { m_model->previewAffordance(text); }});
                // The key is built from the offset where the value starts. While a preview
                // rewrites the value that offset stays, so the popup keeps its state; opening a
                // value elsewhere gives another key and a fresh popup.
                layers.push_back(popupInside(
                    {at->left, at->top},
                    make<tk::TapRegion>(
                        {.onTapOutside =
                             [this](const tk::PointerEvent&) {
                                 // Unlike applying and cancelling, this does not call the keyboard
                                 // back, since the press outside may be meant for another field.
                                 m_model->dismissAffordanceEditor();
                             },
                         .child = make<tk::KeyedSubtree>(
                             {.key = tk::valueKey(Value(u"editor:value:"_qs +
                                                        QString::number(open.range.start.offset))),
                              .child = std::move(popup)})})));
            }
        }
        return layers;
    }

    // Why a file shows no text: too large, unreadable, or no text at all.
    QString binaryNotice(const EditorLocalizations& texts, const QString& path) const
    {
        // The cases are tested from the most specific one down: too large, then unreadable for
        // another reason. A file without a load error, or with an encoding error, gets the general
        // notice for files that are not text.
        const Error* error = m_model->loadErrorFor(path);
        // The limit shown is in units of 1024 * 1024 bytes, rounded down by the shift: 5242880
        // gives 5.
        if (error && error->kind == u"fs.too_large")
            return texts.text(u"fileTooLargeNotice")
                .replace(u"{size}"_qs,
                         QString::number(m_model->documentContext().maxFileBytes >> 20));
        if (error && error->kind != u"fs.encoding")
            return texts.text(u"fileUnreadableNotice").replace(u"{error}"_qs, error->message);
        return texts.text(u"binaryFileNotice");
    }

    // ---- Status row

    ViewPtr statusRow(const QuorlColors& colors, const EditorLocalizations& texts)
    {
        // The document is read at each build, and the model's listener is what keeps the row up to
        // date.
        const EditorDocument& doc = m_model->document();
        const tk::Color white(0xFFFFFFFF);
        std::vector<ViewPtr> row;
        // A document without a path gets no name here, and the position then starts the row.
        if (doc.path()) {
            row.push_back(
                label((doc.isDirty() ? u"● "_qs : QString()) + fileNameOfPath(*doc.path()), white));
            row.push_back(gap(16));
        }
        // With several cursors a single position would mislead, so their number takes its place.
        if (doc.cursorCount() > 1) {
            row.push_back(label(texts.statusCursors(doc.cursorCount()), white));
        } else {
            row.push_back(label(texts.text(u"statusLine") + QString::number(doc.cursor().line + 1) +
                                    texts.text(u"statusColumn") +
                                    QString::number(doc.cursor().column + 1),
                                white));
        }
        // The empty expanding item pushes the problem counts and the closing label to the right
        // edge.
        row.push_back(make<tk::Expanded>({.child = gap(0)}));
        if (const DiagnosticsHub* hub = m_model->diagnosticsHub()) {
            std::vector<ViewPtr> problems;
            // The count is read once and tested in the same statement; a count of 0 leaves out its
            // sign as well.
            if (const int errors = hub->errorCount(); errors > 0) {
                problems.push_back(label(u"⊗"_qs, white));
                problems.push_back(gap(3));
                problems.push_back(label(QString::number(errors), white));
                problems.push_back(gap(8));
            }
            if (const int warnings = hub->warningCount(); warnings > 0) {
                problems.push_back(label(u"⚠"_qs, white));
                problems.push_back(gap(3));
                problems.push_back(label(QString::number(warnings), white));
                problems.push_back(gap(8));
            }
            // With neither errors nor warnings no group is built, so no clickable spot remains.
            if (!problems.empty()) {
                ViewPtr group = make<tk::Row>(
                    {.mainAxisSize = tk::MainAxisSize::min, .children = std::move(problems)});
                // Without a handler the counts stay plain text with the usual cursor. With one,
                // the opaque hit test makes the gaps between signs and numbers clickable too.
                if (const auto& toggle = view().props().onToggleProblems)
                    group = make<tk::MouseRegion>({.cursor = tk::MouseCursor::click,
                                                   .child = make<tk::GestureDetector>(
                                                       {.child = std::move(group),
                                                        .behavior = tk::HitTestBehavior::opaque,
                                                        .onTap = toggle})});
                row.push_back(std::move(group));
            }
        }
        row.push_back(label(u"QUORL"_qs, white));
        return make<tk::Container>({.padding = tk::EdgeInsets::symmetric(12, 0),
                                    .color = colors.primaryPressed,
                                    .height = 24,
                                    .child = make<tk::Row>({.children = std::move(row)})});
    }

    std::shared_ptr<CodeEditorModel> m_model;
    // The list the completion popup shows, kept while the list stays the same.
    std::shared_ptr<const std::vector<CompletionItem>> m_completionItems;
    // The generation of the list that m_completionItems was copied from.
    quint64 m_completionList = 0;
    // Both subscriptions call back into this state, so attach() replaces them and dispose()
    // cancels them.
    Subscription m_listening;
    Subscription m_hubListening;
    // Raised by the model's and the hub's listeners alike; its value has no meaning beyond being
    // different from the last one.
    std::uint64_t m_generation = 0;
    // These two hold what the last build showed, which is how the next one recognises a bar that
    // has just opened.
    bool m_searchShown = false;
    bool m_goToLineShown = false;
    // The page's own node, around the nodes of the fields below; its primary focus decides whether
    // the text types.
    tk::FocusNodePtr m_focus;
    tk::FocusNodePtr m_queryFocus;
    tk::FocusNodePtr m_replaceFocus;
    tk::FocusNodePtr m_lineFocus;
    // The controllers live here and not in the bars, so a typed replacement is still there when
    // the bar is closed and opened again.
    tk::TextEditingController m_queryText;
    tk::TextEditingController m_replaceText;
    tk::TextEditingController m_lineText;
};

} // namespace

std::unique_ptr<tk::StateBase> CodeEditorWidget::createState() const
{
    return std::make_unique<CodeEditorWidgetState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::CodeEditorWidget)
