/*
 * Shows a project's revisions in a dialog and lets the user restore one. showVersionHistoryDialog
 * opens a screen built from markup, whose actions go through VersionHistoryOperations and the
 * shared session; that screen's fallback is a native dialog, which calls the source directly and
 * keeps its own state. In the native dialog two independent loads fill the list and the synced
 * revision id, and a confirmed restore disables further restores, runs the checkout, closes the
 * dialog and reports with a toast. Work that may finish after a dialog has closed checks its state
 * anchor before touching the state.
 */
#include "editor/version_history_dialog.h"

#include "editor/chrome_dialog_frame.h"

#include "ai_ui/chrome/chrome_surface.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_builders/version_history_data.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "render/components/toast.h"

#include "async/subscription.h"
#include "base/number_text.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/dialog.h"
#include "toolkit/material/divider.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/sliver_list_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

constexpr ChromeDialogSize kHistoryNormalSize{560, 520};
// The native body is 460 wide in each of its states. The list height is a cap, while the waiting
// height is the fixed height of the box around the spinner.
constexpr double kNativeBodyWidth = 460;
constexpr double kNativeListHeight = 420;
constexpr double kNativeWaitHeight = 120;



// ---- The markup screen

struct HistorySurfaceInputs {
    // What the markup screen needs, kept together so that the dialog's builder can copy it whole.
    // The session is shared with the caller, so what it holds outlasts this dialog if the caller
    // keeps it.
    std::shared_ptr<VersionHistorySession> session;
    VersionHistorySource source;
    ChromeMarkupLoader loader;
};

class VersionHistorySurface final : public tk::StatefulView {
public:
    TK_VIEW_CLASS(VersionHistorySurface)
    explicit VersionHistorySurface(HistorySurfaceInputs inputs)
        : tk::StatefulView(nullptr)
        , m_inputs(std::move(inputs))
    {}
    const HistorySurfaceInputs& inputs() const { return m_inputs; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    HistorySurfaceInputs m_inputs;
};

// Joins the session to the frame: the operations act on the session, the session notifies, and
// only a change of its maximized flag rebuilds this state.
class VersionHistorySurfaceState final : public tk::State<VersionHistorySurface> {
public:
    void initState() override
    {
        const HistorySurfaceInputs& in = view().inputs();
        m_operations = std::make_unique<VersionHistoryOperations>(in.session, in.source);
        // The reset comes before the flag is read and before the listener is added, so the first
        // build uses the flag as the reset left it and the reset itself can't call setState from
        // here.
        m_operations->resetWindowSize();
        m_maximized = in.session->maximized;
        // The listener runs for whatever the session announces, so the flag is compared with the
        // copy here and other changes cause no rebuild of the frame. The anchor is tested first,
        // because view() may be used only while the state is mounted.
        m_listening = in.session->addListener([this, alive = anchor()] {
            if (alive.mounted() && view().inputs().session->maximized != m_maximized)
                setState([this] { m_maximized = view().inputs().session->maximized; });
        });
        tk::Scheduler& scheduler = tk::Binding::current().scheduler();
        // Opening waits until the first frame is done, so changes it makes to the session don't
        // arrive while the tree is still being built. The dialog may be gone by then, hence the
        // mounted check.
        scheduler.addPostFrameCallback([this, alive = anchor()](Duration) {
            if (alive.mounted())
                (void)m_operations->open();
        });
        // A post-frame callback only runs at the end of a frame, so one is requested in case
        // nothing else asks for it.
        scheduler.scheduleFrame();
    }

    // The session can outlive this state, and the listener captures this, so the subscription ends
    // here.
    void dispose() override { m_listening.cancel(); }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const HistorySurfaceInputs& in = view().inputs();
        tk::BuildContext* at = &context;
        // A copy for the fallback closure, which then doesn't depend on the view still being the
        // same when it is called.
        const VersionHistorySource source = in.source;
        // An action arriving after the dialog is unmounted is answered with false and never
        // reaches the operations. The same check guards the raw context pointer that the closing
        // callback uses.
        return chromeDialogFrame(
            context, kHistoryNormalSize, m_maximized,
            tk::make<ChromeSurface>(
                {.load = chromeDocumentLoad(in.loader, u"chrome/project_revisions"_qs),
                 .fallback = [source](tk::BuildContext&) { return versionHistoryFallback(source); },
                 .path = u"chrome/project_revisions.quorl"_qs,
                 .importLoader = chromeImportLoad(in.loader),
                 .onAction = [this, at, alive = anchor()](const QString& action) {
                     return alive.mounted() &&
                            handleVersionHistoryAction(*m_operations, action,
                                                       [at] { closeDialogAt(*at); });
                 }}));
    }

private:
    bool m_maximized = false;
    std::unique_ptr<VersionHistoryOperations> m_operations;
    Subscription m_listening;
};

