/*
 * Shows the project folder as a tree and lets the person open, rename and delete its entries by
 * pointer or keyboard. A DirectoryScanner supplies the entries; visibleTreeRows() flattens them by
 * the expanded paths, and the list draws the result. Keys go through treeKeyOutcome(), which
 * decides without side effects, and navigate() then applies the decision. Selection and expansion
 * are held as paths, so they survive a rescan, and are written to the project's view state after a
 * change. Renames and deletes run as tasks that check, after an await, that the widget is still
 * mounted before touching it.
 */
#include "file_tree_widget.h"

#include "directory_scanner.h"
#include "file_tree_operations.h"
#include "studio_views.h"

#include "async/subscription.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/editor_project_state.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/gestures/mouse_cursor.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/scroll_controller.h"
#include "toolkit/widgets/scroll_position.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <optional>

namespace quorl {

namespace {

using tk::make;
using tk::ViewPtr;

// Both the list's item extent and the arithmetic in showRow() rest on this height; a row of
// another height would make the scrolling miss.
constexpr double kRowHeight = 24;
// Added to a left padding of 10 for each level: a row at depth 2 starts at 10 + 2 * 14 = 38.
constexpr double kIndent = 14;

// The focus ring of the row the arrows act on, drawn over the row's fill.
tk::DecorationPtr focusRing(const QuorlColors& colors)
{
    return std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
        .border = tk::Border::all(tk::BorderSide{.color = colors.borderFocus, .width = 2})});
}

// Walks depth first, so a folder's rows follow it directly and lie deeper than it does;
// treeKeyOutcome() finds children and parents by that order. A closed folder hides its whole
// subtree, though folders inside it stay listed in `expanded` and show open again once it is
// reopened.
void appendRows(const FileEntry& folder, const QStringList& expanded, int depth,
                std::vector<FileTreeRow>& rows)
{
    for (const FileEntry& child : folder.children) {
        // The row points at the child instead of copying it, so the tree passed in must stay in
        // place for as long as the rows are used.
        rows.push_back({&child, depth});
        if (child.isDir && expanded.contains(child.path))
            appendRows(child, expanded, depth + 1, rows);
    }
}

// The question before a delete: Cancel or Delete, answered with a bool.
class DeleteQuestion final : public tk::StatelessView {
public:
    TK_VIEW_CLASS(DeleteQuestion)
    explicit DeleteQuestion(QString text)
        : tk::StatelessView(nullptr)
        , m_text(std::move(text))
    {}
    ViewPtr build(tk::BuildContext& context) const override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const EditorLocalizations& texts = EditorLocalizations::of(context);
        // The navigator is looked up when a button is pressed, not while building, so the lambda
        // keeps the context's address.
        tk::BuildContext* at = &context;
        const auto answer = [at](bool yes) {
            // The value popped here is what the co_await in confirmDelete() receives. Without a
            // navigator the press does nothing.
            if (tk::NavigatorState* navigator = tk::Navigator::maybeOf(*at, true))
                navigator->pop(Value(yes));
        };
        tk::TextStyle style;
        style.color = colors.textPrimary;
        style.fontFamily = QString::fromUtf16(kQuorlInterfaceFontFamily);
        style.fontSize = 13;
        return make<tk::Center>(
            {.child = make<tk::Container>(
                 {.padding = tk::EdgeInsets::all(20),
                  .decoration = std::make_shared<tk::BoxDecoration>(
                      tk::BoxDecoration::Props{.color = colors.backgroundElevated,
                                               .borderRadius = tk::BorderRadius::circular(10)}),
                  .width = 420,
                  .child = make<tk::Column>(
                      {.mainAxisSize = tk::MainAxisSize::min,
                       .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                       .children = {
                           make<tk::Text>({.data = m_text, .style = style}),
                           make<tk::SizedBox>({.height = 16}),
                           make<tk::Row>(
                               {.mainAxisAlignment = tk::MainAxisAlignment::end,
                                .children = {
                                    studioButton(texts.text(u"treeCancel"), colors.textPrimary,
                                                 colors.backgroundActive,
                                                 [answer] { answer(false); }),
                                    make<tk::SizedBox>({.width = 8}),
                                    studioButton(
                                        texts.text(u"treeDelete"), colors.onPrimary, colors.error,
                                        [answer] { answer(true); },
                                        tk::valueKey(Value(u"tree:confirm-delete"_qs)))}})}})})});
    }

