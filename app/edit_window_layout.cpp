/*
 * Builds the editor window as a tree of views: the editor, an optional preview and the side column
 * in a row, the problems pane around that row, and the status bar below. EditWindowLayoutState
 * keeps what the person changes (search open, problems open, strip height), and its setState
 * rebuilds the whole layout. The outline and the status bar sit in FollowingPane views, which
 * subscribe to notifiers and rebuild alone. Search results and problems both reach the editor
 * through open(), which also moves the keyboard focus there. The callbacks hold raw pointers to
 * the state and to the parts, so those must outlive the views that call them.
 */
#include "edit_window_layout.h"
#include "editor/editor_diagnostics.h"

#include "async/subscription.h"
#include "code_editor/code_editor_model.h"
#include "code_editor/code_editor_widget.h"
#include "code_editor/diagnostics_hub.h"
#include "code_editor/diagnostics_panel_widget.h"
#include "code_editor/editor_state_controller.h"
#include "code_editor/file_outline_widget.h"
#include "code_editor/search_results_widget.h"
#include "code_editor/status_bar_widget.h"
#include "design_tokens/quorl_editor_theme.h"
#include "diagnostics/quorl_issue.h"
#include "editor/studio/code_with_problems.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "fs/path_guard.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <vector>

namespace quorl {
namespace {

using tk::make;
using tk::ViewPtr;

class EditWindowLayout final : public tk::StatefulView {
public:
    // The side column and the preview have fixed widths. The editor is the row's one Expanded
    // child, so it takes up every change of the window's width.
    static constexpr double kSideColumnWidth = 300;
    static constexpr double kPreviewWidth = 440;
    // The strip's height at the start only; a drag replaces the state's copy, not this constant.
    static constexpr double kProblemsHeight = 200;