std::unique_ptr<tk::StateBase> VersionHistorySurface::createState() const
{
    return std::make_unique<VersionHistorySurfaceState>();
}

// ---- The native dialog

tk::ViewPtr revisionRow(tk::BuildContext& context, const RevisionSummary& revision, bool current,
                        std::function<void()> restore)
{
    // A row ends in either the "current" badge or the restore button, and for the current revision
    // the restore callback is dropped. Keys are built from the revision id, so "r7" gives
    // history-current:r7 or history-restore:r7, and ids must differ within the list.
    const bool russian = isRussianEditor(context);
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const QString label = VersionHistorySession::labelOf(revision);
    const QString detail = revisionDetailLine(revision, russian);
    std::vector<tk::ViewPtr> lines{tk::make<tk::Text>(
        {.data = dialogText(russian, u"Revision ", u"Ревизия ") + label,
         .style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 14, .fontWeight = 600}})};
    // With neither a date nor a file count the detail is empty, and the row then has the title
    // line alone.
    if (!detail.isEmpty())
        lines.push_back(tk::make<tk::Text>(
            {.data = detail, .style = tk::TextStyle{.color = colors.textMuted, .fontSize = 12}}));
    tk::ViewPtr end;
    if (current)
        end = tk::make<tk::Container>(
            {.key = tk::valueKey(Value(u"history-current:"_qs + revision.revisionId)),
             .padding = tk::EdgeInsets::symmetric(6, 2),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .color = colors.success.withOpacity(0.15),
                 .borderRadius = tk::BorderRadius::circular(4)}),
             .child = tk::make<tk::Text>(
                 {.data = dialogText(russian, u"Current", u"Текущая"),
                  .style = tk::TextStyle{
                      .color = colors.success, .fontSize = 11, .fontWeight = 700}})});
    else
        end = tk::make<tk::TextButton>(
            {.key = tk::valueKey(Value(u"history-restore:"_qs + revision.revisionId)),
             .onPressed = std::move(restore),
             .child = tk::make<tk::Text>({.data = dialogText(russian, u"Restore", u"Восстановить")})});
    return tk::make<tk::Padding>(
        {.padding = tk::EdgeInsets::symmetric(0, 8),
         .child = tk::make<tk::Row>(
             {.children = {
                  tk::make<tk::Icon>({.icon = tk::IconData::lucide(0xe1f5),
                                      .size = 16.0,
                                      .color = colors.textMuted}),
                  tk::make<tk::SizedBox>({.width = 10}),
                  tk::make<tk::Expanded>(
                      {.child = tk::make<tk::Column>(
                           {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                            .children = std::move(lines)})}),
                  std::move(end),
              }})});
}

class VersionHistoryNativeView final : public tk::StatefulView {
public:
    TK_VIEW_CLASS(VersionHistoryNativeView)
    explicit VersionHistoryNativeView(VersionHistorySource source)
        : tk::StatefulView(nullptr)
        , m_source(std::move(source))
    {}
    const VersionHistorySource& source() const { return m_source; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    VersionHistorySource m_source;
};

// The list has three stages, read from m_revisions: unset while loading, empty when there is
// nothing to show, filled otherwise.
class VersionHistoryNativeState final : public tk::State<VersionHistoryNativeView> {
public:
    void initState() override
    {
        // The two loads may finish in either order, since each sets only its own field. If the
        // list comes first, its rows all offer a restore until the synced id arrives and turns the
        // matching one into the badge.
        loadList(this, anchor(), view().source());
        loadSynced(this, anchor(), view().source());
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const bool russian = isRussianEditor(context);
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        tk::BuildContext* at = &context;
        return tk::make<tk::AlertDialog>(
            {.title = tk::make<tk::Text>(
                 {.data = dialogText(russian, u"Version history", u"История версий")}),
             .content = tk::make<tk::SizedBox>({.width = kNativeBodyWidth, .child = body(context)}),
             .actions = {tk::make<tk::TextButton>(
                 {.key = tk::valueKey(Value(u"history-close"_qs)),
                  .onPressed = [at] { closeDialogAt(*at); },
                  .autofocus = true,
                  .child = tk::make<tk::Text>({.data = dialogText(russian, u"Close", u"Закрыть")})})},
             .surface = {.backgroundColor = colors.backgroundSurface}});
    }

private:
    tk::ViewPtr body(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        if (!m_revisions)
            return tk::make<tk::SizedBox>(
                {.height = kNativeWaitHeight,
                 .child = tk::make<tk::Center>({.child = tk::make<tk::CircularProgressIndicator>({})})});
        if (m_revisions->empty())
            return tk::make<tk::Center>({.child = tk::make<tk::Text>(
                                             {.data = dialogText(isRussianEditor(context),
                                                           u"No committed revisions yet",
                                                           u"Пока нет зафиксированных ревизий"),
                                              .style = tk::TextStyle{.color = colors.textMuted}})});
        // Rows are built as they scroll into view: a project may have a thousand revisions.
        const tk::Color separator = colors.borderSoft;
        // The list shrinks to its rows, so a short history makes a small dialog, and a long one
        // stops at the height cap and scrolls.
        return tk::make<tk::ConstrainedBox>(
            {.constraints = tk::BoxConstraints{0, kNativeBodyWidth, 0, kNativeListHeight},
             .child = tk::make<tk::ListView>(
                 {.options = {.shrinkWrap = true},
                  .delegate = tk::SliverChildDelegate::separated(
                      [this](tk::BuildContext& inner, int index) { return row(inner, index); },
                      [separator](tk::BuildContext&, int) {
                          return tk::make<tk::Divider>(
                              {.space = 1, .thickness = 1, .color = separator});
                      },
                      int(m_revisions->size()))})});
    }