private:
    QString m_text;
};

// The tree's live state. While m_renaming is set, one row shows a text field, the header hides its
// buttons and onKey() leaves the keys to the field. The scanner exists only with a root path, a
// file system, a project service and a frame scheduler; without it the methods that use it do
// nothing or show an empty pane.
class FileTreeState final : public tk::State<FileTreeWidget> {
public:
    void initState() override
    {
        // The stored expansion and selection are taken over before the scanner starts, so the
        // first rows drawn already follow them.
        if (EditorProjectState* state = view().props().projectState) {
            m_expanded = state->view().expandedPaths;
            m_selected = state->view().selectedFile;
        }
        // Tab can land on the tree itself (its rows are walked with the arrows), so the row the
        // arrows act on shows a ring while the tree holds the keys.
        m_focusChanges = m_focus->addListener([this] {
            // The comparison limits rebuilds to a real turn of the focus. While the rename field
            // holds the keys, the tree's node is not the primary one and the ring goes away.
            if (mounted() && m_focus->hasPrimaryFocus() != m_treeFocused) {
                m_treeFocused = m_focus->hasPrimaryFocus();
                setState();
            }
        });
        startScanner();
    }

    void didUpdateView(const tk::View& old) override
    {
        // The root path is the one setting compared here; the other settings are read through
        // view() when they are needed.
        const auto& before = static_cast<const FileTreeWidget&>(old).props().config.rootPath;
        const auto& now = view().props().config.rootPath;
        if (before == now)
            return;
        // A rename in progress and a shown message belong to the old folder.
        retireRename();
        m_message.reset();
        // Reusing the scanner keeps the object that the getter handed out in startScanner() checks
        // for, so that getter goes on answering for the new root. Without a root, startScanner()
        // just drops the scanner.
        if (m_scanner && now)
            m_scanner->setRoot(*now);
        else
            startScanner();
    }

    void dispose() override
    {
        // The listeners call setState(), so they are cut off before the scanner is destroyed.
        m_focusChanges.cancel();
        m_scannerChanges.cancel();
        m_scanner.reset();
    }

    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const EditorLocalizations& texts = EditorLocalizations::of(context);
        std::vector<ViewPtr> column{header(colors, texts)};
        // The message takes a line of its own above the list, so the tree stays usable beside an
        // error.
        if (m_message)
            column.push_back(make<tk::Padding>({.padding = tk::EdgeInsets::symmetric(10, 4),
                                                .child = studioText(*m_message, colors.error)}));
        column.push_back(make<tk::Expanded>({.child = body(colors, texts)}));
        return make<tk::Focus>(
            {.child = make<tk::ColoredBox>(
                 {.color = colors.backgroundSurface,
                  .child = make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                             .children = std::move(column)})}),
             .focusNode = m_focus,
             .onKeyEvent = [this](tk::FocusNode&, const tk::KeyEvent& event) {
                 return onKey(event) ? tk::KeyEventResult::handled : tk::KeyEventResult::ignored;
             }});
    }