    using Props = EditWindowParts;
    TK_VIEW_CLASS(EditWindowLayout)
    explicit EditWindowLayout(Props props)
        : tk::StatefulView(nullptr)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// A part of the window that follows notifiers on its own: a notice rebuilds this part alone,
// and only when what it shows (its `shows` text; none: anything) changed. So a keystroke rebuilds
// the editor and the status bar, not the outline or the problems list.
class FollowingPane final : public tk::StatefulView {
public:
    // Null entries in `follows` are skipped, so a caller may pass an optional notifier unchecked.
    // `build` is called without a check and must be set.
    struct Props {
        tk::KeyPtr key{};
        std::vector<ChangeNotifier*> follows{};
        std::function<QString()> shows{};
        std::function<ViewPtr(tk::BuildContext&)> build{};
    };
    TK_VIEW_CLASS(FollowingPane)
    explicit FollowingPane(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Holds the subscriptions of one pane and the text it last showed. Listeners capture this state,
// so they must be gone by the time it is disposed.
class FollowingPaneState final : public tk::State<FollowingPane> {
public:
    void initState() override { follow(); }
    // A rebuild of the parent may bring other notifiers in the new props, so the pane subscribes
    // again each time.
    void didUpdateView(const tk::View&) override { follow(); }
    void dispose() override { m_listening.clear(); }

    ViewPtr build(tk::BuildContext& context) override
    {
        // The text is taken on every build, including those the parent causes, so noticed()
        // compares with what is on the screen and not with an older notice.
        if (const auto& shows = view().props().shows)
            m_shown = shows();
        return view().props().build(context);
    }

private:
    void follow()
    {
        // The old subscriptions go first. Otherwise a notifier followed both before and after an
        // update would call noticed() twice for each change.
        m_listening.clear();
        for (ChangeNotifier* notifier : view().props().follows) {
            if (notifier)
                m_listening.push_back(notifier->addListener([this] { noticed(); }));
        }
    }

    void noticed()
    {
        // Runs on every notice, so `shows` should stay cheap. An equal text ends here without a
        // rebuild, which is the common case for a model that also reports changes the pane does
        // not display.
        if (const auto& shows = view().props().shows) {
            if (shows() == m_shown)
                return;
        }
        // m_shown is not updated here; the build that follows does it.
        setState();
    }

    std::vector<Subscription> m_listening;
    QString m_shown;
};

std::unique_ptr<tk::StateBase> FollowingPane::createState() const
{
    return std::make_unique<FollowingPaneState>();
}

// What the window shows once its last tab closed, in the interface's language.
class EditWindowWelcome final : public tk::StatelessView {
public:
    TK_VIEW_CLASS(EditWindowWelcome)
    EditWindowWelcome()
        : tk::StatelessView(nullptr)
    {}
    ViewPtr build(tk::BuildContext& context) const override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const EditorLocalizations& texts = EditorLocalizations::of(context);
        // Both lines of the note share the interface font and differ only in text, colour and
        // size.
        const auto text = [&](const QString& data, tk::Color color, double size) {
            tk::TextStyle style;
            style.color = color;
            style.fontFamily = QString::fromUtf16(kQuorlInterfaceFontFamily);
            style.fontSize = size;
            return make<tk::Text>({.data = data, .style = style});
        };
        // With the column at its minimum height, Center places the two lines as one block in the
        // middle of the area.
        return make<tk::Center>(
            {.child = make<tk::Column>(
                 {.mainAxisSize = tk::MainAxisSize::min,
                  .children = {text(texts.text(u"welcomeTitle"), colors.textSecondary, 15),
                               make<tk::SizedBox>({.height = 6}),
                               text(texts.text(u"editWelcomeHint"), colors.textMuted, 12)}})});
    }
};

ViewPtr editWindowWelcome()
{
    return std::make_shared<EditWindowWelcome>();
}

// One unit thick across its direction. The other dimension is left unset, so the line relies on a
// parent that stretches it, as the rows and columns here do.
ViewPtr editLayoutDivider(tk::Color color, bool vertical)
{
    return make<tk::SizedBox>({.width = vertical ? std::optional<double>(1) : std::nullopt,
                               .height = vertical ? std::nullopt : std::optional<double>(1),
                               .child = make<tk::ColoredBox>({.color = color})});
}

class EditWindowLayoutState final : public tk::State<EditWindowLayout> {
public:
    void initState() override
    {
        // Read once. Later values of this prop are ignored, so a rebuild by the parent does not
        // undo the person's opening or closing of the strip.
        m_problemsOpen = view().props().problemsOpen;
        listen();
    }
    // The new props may carry another find-in-files notifier, so the subscription is renewed.
    void didUpdateView(const tk::View&) override { listen(); }
    void dispose() override { cancelListening(); }

    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const std::shared_ptr<CodeEditorModel>& model = view().props().model;
        auto editor = make<CodeEditorWidget>(
            {.key = tk::valueKey(Value(u"edit:editor"_qs)),
             .model = model,
             // The window's status bar is the one row below the editor.
             .showStatusRow = false,
             .welcomePage = [welcome = view().props().welcomePage](tk::ViewPtr) {
                 // The view the editor passes in is ignored: the window's own note is the fallback
                 // handed to the callback, and is shown alone when there is none. The lambda keeps
                 // its own copy of the callback, so it does not read the props later.
                 return welcome ? welcome(editWindowWelcome()) : editWindowWelcome();
             }});

        // Children are added from left to right: editor, then the preview with its divider if
        // there is one, then the side column.
        std::vector<ViewPtr> row{make<tk::Expanded>({.child = std::move(editor)})};
        if (view().props().preview) {
            row.push_back(editLayoutDivider(colors.border, /*vertical=*/true));
            row.push_back(make<tk::SizedBox>(
                {.width = EditWindowLayout::kPreviewWidth, .child = view().props().preview()}));
        }
        row.push_back(editLayoutDivider(colors.border, /*vertical=*/true));
        row.push_back(make<tk::SizedBox>(
            {.width = EditWindowLayout::kSideColumnWidth, .child = sideColumn(colors)}));
        auto editorRow = make<tk::Row>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .children = std::move(row)});
        // The problems pane wraps the whole row and takes all the height the status bar leaves.
        // The status bar stays outside it, so its counts remain visible while the strip is open.
        std::vector<ViewPtr> column{
            make<tk::Expanded>({.child = codeWithProblems(std::move(editorRow))})};
        column.push_back(statusBar());
        return make<tk::ColoredBox>(
            {.color = colors.backgroundPage,
             .child = make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                        .children = std::move(column)})});
    }