    tk::ViewPtr row(tk::BuildContext& context, int index)
    {
        // The index counts revisions, not separators, and is valid because the delegate's count is
        // taken from the same vector.
        const RevisionSummary& revision = m_revisions->at(std::size_t(index));
        std::function<void()> restore;
        // The closure captures a copy of the revision, not a reference into m_revisions, so it
        // stays valid if the list is replaced. While a restore is running the callback stays
        // empty, so a second one can't be started from another row.
        if (!m_restoring)
            restore = [this, revision] { (void)confirmAndRestore(this, anchor(), revision); };
        return revisionRow(context, revision, revision.revisionId == m_synced, std::move(restore));
    }

    // Static, with the source taken by value, so the coroutine's frame owns what it needs across
    // the await; self is used only after the anchor says it is mounted.
    static Task<> loadList(VersionHistoryNativeState* self, tk::StateAnchor alive,
                           VersionHistorySource source)
    {
        // With no history function or a failed load this stays empty and is still stored, which
        // ends the spinner and shows the text for an empty history.
        std::vector<RevisionSummary> revisions;
        if (source.revisionHistory) {
            auto loading = source.revisionHistory();
            Result<std::vector<RevisionSummary>> loaded = co_await std::move(loading);
            if (loaded)
                revisions = std::move(*loaded);
        }
        if (alive.mounted())
            self->setState([&] { self->m_revisions = std::move(revisions); });
    }

    static Task<> loadSynced(VersionHistoryNativeState* self, tk::StateAnchor alive,
                             VersionHistorySource source)
    {
        // Without this function m_synced stays unset. An unset optional equals no revision id, so
        // no row is marked as current.
        if (!source.syncedRevisionId)
            co_return;
        auto reading = source.syncedRevisionId();
        std::optional<QString> synced = co_await std::move(reading);
        if (alive.mounted())
            self->setState([&] { self->m_synced = std::move(synced); });
    }

    static Task<> confirmAndRestore(VersionHistoryNativeState* self, tk::StateAnchor alive,
                                    RevisionSummary revision)
    {
        tk::BuildContext* at = &self->context();
        const bool russian = isRussianEditor(*at);
        const QString label = VersionHistorySession::labelOf(revision);
        // The window's context is taken before the first await, because the final toast is shown
        // after this dialog has closed and its own context can no longer be used.
        tk::BuildContext* host = QuorlToast::windowContext();
        tk::RouteFuture asked = tk::showDialog(
            *at, EditorThemeScope::themedLike(*at, [russian, label](tk::BuildContext& inner) {
                return restoreQuestion(inner, russian, label);
            }));
        const Value answer = co_await std::move(asked);
        // Only an explicit true goes on. Cancel answers false, and a question closed without a
        // choice gives no boolean, so both leave the files and the restore buttons as they were.
        if (!alive.mounted() || !answer.isBool() || !answer.toBool())
            co_return;
        // Set only after the confirmation, and never cleared: the dialog closes after the checkout
        // whether it succeeded or not.
        self->setState([self] { self->m_restoring = true; });
        const VersionHistorySource source = self->view().source();
        bool restored = false;
        if (source.checkoutRevision) {
            auto restoring = source.checkoutRevision(revision.revisionId, label);
            const Result<bool> done = co_await std::move(restoring);
            // Success needs both a result without an error and a true value in it. An error, a
            // false value or an absent checkout function all lead to the failure toast.
            restored = done && *done;
        }
        // The user may have closed the dialog during the checkout. From here on only the
        // coroutine's own locals are used, so the toast still appears in that case.
        if (alive.mounted())
            closeDialogAt(self->context());
        if (host)
            QuorlToast::show(*host, restored ? dialogText(russian, u"Restored revision ",
                                                    u"Ревизия ") +
                                                   label +
                                                   (russian ? u" восстановлена"_qs : QString())
                                             : dialogText(russian, u"Couldn't restore the revision",
                                                    u"Не удалось восстановить ревизию"));
    }