private:
    const FileTreeViewConfig& config() const { return view().props().config; }

    void startScanner()
    {
        // The old subscription and scanner go first, so an early return below leaves no scanner of
        // a former root behind.
        m_scannerChanges.cancel();
        m_scanner.reset();
        const FileTreeWidget::Props& props = view().props();
        if (!config().rootPath || !props.fileSystem || !props.projectService || !props.frames)
            return;
        m_scanner = std::make_unique<DirectoryScanner>(*props.fileSystem, *props.projectService,
                                                       *props.frames, *config().rootPath,
                                                       config().endings.join(u','));
        // The scanner's constructor has already set its root and notified by now; listening from
        // here on means that first notice triggers no rebuild.
        m_scannerChanges = m_scanner->addListener([this] { setState(); });
        if (config().onScannerReady && !m_scannerHandedOver) {
            // Set before the callback runs, so the getter is handed over once in the life of this
            // state.
            m_scannerHandedOver = true;
            const tk::StateAnchor alive = anchor();
            DirectoryScanner* scanner = m_scanner.get();
            config().onScannerReady([alive, this, scanner]() -> std::optional<FileEntry> {
                // The mounted test must come first: the getter may be called after this state is
                // gone, and the later tests read members. The pointer is compared before it is
                // used, so a getter made for a replaced scanner answers with nothing.
                if (!alive.mounted() || m_scanner.get() != scanner || !scanner->hasScanned())
                    return std::nullopt;
                // The entry is returned by value, so what the caller holds does not change with
                // the next scan.
                return scanner->rootEntry();
            });
        }
    }

    // The folder's name keeps its own line: beside the selection's buttons a 240-pixel pane
    // cut it to its first letter.
    ViewPtr header(const QuorlColors& colors, const EditorLocalizations& texts)
    {
        const QString name =
            config().rootPath ? QFileInfo(*config().rootPath).fileName() : texts.text(u"treeNoFolder");
        std::vector<ViewPtr> nameRow{make<tk::Expanded>(
            {.child = studioText(name.toUpper(), colors.textSecondary, 11, true)})};
        if (view().props().pickFolder)
            nameRow.push_back(studioButton(texts.text(u"treeOpenFolder"), colors.textSecondary,
                                           colors.backgroundActive, view().props().pickFolder,
                                           tk::valueKey(Value(u"tree:open-folder"_qs))));
        std::vector<ViewPtr> lines{make<tk::Row>({.children = std::move(nameRow)})};
        if (m_selected && !m_renaming) {
            // The buttons get a copy of the path and so act on the entry that was selected when
            // they were drawn.
            const QString selected = *m_selected;
            lines.push_back(make<tk::SizedBox>({.height = 4}));
            lines.push_back(make<tk::Row>({.children = {
                studioButton(texts.text(u"treeRename"), colors.textSecondary, colors.backgroundActive,
                             [this, selected] { startRename(selected); },
                             tk::valueKey(Value(u"tree:rename"_qs))),
                make<tk::SizedBox>({.width = 4}),
                studioButton(texts.text(u"treeDelete"), colors.textSecondary, colors.backgroundActive,
                             [this, selected] { (void)confirmDelete(selected); },
                             tk::valueKey(Value(u"tree:delete"_qs))),
            }}));
        }
        return make<tk::Padding>(
            {.padding = tk::EdgeInsets::symmetric(10, 6),
             .child = make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                        .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                        .children = std::move(lines)})});
    }

    ViewPtr body(const QuorlColors& colors, const EditorLocalizations& texts)
    {
        // The order of the tests below matters. A root not yet scanned and a root that failed both
        // have no children, so both must be told apart before the note for an empty folder is
        // reached.
        if (!config().rootPath)
            return studioPaneNote(texts.text(u"treeNoFolderOpen"), texts.text(u"treeNoFolderOpenHint"));
        if (!m_scanner || !m_scanner->hasScanned())
            return make<tk::SizedBox>({});
        if (const std::optional<QString>& error = m_scanner->error())
            return make<tk::Padding>({.padding = tk::EdgeInsets::symmetric(10, 4),
                                      .child = studioText(*error, colors.error)});
        // The delegate builds rows after this method has returned, so it shares ownership of the
        // vector.
        auto rows = std::make_shared<std::vector<FileTreeRow>>(
            visibleTreeRows(m_scanner->rootEntry(), m_expanded));
        if (rows->empty())
            return studioPaneNote(texts.text(u"treeNoFiles"), texts.text(u"treeNoFilesHint"));
        return make<tk::ListView>({.options = {.controller = &m_scroll},
                                   .itemExtent = kRowHeight,
                                   .delegate = tk::SliverChildDelegate::builderOf(
                                       [this, rows, colors](tk::BuildContext&, int index) {
                                           // The ring follows the selection, or the first row when
                                           // nothing is selected. A selection hidden in a closed
                                           // folder leaves the list without a ring.
                                           const bool ringed =
                                               m_treeFocused &&
                                               (m_selected ? (*rows)[std::size_t(index)].entry->path == *m_selected
                                                           : index == 0);
                                           return rowView((*rows)[std::size_t(index)], colors, ringed);
                                       },
                                       int(rows->size()))});
    }

    ViewPtr rowView(const FileTreeRow& row, const QuorlColors& colors, bool ringed)
    {
        const FileEntry& entry = *row.entry;
        // With nothing selected the optional is empty and equals no path.
        const bool selected = m_selected == entry.path;
        const QString marker =
            entry.isDir ? (m_expanded.contains(entry.path) ? u"▾ "_qs : u"▸ "_qs) : u"  "_qs;
        ViewPtr label;
        if (m_renaming && m_renaming->path == entry.path)
            label = renameField(colors);
        else
            label = studioText(marker + entry.name,
                               selected ? colors.textPrimary : colors.textSecondary, 12);
        // The tap handler gets copies, because `entry` refers into the scanner's tree, which a
        // later scan replaces.
        const QString path = entry.path;
        const bool isDir = entry.isDir;
        return make<tk::MouseRegion>(
            {.key = tk::valueKey(Value(u"tree:"_qs + path)),
             .cursor = tk::MouseCursor::click,
             .child = make<tk::GestureDetector>(
                 {.child = make<tk::Container>(
                      {.alignment = tk::Alignment::centerLeft(),
                       .padding = tk::EdgeInsets::only(10 + kIndent * row.depth, 0, 8, 0),
                       .color = selected ? colors.backgroundActive : tk::Color(0x00000000),
                       .foregroundDecoration = ringed ? focusRing(colors) : nullptr,
                       .child = label}),
                  .behavior = tk::HitTestBehavior::opaque,
                  .onTap = [this, path, isDir] { tapped(path, isDir); }})});
    }

    // Builds the text field that takes the place of the row's label. The Focus around it catches
    // Escape; the other keys it leaves alone, and onKey() declines them too while a rename is
    // open, so Delete edits the name and does not delete the file.
    ViewPtr renameField(const QuorlColors& colors)
    {
        tk::TextStyle style;
        style.color = colors.textPrimary;
        style.fontFamily = QString::fromUtf16(kQuorlInterfaceFontFamily);
        style.fontSize = 12;
        tk::EditableText::Props editable;
        editable.controller = &m_renaming->controller;
        editable.focusNode = m_renaming->focus;
        editable.style = style;
        editable.autofocus = true;
        editable.cursorColor = colors.textPrimary;
        editable.onSubmitted = [this](const QString& name) { (void)commitRename(name); };
        return make<tk::Focus>({.child = make<tk::EditableText>(std::move(editable)),
                                .onKeyEvent = [this](tk::FocusNode&, const tk::KeyEvent& event) {
                                    if (event.kind == tk::KeyEventKind::down &&
                                        event.logical == tk::LogicalKeyboardKey::escape) {
                                        cancelRename();
                                        return tk::KeyEventResult::handled;
                                    }
                                    return tk::KeyEventResult::ignored;
                                }});
    }

    void tapped(const QString& path, bool isDir)
    {
        // Brings the keys to the tree, so the arrows go on from the tapped row.
        m_focus->requestFocus();
        setState([&] {
            m_message.reset();
            if (isDir) {
                // Adding a path only when it is absent keeps the list free of duplicates, which a
                // single toggle relies on to read as open or closed.
                if (m_expanded.contains(path))
                    m_expanded.removeAll(path);
                else
                    m_expanded.push_back(path);
            }
            m_selected = path;
        });
        // The new selection is kept before the callback runs, so code called from it finds the
        // view state up to date.
        keepViewState();
        if (!isDir && config().onFileOpened)
            config().onFileOpened(path);
    }

    bool onKey(const tk::KeyEvent& event)
    {
        // Releasing a key must not repeat what pressing it did, and during a rename the keys
        // belong to the field.
        if (event.kind == tk::KeyEventKind::up || m_renaming)
            return false;
        // Arrows pressed with a modifier are not taken as navigation.
        if (event.modifiers == 0 && navigate(event.logical))
            return true;
        if (!m_selected)
            return false;
        if (event.logical == tk::platformKey(Qt::Key_F2)) {
            startRename(*m_selected);
            return true;
        }
        if (event.logical == tk::platformKey(Qt::Key_Delete)) {
            (void)confirmDelete(*m_selected);
            return true;
        }
        return false;
    }

    // The arrows, Home, End and Enter over the rows shown now.
    bool navigate(std::uint64_t key)
    {
        // Without a finished scan, or with an error showing, no rows are on screen for the keys to
        // move over.
        if (!m_scanner || !m_scanner->hasScanned() || m_scanner->error())
            return false;
        const std::vector<FileTreeRow> rows = visibleTreeRows(m_scanner->rootEntry(), m_expanded);
        const TreeKeyOutcome outcome = treeKeyOutcome(rows, m_expanded, m_selected, key);
        switch (outcome.act) {
        case TreeKeyAct::none:
            // A movement key with nowhere to go, such as Down on the last row, still counts as
            // handled, so it does not pass on to something outside the tree. Enter is not among
            // these keys and is passed on.
            return isTreeKey(key);
        case TreeKeyAct::select:
            setState([&] {
                m_message.reset();
                m_selected = outcome.path;
            });
            // The outcome names a path, while scrolling needs an index. Selecting does not change
            // which rows show, so the index in `rows` is also the one in the list.
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (rows[i].entry->path == outcome.path)
                    showRow(int(i));
            }
            break;
        case TreeKeyAct::expand:
            // treeKeyOutcome() asks for this only when the folder is not yet listed, so no
            // duplicate arises.
            setState([&] { m_expanded.push_back(outcome.path); });
            break;
        case TreeKeyAct::collapse:
            setState([&] { m_expanded.removeAll(outcome.path); });
            break;
        case TreeKeyAct::open:
            if (config().onFileOpened)
                config().onFileOpened(outcome.path);
            break;
        }
        keepViewState();
        return true;
    }

    static bool isTreeKey(std::uint64_t key)
    {
        using Key = tk::LogicalKeyboardKey;
        return key == Key::arrowUp || key == Key::arrowDown || key == Key::arrowLeft ||
               key == Key::arrowRight || key == Key::home || key == Key::end;
    }

    // Scrolls the list as little as it takes for the row to show whole.
    void showRow(int index)
    {
        const tk::ScrollPosition* position = m_scroll.position();
        // There is no position until the list is attached to the controller.
        if (!position)
            return;
        const double top = index * kRowHeight;
        const double bottom = top + kRowHeight;
        const double from = position->pixels();
        const double to = from + position->viewportDimension();
        // With the view showing 200 to 440, row 3 has its top at 72 and the list jumps to 72; row
        // 20 spans 480 to 504, so the list jumps to 504 - 240 = 264. A row that lies wholly inside
        // moves nothing.
        if (top < from)
            m_scroll.jumpTo(top);
        else if (bottom > to)
            m_scroll.jumpTo(
                std::min(bottom - position->viewportDimension(), position->maxScrollExtent()));
    }

    void keepViewState()
    {
        // Without a project state, expansion and selection last only as long as this widget state.
        EditorProjectState* state = view().props().projectState;
        if (!state)
            return;
        state->view().expandedPaths = m_expanded;
        state->view().selectedFile = m_selected;
        state->scheduleSave();
    }

    void startRename(const QString& path)
    {
        setState([&] {
            m_message.reset();
            // A rename already open elsewhere in the tree is ended first, without being committed.
            retireRename();
            m_renaming = std::make_unique<Renaming>(path);
            const QString name = QFileInfo(path).fileName();
            m_renaming->controller.setText(name);
            // The name without its ending is selected, as file managers do.
            const qsizetype dot = name.lastIndexOf(u'.');
            // For "page.quorl" the dot is at 4 and "page" is selected; for "a.tar.gz" it is
            // "a.tar". A dot at 0, as in ".gitignore", or no dot at all selects the whole name.
            m_renaming->controller.setSelection(0, int(dot > 0 ? dot : name.size()));
        });
        // The field's autofocus gives way to the tree's own focus, which F2 or the Rename
        // button left in this scope: the field takes the keys once it is built.
        postFrame([this] {
            // The rename may have ended before the frame came.
            if (m_renaming)
                m_renaming->focus->requestFocus();
        });
    }

    // Ends the rename. The field stays in the tree until the next frame rebuilds it, and a focus
    // change before then still reaches it: its controller and focus node live until that frame
    // is drawn.
    void retireRename()
    {
        if (!m_renaming)
            return;
        // After the move m_renaming is empty, so the rest of the class sees the rename as over at
        // once. The callback does nothing itself; holding the pointer is its whole purpose.
        std::shared_ptr<Renaming> retired = std::move(m_renaming);
        postFrame([retired] {});
    }

    void cancelRename()
    {
        setState([this] { retireRename(); });
        // The tree takes the keys back, so the arrows work again right after Escape.
        m_focus->requestFocus();
    }

    // Renames on disk first, then brings selection, expansion, listeners, scanner and manifest
    // after it. A refusal changes nothing but the message.
    Task<> commitRename(QString name)
    {
        if (!m_renaming || !config().rootPath)
            co_return;
        // Copied, because the Renaming object is given up before the old path is last used.
        const QString from = m_renaming->path;
        // An unchanged name counts as giving up: no file is moved and onFileRenamed is not called.
        if (name == QFileInfo(from).fileName()) {
            cancelRename();
            co_return;
        }
        // The widget can be removed while the task waits, so the anchor is taken now and asked
        // before members are used again.
        const tk::StateAnchor alive = anchor();
        auto renaming = renameTreeEntry(*view().props().fileSystem, *config().rootPath, from, name);
        const Result<QString> renamed = co_await std::move(renaming);
        if (!alive.mounted())
            co_return;
        if (!renamed) {
            // The field stays open with the refused name, so it can be corrected.
            setState([&] { m_message = renamed.error().message; });
            co_return;
        }
        setState([&] {
            retireRename();
            m_selected = *renamed;
            for (QString& open : m_expanded) {
                // Folders inside the renamed one move with it: with "/p/a" renamed to "/p/b", the
                // path "/p/a/x" keeps its rest from position 4, "/x", and becomes "/p/b/x". The
                // slash in the test leaves "/p/ab" alone.
                if (open == from || open.startsWith(from + u'/'))
                    open = *renamed + open.mid(from.size());
            }
        });
        keepViewState();
        m_focus->requestFocus();
        if (config().onFileRenamed)
            config().onFileRenamed(from, *renamed);
        // Asked for directly, so the new name does not depend on the project service reporting the
        // change.
        if (m_scanner)
            m_scanner->requestScan();
        if (ProjectService* project = view().props().projectService) {
            // The new path is made from the old path's own folder and not from `renamed`, which
            // was built on the resolved path. Both paths then share one spelling of the folder, as
            // the relative paths in the manifest need.
            auto following = followRenameInManifest(*project, *config().rootPath, from,
                                                    QFileInfo(from).path() + u'/' + name);
            const Result<void> followed = co_await std::move(following);
            // The rename stands even if the manifest could not be written, so this failure is told
            // as a message and nothing is undone.
            if (!followed && alive.mounted()) {
                setState([&] {
                    m_message = QStringLiteral("Renamed, but project.json still names the old "
                                               "place: %1")
                                    .arg(followed.error().message);
                });
            }
        }
    }

    // Asks first and deletes after a yes. The path is taken by value, since the selection it came
    // from can change while the question is open.
    Task<> confirmDelete(QString path)
    {
        // A second Delete press while a question is open must not open another dialog.
        if (!config().rootPath || m_asking)
            co_return;
        const QStringList unsaved =
            view().props().unsavedFiles ? view().props().unsavedFiles() : QStringList();
        // Read from disk now, because the caller passes a path without its kind.
        const bool isDir = QFileInfo(path).isDir();
        const QString question =
            deleteConfirmationText(path, isDir, unsaved, EditorLocalizations::of(context()));
        const tk::StateAnchor alive = anchor();
        m_asking = true;
        tk::RouteFuture asked = tk::showDialog(context(), [question](tk::BuildContext&) {
            return std::make_shared<DeleteQuestion>(question);
        });
        const Value answer = co_await std::move(asked);
        if (!alive.mounted())
            co_return;
        // Cleared before the answer is looked at, so a Cancel also allows the next question.
        m_asking = false;
        // A dialog that closes without a bool counts as Cancel.
        if (!answer.isBool() || !answer.toBool())
            co_return;
        auto deleting = deleteTreeEntry(*view().props().fileSystem, *config().rootPath, path);
        const Result<void> deleted = co_await std::move(deleting);
        if (!alive.mounted())
            co_return;
        if (!deleted) {
            setState([&] { m_message = deleted.error().message; });
            co_return;
        }
        setState([&] {
            if (m_selected == path)
                m_selected.reset();
            // Paths inside the folder go too; otherwise a new folder of the same name would show
            // up already open.
            m_expanded.removeIf(
                [&](const QString& open) { return open == path || open.startsWith(path + u'/'); });
        });
        keepViewState();
        if (config().onFileDeleted)
            config().onFileDeleted(path);
        if (m_scanner)
            m_scanner->requestScan();
    }

    // What one rename needs, kept in one object so that retireRename() can hand the text
    // controller and the focus node together to the next frame.
    struct Renaming {
        explicit Renaming(QString p)
            : path(std::move(p))
        {}
        QString path;
        tk::TextEditingController controller;
        tk::FocusNodePtr focus =
            std::make_shared<tk::FocusNode>(tk::FocusNode::Options{.debugLabel = u"rename"_qs});
    };

    std::unique_ptr<DirectoryScanner> m_scanner;
    Subscription m_scannerChanges;
    Subscription m_focusChanges;
    // The focus state at the last rebuild, which the focus listener compares against and the rows
    // read for the ring.
    bool m_treeFocused = false;
    bool m_scannerHandedOver = false;
    // May hold folders that are not visible now, because a folder above them is closed.
    QStringList m_expanded;
    std::optional<QString> m_selected;
    std::unique_ptr<Renaming> m_renaming;
    // The last failure, shown under the header. A tap, a move by key, a new rename or another root
    // clears it.
    std::optional<QString> m_message;
    bool m_asking = false;
    tk::FocusNodePtr m_focus =
        std::make_shared<tk::FocusNode>(tk::FocusNode::Options{.debugLabel = u"file tree"_qs});
    tk::ScrollController m_scroll;
};

} // namespace