private:
    // The window's own layout changes only when a panel opens or closes; the panels follow the
    // model, the hub and the analysis themselves.
    void listen()
    {
        // Leaves one subscription at most, whichever notifier the new props hold, or none when
        // they hold no notifier.
        cancelListening();
        const Props& props = view().props();
        // The notifier's value is not read: any change opens the search, and a request while it is
        // already open changes nothing but causes a rebuild.
        if (props.findInFilesRequests)
            m_searchListening = props.findInFilesRequests->addListener(
                [this] { setState([this] { m_searchOpen = true; }); });
    }

    void cancelListening() { m_searchListening.cancel(); }

    using Props = EditWindowLayout::Props;

    ViewPtr sideColumn(const QuorlColors& colors)
    {
        // The controller may be null. The pane then follows nothing, the outline gets no analysis,
        // and choosing a line does nothing.
        EditorStateController* controller = view().props().controller;
        const std::shared_ptr<CodeEditorModel>& model = view().props().model;
        // The analysis notifier tells only of another analysis, never of a caret move.
        auto outline = make<FollowingPane>(
            {.key = tk::valueKey(Value(u"edit:outline-pane"_qs)),
             .follows = {controller ? &controller->analysis() : nullptr},
             .shows = {},
             .build = [controller](tk::BuildContext&) -> ViewPtr {
                 // The analysis is read when the pane builds, not when the layout does, so a
                 // notice alone is enough to show the newest one.
                 return make<FileOutlineWidget>(
                     {.key = tk::valueKey(Value(u"edit:outline"_qs)),
                      .analysis = controller ? controller->analysis().value() : nullptr,
                      .onSelectLine = [controller](int line) {
                          if (controller)
                              controller->goToOutlineLine(line);
                      }});
             }});
        // Without the search the outline fills the column; with it, the two share the height
        // equally as Expanded children.
        if (!m_searchOpen)
            return outline;
        // An empty workspace root means no project folder, and is passed on as no value instead of
        // as an empty path.
        const QString root = model->workspaceRoot();
        auto search = make<SearchResultsWidget>(
            {.key = tk::valueKey(Value(u"edit:search"_qs)),
             .rootPath = root.isEmpty() ? std::nullopt : std::optional<QString>(root),
             .onResultSelected = [this](const QString& path, int line) { open(path, line); },
             .onClose =
                 [this] {
                     // Closing removes the panel that may have had the keyboard, so the focus is
                     // then asked back for the editor.
                     setState([this] { m_searchOpen = false; });
                     view().props().model->executeCommand(u"requestFocus"_qs);
                 }});
        return make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                 .children = {make<tk::Expanded>({.child = std::move(outline)}),
                                              editLayoutDivider(colors.border, /*vertical=*/false),
                                              make<tk::Expanded>({.child = std::move(search)})}});
    }

    // The strip under the editor and the side column, with the height the person dragged it to.
    ViewPtr codeWithProblems(ViewPtr code)
    {
        // The ignore action holds the model weakly, so a callback kept by the panel does not
        // extend the model's life.
        std::weak_ptr<CodeEditorModel> weakModel = view().props().model;
        // No data view runs here, so Data stays away; Fix and Fix all come with the fix service.
        return make<CodeWithProblems>(
            {.key = tk::valueKey(Value(u"edit:problems-pane"_qs)),
             .code = std::move(code),
             .hub = view().props().hub,
             .problemsOpen = m_problemsOpen,
             .problemsHeight = m_problemsHeight,
             .onHeightChanged = [this](double height) { m_problemsHeight = height; },
             .onOpenIssue =
                 [this](const QuorlIssue& issue) {
                     // The key is the hub's project-relative path; it must stay in the project.
                     const Result<QString> path =
                         resolveInside(view().props().model->workspaceRoot(), issue.file);
                     // A path that does not resolve inside the workspace root is logged and
                     // nothing opens; the editor keeps its current file.
                     if (!path) {
                         qWarning().noquote() << "[Problems] cannot open" << issue.file << ":"
                                              << path.error().message;
                         return;
                     }
                     // The issue's line goes on as it is, counted from 0; open() does the
                     // conversion.
                     open(*path, issue.range.start.line);
                 },
             .onClose = [this] { setState([this] { m_problemsOpen = false; }); },
             .onIgnore = [weakModel](QuorlIssue issue, QString reason) -> Task<Result<void>> {
                 // The locked pointer lives in the coroutine's frame, so the model stays alive
                 // until the awaited work ends. If it is already gone, the action reports success
                 // with nothing done.
                 const std::shared_ptr<CodeEditorModel> model = weakModel.lock();
                 if (!model)
                     co_return Result<void>();
                 auto ignoring = model->ignoreIssue(std::move(issue), std::move(reason));
                 co_return co_await std::move(ignoring);
             },
             .onFix = fixAction(),
             .onFixAll = fixAllAction()});
    }

    std::function<Task<Result<void>>(QuorlIssue)> fixAction() const
    {
        // An empty function, not one that fails, tells the panel that there is no fix service. The
        // lambda captures the service pointer alone, so it does not depend on this state.
        EditorDiagnostics* diagnostics = view().props().diagnostics;
        if (!diagnostics)
            return {};
        return
            [diagnostics](QuorlIssue issue) { return diagnostics->fixFromPanel(std::move(issue)); };
    }

    std::function<Task<Result<void>>(std::vector<QuorlIssue>)> fixAllAction() const
    {
        // The same rule as fixAction(), for a whole list of issues that is moved into the service.
        EditorDiagnostics* diagnostics = view().props().diagnostics;
        if (!diagnostics)
            return {};
        return [diagnostics](std::vector<QuorlIssue> issues) {
            return diagnostics->fixAllFromPanel(std::move(issues));
        };
    }

    // Rebuilt on the model's and the hub's notices only when one of its texts changed.
    ViewPtr statusBar()
    {
        // The hub may be null and is then skipped. Both callbacks read the model and hub anew at
        // each call, so the comparison and the view use the same current values.
        return make<FollowingPane>(
            {.key = tk::valueKey(Value(u"edit:status-pane"_qs)),
             .follows = {view().props().model.get(), view().props().hub},
             .shows = [this] { return statusSummary(); },
             .build = [this](tk::BuildContext&) { return statusBarView(); }});
    }

    QString statusSummary() const
    {
        // The model is dereferenced unchecked here and in statusBarView(), so the window needs
        // one.
        const CodeEditorModel& model = *view().props().model;
        const DiagnosticsHub* hub = view().props().hub;
        const EditorDocument& document = model.document();
        const DocPosition caret = document.cursor();
        // Every value statusBarView() displays must be part of this text, or a change of it would
        // not reach the screen. Caret 4, 2 with one cursor, unsaved text, no errors and 3 warnings
        // in /p/a.cpp gives "4:2:1:1:0:3:/p/a.cpp". The path goes in last, so a "%1" inside a file
        // name is not taken for a placeholder.
        return u"%1:%2:%3:%4:%5:%6:%7"_qs.arg(caret.line)
            .arg(caret.column)
            .arg(document.cursorCount())
            .arg(document.isDirty() ? 1 : 0)
            .arg(hub ? hub->errorCount() : 0)
            .arg(hub ? hub->warningCount() : 0)
            .arg(document.path().value_or(QString()));
    }

    ViewPtr statusBarView()
    {
        const CodeEditorModel& model = *view().props().model;
        const DiagnosticsHub* hub = view().props().hub;
        const EditorDocument& document = model.document();
        const DocPosition caret = document.cursor();
        // Without a hub both counts are 0. A document with no path passes no file name, and
        // otherwise the folder is left out.
        return make<StatusBarWidget>(
            {.key = tk::valueKey(Value(u"edit:status"_qs)),
             .line = caret.line,
             .column = caret.column,
             .fileName = document.path()
                             ? std::optional<QString>(QFileInfo(*document.path()).fileName())
                             : std::nullopt,
             .dirty = document.isDirty(),
             .cursorCount = document.cursorCount(),
             .errorCount = hub ? hub->errorCount() : 0,
             .warningCount = hub ? hub->warningCount() : 0,
             .onToggleProblems = [this] {
                 // This is the layout's setState, not the pane's: the strip lies outside the
                 // status pane, so the whole window has to rebuild.
                 setState([this] { m_problemsOpen = !m_problemsOpen; });
             }});
    }

    // Opens the file in the editor at the 0-based line.
    void open(const QString& path, int line)
    {
        const std::shared_ptr<CodeEditorModel>& model = view().props().model;
        (void)model->openFileAtLine(path, line + 1);
        // The keys typed next go to the place just opened.
        model->executeCommand(u"requestFocus"_qs);
    }

    Subscription m_searchListening;
    bool m_problemsOpen = false;
    // Kept here and not in the pane, so the height is still known after the strip was closed and
    // opened again.
    double m_problemsHeight = EditWindowLayout::kProblemsHeight;
    bool m_searchOpen = false;
};

std::unique_ptr<tk::StateBase> EditWindowLayout::createState() const
{
    return std::make_unique<EditWindowLayoutState>();
}

} // namespace

tk::ViewPtr editWindowLayout(EditWindowParts parts)
{
    return make<EditWindowLayout>(std::move(parts));
}

} // namespace quorl