    static tk::ViewPtr restoreQuestion(tk::BuildContext& context, bool russian,
                                       const QString& label)
    {
        // The navigator is looked up from the question's own context, so that popping it closes
        // the question and passes the answer to the future awaited in confirmAndRestore.
        tk::NavigatorState* navigator = tk::Navigator::maybeOf(context, true);
        const auto answer = [navigator](bool yes) {
            return [navigator, yes] {
                if (navigator)
                    navigator->pop(Value(yes));
            };
        };
        // The focus starts on Cancel, so the keyboard's default choice is not the one that
        // overwrites files.
        return tk::make<tk::AlertDialog>(
            {.title = tk::make<tk::Text>(
                 {.data = dialogText(russian, u"Restore this revision?", u"Восстановить эту ревизию?")}),
             .content = tk::make<tk::Text>(
                 {.data = russian ? u"Рабочие файлы будут перезаписаны из ревизии "_qs + label +
                                        u". Лишние локальные файлы сохранятся."_qs
                                  : u"This rewrites the working files from revision "_qs + label +
                                        u". Extra local files are kept."_qs}),
             .actions = {tk::make<tk::TextButton>(
                             {.key = tk::valueKey(Value(u"history-restore-cancel"_qs)),
                              .onPressed = answer(false),
                              .autofocus = true,
                              .child = tk::make<tk::Text>({.data = dialogText(russian, u"Cancel", u"Отмена")})}),
                         tk::make<tk::FilledButton>(
                             {.key = tk::valueKey(Value(u"history-restore-confirm"_qs)),
                              .onPressed = answer(true),
                              .child = tk::make<tk::Text>(
                                  {.data = dialogText(russian, u"Restore", u"Восстановить")})})}});
    }

    // Unset means still loading, which differs from a loaded but empty list.
    std::optional<std::vector<RevisionSummary>> m_revisions;
    std::optional<QString> m_synced;
    bool m_restoring = false;
};

std::unique_ptr<tk::StateBase> VersionHistoryNativeView::createState() const
{
    return std::make_unique<VersionHistoryNativeState>();
}

} // namespace

QString revisionDetailLine(const RevisionSummary& revision, bool russian)
{
    QStringList parts;
    if (const QString date = revisionDateText(revision.committedAt); !date.isEmpty())
        parts.append(date);
    // This tests whether a count is present, not whether it is above zero, so a known count of 0
    // is still shown. In Russian a count of 12 without a date gives "12 файлов", with no
    // separator.
    if (revision.fileCount)
        parts.append(russian ? QString::number(*revision.fileCount) + u" файлов"_qs
                             : englishCount(*revision.fileCount, u"file"_qs, u"files"_qs));
    return parts.join(u" · "_qs);
}

tk::ViewPtr versionHistoryFallback(VersionHistorySource source)
{
    return std::make_shared<VersionHistoryNativeView>(std::move(source));
}

Task<> showVersionHistoryDialog(tk::BuildContext& context, VersionHistorySource source,
                                ChromeMarkupLoader loader,
                                std::shared_ptr<VersionHistorySession> session)
{
    // The builder captures the inputs by copy and copies them again for each view it makes, so it
    // can run more than once.
    HistorySurfaceInputs inputs{std::move(session), std::move(source), std::move(loader)};
    tk::RouteFuture closed = showEditorDialog(
        context, [inputs] { return std::make_shared<VersionHistorySurface>(inputs); });
    // The task finishes when the dialog's route closes, so a caller can await it to act after the
    // dialog.
    co_await std::move(closed);
}

} // namespace quorl