std::vector<FileTreeRow> visibleTreeRows(const FileEntry& root, const QStringList& expanded)
{
    std::vector<FileTreeRow> rows;
    // The root itself gets no row; its children start at depth 0.
    appendRows(root, expanded, 0, rows);
    return rows;
}

// Decides what a key means for the given rows and changes nothing itself, so the caller applies
// the outcome. The rows must be in the order visibleTreeRows() gives.
TreeKeyOutcome treeKeyOutcome(const std::vector<FileTreeRow>& rows, const QStringList& expanded,
                              const std::optional<QString>& selected, std::uint64_t key)
{
    using Key = tk::LogicalKeyboardKey;
    // Past this point rows.size() - 1 cannot wrap below zero.
    if (rows.empty())
        return {};
    const auto at = [&](std::size_t index) {
        return TreeKeyOutcome{TreeKeyAct::select, rows[index].entry->path};
    };
    std::optional<std::size_t> current;
    // The selection is tested in the loop's condition, so without one the body never runs and
    // `current` stays empty.
    for (std::size_t i = 0; selected && i < rows.size(); ++i) {
        if (rows[i].entry->path == *selected)
            current = i;
    }
    // Home and End need no current row, so they come before the test for one.
    if (key == Key::home)
        return at(0);
    if (key == Key::end)
        return at(rows.size() - 1);
    if (!current) {
        // A selection that is hidden or gone starts over at an end.
        if (key == Key::arrowDown)
            return at(0);
        if (key == Key::arrowUp)
            return at(rows.size() - 1);
        return {};
    }
    const std::size_t i = *current;
    const FileEntry& entry = *rows[i].entry;
    const bool open = entry.isDir && expanded.contains(entry.path);
    if (key == Key::arrowDown)
        return i + 1 < rows.size() ? at(i + 1) : TreeKeyOutcome{};
    if (key == Key::arrowUp)
        return i > 0 ? at(i - 1) : TreeKeyOutcome{};
    if (key == Key::arrowRight) {
        if (entry.isDir && !open)
            return {TreeKeyAct::expand, entry.path};
        // A deeper next row is the folder's first child. An open folder without children is
        // followed by a row no deeper than itself, and the key does nothing.
        if (open && i + 1 < rows.size() && rows[i + 1].depth > rows[i].depth)
            return at(i + 1);
        return {};
    }
    if (key == Key::arrowLeft) {
        if (open)
            return {TreeKeyAct::collapse, entry.path};
        // The nearest earlier row with a smaller depth is the parent. With depths 0, 1, 2, 1 and
        // the last row selected, rows 2 and 1 are passed over and row 0 is chosen. The decrement
        // inside the condition lets the unsigned index reach 0 without wrapping, and a top-level
        // row finds no parent.
        for (std::size_t up = i; up-- > 0;) {
            if (rows[up].depth < rows[i].depth)
                return at(up);
        }
        return {};
    }
    if (key == Key::enter || key == Key::numpadEnter) {
        if (!entry.isDir)
            return {TreeKeyAct::open, entry.path};
        // Enter toggles a folder where Right and Left each go one way.
        return {open ? TreeKeyAct::collapse : TreeKeyAct::expand, entry.path};
    }
    return {};
}

std::unique_ptr<tk::StateBase> FileTreeWidget::createState() const
{
    return std::make_unique<FileTreeState>();
}

} // namespace quorl
