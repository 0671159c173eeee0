/*
 * Turns the issue list from the props into a problems panel: a header with severity badges and
 * actions above a lazily built list of file groups. The issues belong to the owner; the panel
 * itself keeps only the chosen filter, and a change of it rebuilds header and list. Each issue
 * tile runs its fix or ignore as a task of the owner, with a busy flag and a lifetime token of its
 * own. Awaits go through that token, and after one that yields nothing the coroutine must not
 * touch the state. Failures of these tasks are logged, not shown in the panel.
 */
#include "code_editor/diagnostics_panel_widget.h"

#include "design_tokens/editor_pressable.h"
#include "design_tokens/quorl_editor_theme.h"
#include "diagnostics/diagnostic_catalogue.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "async/lifetime.h"
#include "toolkit/material/dialog.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/widgets/animated_switcher.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

#include <QDebug>

#include <map>

namespace quorl {

// ---- Filtering and grouping

std::vector<QuorlIssue> filterIssues(const std::vector<QuorlIssue>& issues, ProblemsFilter filter)
{
    // Hints have no filter of their own and pass with info. The input order is kept, so a sorted
    // list stays sorted.
    std::vector<QuorlIssue> shown;
    for (const QuorlIssue& issue : issues) {
        const DiagnosticSeverity s = issue.severity;
        const bool passes =
            filter == ProblemsFilter::none ||
            (filter == ProblemsFilter::error && s == DiagnosticSeverity::error) ||
            (filter == ProblemsFilter::warning && s == DiagnosticSeverity::warning) ||
            (filter == ProblemsFilter::info &&
             (s == DiagnosticSeverity::info || s == DiagnosticSeverity::hint));
        if (passes)
            shown.push_back(issue);
    }
    return shown;
}

std::vector<std::pair<QString, std::vector<QuorlIssue>>>
groupIssuesByFile(const std::vector<QuorlIssue>& issues)
{
    // QString's operator< compares code units, so upper case sorts before lower case.
    std::map<QString, std::vector<QuorlIssue>> byFile;
    // The first issue of a file creates its group. Within a group the issues keep their order from
    // the input, and only the files are reordered.
    for (const QuorlIssue& issue : issues)
        byFile[issue.file].push_back(issue);
    // Copied into a vector because the list builder needs access by index, which a map does not
    // offer.
    return {byFile.begin(), byFile.end()};
}

namespace {

bool issueIsFixable(const QuorlIssue& issue)
{
    // Decided by the catalogue entry of the code, not by whether this issue carries fixes of its
    // own. The tile's Fix button and the header's count both use this test and so agree.
    return diagnosticSpecFor(issue.code).autofixable;
}

bool issueRevealsData(const QuorlIssue& issue)
{
    return diagnosticSpecFor(issue.code).reveal.has_value();
}

} // namespace

int fixableIssueCount(const std::vector<QuorlIssue>& issues)
{
    // Counts within the list it is given. The header passes the unfiltered issues, so the number
    // on the button stays the same when a filter is chosen.
    return int(std::count_if(issues.begin(), issues.end(), issueIsFixable));
}

QString issueLocationText(const QuorlIssue& issue)
{
    return u"Ln "_qs + QString::number(issue.range.start.line + 1) + u"  ["_qs +
           wireCode(issue.code) + u']';
}

namespace {

using tk::make;
using tk::ViewPtr;

// Fixed colours for the filled buttons and their labels; they do not follow the editor theme as
// the rest of the panel does.
constexpr tk::Color kProblemsOrange{0xFFE8821B};
constexpr tk::Color kProblemsWhite{0xFFFFFFFF};

tk::TextStyle problemsText(tk::Color color, double size, int weight = 400)
{
    tk::TextStyle style;
    style.color = color;
    style.fontFamily = QString::fromUtf16(kQuorlInterfaceFontFamily);
    style.fontSize = size;
    style.fontWeight = weight;
    return style;
}

ViewPtr problemsLabel(const QString& text, tk::Color color, double size = 12,
                      int weight = 400)
{
    // Stays on one line and is cut with an ellipsis. In a row that is too narrow this works only
    // if the label sits in a Flexible, which gives it a bounded width.
    return make<tk::Text>({.data = text,
                           .style = problemsText(color, size, weight),
                           .softWrap = false,
                           .overflow = tk::TextOverflow::ellipsis,
                           .maxLines = 1});
}

ViewPtr problemsIcon(char32_t codePoint, tk::Color color, double size)
{
    return make<tk::Icon>({.icon = tk::IconData::lucide(codePoint), .size = size, .color = color});
}

ViewPtr problemsGap(double width)
{
    return make<tk::SizedBox>({.width = width});
}

ViewPtr smallSpinner(tk::Color color)
{
    return make<tk::SizedBox>(
        {.width = 10,
         .height = 10,
         .child = make<tk::CircularProgressIndicator>({.color = color, .strokeWidth = 1.5})});
}

// Lucide glyphs.
constexpr char32_t kGlyphCircleX = 0xE084;
constexpr char32_t kGlyphTriangleAlert = 0xE193;
constexpr char32_t kGlyphInfo = 0xE0F9;
constexpr char32_t kGlyphLightbulb = 0xE1C2;
constexpr char32_t kGlyphFile = 0xE0C0;
constexpr char32_t kGlyphX = 0xE1B2;

struct SeverityLook {
    char32_t glyph;
    tk::Color color;
};

SeverityLook severityLook(DiagnosticSeverity severity, const QuorlColors& colors)
{
    // As there is no default, hint leaves by break and shares the last return with values outside
    // the enumeration.
    switch (severity) {
    case DiagnosticSeverity::error:
        return {kGlyphCircleX, colors.error};
    case DiagnosticSeverity::warning:
        return {kGlyphTriangleAlert, colors.warning};
    case DiagnosticSeverity::info:
        return {kGlyphInfo, colors.primary};
    case DiagnosticSeverity::hint:
        break;
    }
    return {kGlyphLightbulb, colors.textMuted};
}

QString issueKeyText(const QuorlIssue& issue)
{
    // Uses the stored 0-based position, unlike issueLocationText(). An issue that moves to another
    // line gets another key and with it a new tile, which starts with a fresh busy flag.
    return issue.file + u':' + QString::number(issue.range.start.line) + u':' +
           QString::number(issue.range.start.column) + u':' + wireCode(issue.code);
}

void logProblemsFailure(const char* what, const Error& error)
{
    qWarning().noquote() << "[Problems]" << what << "failed:" << error.message;
}

// ---- The ignore reason dialog: pops a text (the trimmed reason, empty for "No reason") or
// nothing when cancelled.

class ProblemsIgnoreDialog final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
    };
    TK_VIEW_CLASS(ProblemsIgnoreDialog)
    explicit ProblemsIgnoreDialog(Props props)
        : tk::StatefulView(props.key)
    {}
    std::unique_ptr<tk::StateBase> createState() const override;
};

class ProblemsIgnoreDialogState final : public tk::State<ProblemsIgnoreDialog> {
public:
    // Created once here and not in build(), so that a rebuild after each keystroke keeps the same
    // focus node and the field does not lose the focus.
    void initState() override { m_focus = std::make_shared<tk::FocusNode>(); }

    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const EditorLocalizations& texts = EditorLocalizations::of(context);
        // Judged on the trimmed text: a reason of spaces alone leaves the Ignore action without a
        // callback.
        const bool canIgnore = !reason().isEmpty();
        std::vector<ViewPtr> field;
        // The hint is the first child of the stack and so lies under the text field. It tests the
        // untrimmed text, so a single typed space already hides the hint while Ignore remains off.
        if (m_reason.text().isEmpty())
            field.push_back(problemsLabel(texts.text(u"ignoreReasonHint"), colors.textFaint));
        field.push_back(make<tk::EditableText>({.controller = &m_reason,
                                                .focusNode = m_focus,
                                                .style = problemsText(colors.textPrimary, 12),
                                                .autofocus = true,
                                                .cursorColor = colors.primary,
                                                .selectionColor = colors.backgroundActive,
                                                .onChanged = [this](const QString&) { setState(); },
                                                .onSubmitted = [this](const QString&) {
                                                    // Enter follows the same rule as the Ignore action;
                                                    // with a blank reason the dialog stays open.
                                                    if (!reason().isEmpty())
                                                        close(Value(reason()));
                                                }}));
        auto input = make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(8, 6),
             .decoration = tk::BoxDecoration::make(
                 {.color = colors.backgroundPage,
                  .border = tk::Border::all({.color = colors.border, .width = 1}),
                  .borderRadius = tk::BorderRadius::circular(4)}),
             .width = 320,
             .child = make<tk::Stack>({.children = std::move(field)})});
        // The first two actions differ in the kind of value they pop: cancel gives a default
        // Value, "no reason" a Value holding a string. ignore() relies on this difference, so the
        // two must not be merged.
        return make<tk::AlertDialog>(
            {.title = problemsLabel(texts.text(u"ignoreReasonTitle"), colors.textPrimary, 14,
                                    600),
             .content = std::move(input),
             .actions = {action(u"ignore:cancel"_qs, texts.text(u"ignoreReasonCancel"),
                                colors.textSecondary, [this] { close(Value()); }),
                         action(u"ignore:none"_qs, texts.text(u"ignoreReasonNone"), colors.error,
                                [this] { close(Value(QString())); }),
                         action(u"ignore:ok"_qs, texts.text(u"ignoreReasonIgnore"),
                                canIgnore ? colors.primary : colors.textFaint,
                                canIgnore ? std::function<void()>([this] { close(Value(reason())); })
                                          : std::function<void()>())},
             .surface = {.backgroundColor = colors.backgroundElevated}});
    }

private:
    [[nodiscard]] QString reason() const { return m_reason.text().trimmed(); }

    ViewPtr action(const QString& key, const QString& text, tk::Color color,
                   std::function<void()> onTap)
    {
        return editorPressable(
            {.key = tk::valueKey(Value(key)),
             .child = make<tk::Padding>({.padding = tk::EdgeInsets::symmetric(8, 6),
                                         .child = problemsLabel(text, color, 12, 500)}),
             .onTap = std::move(onTap)});
    }

    void close(Value decision)
    {
        // Looks the navigator up at the time of the tap; if none is found, nothing is popped.
        if (tk::NavigatorState* navigator = tk::Navigator::maybeOf(context(), true))
            navigator->pop(std::move(decision));
    }

    tk::TextEditingController m_reason;
    tk::FocusNodePtr m_focus;
};

std::unique_ptr<tk::StateBase> ProblemsIgnoreDialog::createState() const
{
    return std::make_unique<ProblemsIgnoreDialogState>();
}

// ---- One issue

class ProblemsIssueTile final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        // The tile keeps its own copy of the issue, so it does not depend on the panel's list or
        // on the groups made from it.
        QuorlIssue issue{};
        std::function<void(const QuorlIssue&)> onOpenIssue{};
        // Both task callbacks take the issue by value, because a task can still be running after
        // the tile was rebuilt with other props or removed.
        std::function<Task<Result<void>>(QuorlIssue)> onFix{};
        std::function<Task<Result<void>>(QuorlIssue, QString)> onIgnore{};
        std::function<void(const QuorlIssue&)> onRevealData{};
    };
    TK_VIEW_CLASS(ProblemsIssueTile)
    explicit ProblemsIssueTile(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class ProblemsIssueTileState final : public tk::State<ProblemsIssueTile> {
public:
    // Ends the token when the tile goes away, for example because its fix removed the issue. The
    // guarded awaits below then yield nothing, and their coroutines return without using this
    // state.
    void dispose() override { m_lifetime.end(); }

    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const EditorLocalizations& texts = EditorLocalizations::of(context);
        const QuorlIssue& issue = view().props().issue;
        const SeverityLook look = severityLook(issue.severity, colors);
        const QString key = issueKeyText(issue);
        // Tests the prefix, so "ru" and "ru_RU" both match. An issue without a Russian message
        // falls back to the general one.
        const bool russian = texts.localeName().startsWith(u"ru"_qs);
        const QString message =
            russian && issue.messageRu ? *issue.messageRu : issue.message;

        // The location is the flexible part of this row, so it is shortened first and the buttons
        // keep their width.
        std::vector<ViewPtr> meta{make<tk::Flexible>(
            {.child = problemsLabel(issueLocationText(issue), colors.textMuted, 11)})};
        // Needs both a code marked as fixable and a callback from the owner; otherwise the button
        // is left out rather than shown disabled.
        if (issueIsFixable(issue) && view().props().onFix) {
            meta.push_back(problemsGap(8));
            meta.push_back(filledButton(u"problems:fix:"_qs + key, texts.text(u"problemsFix"),
                                        [this] { (void)fix(); }));
        }
        if (issueRevealsData(issue) && view().props().onRevealData) {
            meta.push_back(problemsGap(6));
            meta.push_back(filledButton(u"problems:data:"_qs + key, texts.text(u"problemsData"),
                                        [this] {
                                            // Reads the callback and the issue from the view again
                                            // at the time of the tap, so a rebuild in between
                                            // cannot leave the handler with old props.
                                            if (view().props().onRevealData)
                                                view().props().onRevealData(view().props().issue);
                                        },
                                        /*busyShown=*/false));
        }
        meta.push_back(problemsGap(6));
        meta.push_back(outlinedButton(colors, u"problems:ignore:"_qs + key,
                                      texts.text(u"problemsIgnore"), [this] { (void)ignore(); }));

        auto body = make<tk::Row>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::start,
             .children = {
                 make<tk::Padding>({.padding = tk::EdgeInsets::only(0, 2, 0, 0),
                                    .child = problemsIcon(look.glyph, look.color, 13)}),
                 problemsGap(8),
                 make<tk::Expanded>(
                     {.child = make<tk::Column>(
                          {.mainAxisSize = tk::MainAxisSize::min,
                           .crossAxisAlignment = tk::CrossAxisAlignment::start,
                           .children = {make<tk::Text>(
                                            {.data = message,
                                             .style = problemsText(colors.textSecondary, 12)}),
                                        make<tk::SizedBox>({.height = 4}),
                                        make<tk::Row>({.children = std::move(meta)})}})})}});
        return editorPressable(
            {.key = tk::valueKey(Value(u"problems:issue:"_qs + key)),
             .child = make<tk::Padding>(
                 {.padding = tk::EdgeInsets::only(28, 4, 12, 4), .child = std::move(body)}),
             .onTap = [this] {
                 if (view().props().onOpenIssue)
                     view().props().onOpenIssue(view().props().issue);
             }});
    }

private:
    ViewPtr filledButton(const QString& key, const QString& text, std::function<void()> onTap,
                         bool busyShown = true)
    {
        // Busy applies only to buttons that take part in it, so one helper serves both Fix and the
        // data button.
        const bool busy = busyShown && m_busy;
        return editorPressable(
            {.key = tk::valueKey(Value(key)),
             .child = make<tk::Container>(
                 {.padding = tk::EdgeInsets::symmetric(8, 2),
                  .decoration = tk::BoxDecoration::make(
                      {.color = kProblemsOrange, .borderRadius = tk::BorderRadius::circular(4)}),
                  .child = busy ? smallSpinner(kProblemsWhite)
                                : problemsLabel(text, kProblemsWhite, 11, 500)}),
             .onTap = busy ? std::function<void()>() : std::move(onTap)});
    }

    ViewPtr outlinedButton(const QuorlColors& colors, const QString& key, const QString& text,
                           std::function<void()> onTap)
    {
        return editorPressable(
            {.key = tk::valueKey(Value(key)),
             .child = make<tk::Container>(
                 {.padding = tk::EdgeInsets::symmetric(8, 2),
                  .decoration = tk::BoxDecoration::make(
                      {.color = colors.backgroundElevated,
                       .border = tk::Border::all({.color = colors.border, .width = 1}),
                       .borderRadius = tk::BorderRadius::circular(4)}),
                  .child = m_busy ? smallSpinner(colors.textSecondary)
                                  : problemsLabel(text, colors.textSecondary, 11)}),
             .onTap = m_busy ? std::function<void()>() : std::move(onTap)});
    }

    Task<> fix()
    {
        // The buttons already lose their callback while busy; this check also covers a call that
        // arrives before the rebuild.
        if (m_busy || !view().props().onFix)
            co_return;
        auto running = runBusy("fix", view().props().onFix(view().props().issue));
        co_await std::move(running);
    }

    Task<> ignore()
    {
        if (m_busy || !view().props().onIgnore)
            co_return;
        // The tile is not busy while the dialog is open, since the flag is set only in runBusy().
        // The dialog can outlast the tile, which is why its result is awaited through the token.
        auto asking = m_lifetime.guard(tk::routeResult(tk::showDialog(
            context(), [](tk::BuildContext&) { return make<ProblemsIgnoreDialog>({}); })));
        const std::optional<Value> decision = co_await std::move(asking);
        // An empty optional means that the tile is gone, and a value that is no string means that
        // the dialog was cancelled. In both cases the issue stays as it is.
        if (!decision || !decision->isString())
            co_return;
        // The props are read after the dialog has closed, so the issue passed on is the one the
        // tile shows at that moment. An accepted decision without a reason arrives as an empty
        // string.
        auto running = runBusy(
            "ignore", view().props().onIgnore(view().props().issue, decision->toString()));
        co_await std::move(running);
    }

    // Busy while the action runs; the mark clears whether it succeeded or failed.
    Task<> runBusy(const char* what, Task<Result<void>> action)
    {
        // Set before the first await, so that a second tap finds the flag already up.
        m_busy = true;
        setState();
        auto running = m_lifetime.guard(std::move(action));
        const std::optional<Result<void>> outcome = co_await std::move(running);
        // Without an outcome the state has ended. Returning here, before the flag and setState()
        // are touched, is what makes the order of these lines matter.
        if (!outcome)
            co_return;
        m_busy = false;
        setState();
        // The outer optional tells whether the tile still lives, the inner result whether the
        // action succeeded. After a failure the tile is usable again and the action can be
        // repeated.
        if (!*outcome)
            logProblemsFailure(what, outcome->error());
    }

    bool m_busy = false;
    LifetimeToken m_lifetime;
};

std::unique_ptr<tk::StateBase> ProblemsIssueTile::createState() const
{
    return std::make_unique<ProblemsIssueTileState>();
}

// ---- Fix all

class ProblemsFixAllButton final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString label{};
        // A copy of the panel's list from the last build, refreshed each time the header is built
        // anew.
        std::vector<QuorlIssue> issues{};
        std::function<Task<Result<void>>(std::vector<QuorlIssue>)> onFixAll{};
    };
    TK_VIEW_CLASS(ProblemsFixAllButton)
    explicit ProblemsFixAllButton(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class ProblemsFixAllButtonState final : public tk::State<ProblemsFixAllButton> {
public:
    // The button disappears once no fixable issue is left, which may happen while its own task is
    // still running. Ending the token keeps that task's result away from the removed state.
    void dispose() override { m_lifetime.end(); }

    ViewPtr build(tk::BuildContext&) override
    {
        return editorPressable(
            {.child = make<tk::Container>(
                 {.padding = tk::EdgeInsets::symmetric(10, 3),
                  .decoration = tk::BoxDecoration::make(
                      {.color = kProblemsOrange, .borderRadius = tk::BorderRadius::circular(4)}),
                  .child = m_busy ? smallSpinner(kProblemsWhite)
                                  : problemsLabel(view().props().label, kProblemsWhite, 11, 500)}),
             .onTap = m_busy ? std::function<void()>() : [this] { (void)fixAll(); }});
    }

private:
    Task<> fixAll()
    {
        if (m_busy || !view().props().onFixAll)
            co_return;
        m_busy = true;
        setState();
        // Hands over the whole list from the props, including issues that are not fixable and
        // those hidden by the filter; the number in the label covers the fixable ones only.
        auto running = m_lifetime.guard(view().props().onFixAll(view().props().issues));
        const std::optional<Result<void>> outcome = co_await std::move(running);
        // The same rule as in the tile: no outcome means that the state has ended, and nothing of
        // it may be touched.
        if (!outcome)
            co_return;
        m_busy = false;
        setState();
        if (!*outcome)
            logProblemsFailure("fix all", outcome->error());
    }

    bool m_busy = false;
    LifetimeToken m_lifetime;
};

std::unique_ptr<tk::StateBase> ProblemsFixAllButton::createState() const
{
    return std::make_unique<ProblemsFixAllButtonState>();
}

// ---- The panel

class DiagnosticsPanelWidgetState final : public tk::State<DiagnosticsPanelWidget> {
public:
    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const EditorLocalizations& texts = EditorLocalizations::of(context);
        // Header and separator have fixed heights, 32 and 1, and the body takes what remains. The
        // Expanded is needed, because a list inside a column has no height limit of its own.
        return make<tk::ColoredBox>(
            {.color = colors.backgroundSurface,
             .child = make<tk::Column>(
                 {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                  .children = {header(colors, texts),
                               make<tk::Container>({.color = colors.border, .height = 1}),
                               make<tk::Expanded>({.child = body(colors, texts)})}})});
    }

private:
    ViewPtr header(const QuorlColors& colors, const EditorLocalizations& texts)
    {
        const std::vector<QuorlIssue>& issues = view().props().issues;
        // Counts the unfiltered issues, so the badges keep their numbers while a filter is on.
        // With 2 errors, 1 warning, 1 info and 3 hints they show 2, 1 and 4, in line with
        // filterIssues(), which puts hints with info.
        const auto count = [&issues](std::initializer_list<DiagnosticSeverity> severities) {
            return int(std::count_if(issues.begin(), issues.end(), [&](const QuorlIssue& issue) {
                return std::find(severities.begin(), severities.end(), issue.severity) !=
                       severities.end();
            }));
        };
        std::vector<ViewPtr> row{
            problemsLabel(texts.text(u"problemsTitle"), colors.textPrimary, 12,
                          600),
            problemsGap(10)};
        addBadge(row, ProblemsFilter::error, count({DiagnosticSeverity::error}), kGlyphCircleX,
                 colors.error);
        addBadge(row, ProblemsFilter::warning, count({DiagnosticSeverity::warning}),
                 kGlyphTriangleAlert, colors.warning);
        addBadge(row, ProblemsFilter::info,
                 count({DiagnosticSeverity::info, DiagnosticSeverity::hint}), kGlyphInfo,
                 colors.primary);
        // The way back to the full list, present only while a filter is on. A tap on the active
        // badge does the same.
        if (m_filter != ProblemsFilter::none) {
            row.push_back(editorPressable(
                {.key = tk::valueKey(Value(u"problems:all"_qs)),
                 .child = make<tk::Container>(
                     {.padding = tk::EdgeInsets::symmetric(8, 2),
                      .decoration = tk::BoxDecoration::make(
                          {.border = tk::Border::all({.color = colors.border, .width = 1}),
                           .borderRadius = tk::BorderRadius::circular(8)}),
                      .child =
                          problemsLabel(texts.text(u"problemsAll"), colors.textSecondary, 11)}),
                 .onTap = [this] { setFilter(ProblemsFilter::none); }}));
        }
        // An empty expanding cell that takes up the free width and so pushes the following buttons
        // to the right edge.
        row.push_back(make<tk::Expanded>({.child = problemsGap(0)}));
        // Both conditions are required: at least one fixable issue among all issues, filtered or
        // not, and an owner that handles the action.
        if (const int fixable = fixableIssueCount(issues); fixable > 0 && view().props().onFixAll) {
            row.push_back(make<ProblemsFixAllButton>({.key = tk::valueKey(Value(u"problems:fixAll"_qs)),
                                                      .label = texts.diagnosticsFixAll(fixable),
                                                      .issues = issues,
                                                      .onFixAll = view().props().onFixAll}));
            row.push_back(problemsGap(8));
        }
        row.push_back(editorPressable(
            {.key = tk::valueKey(Value(u"problems:close"_qs)),
             .child = make<tk::Padding>({.padding = tk::EdgeInsets::all(3),
                                         .child = problemsIcon(kGlyphX, colors.textSecondary, 14)}),
             .onTap = [this] {
                 if (view().props().onClose)
                     view().props().onClose();
             }}));
        return make<tk::Container>({.padding = tk::EdgeInsets::symmetric(12, 0),
                                    .height = 32,
                                    .child = make<tk::Row>({.children = std::move(row)})});
    }

    void addBadge(std::vector<ViewPtr>& row, ProblemsFilter severity, int count, char32_t glyph,
                  tk::Color color)
    {
        const bool active = m_filter == severity;
        // Three looks are possible: normal while no filter is on, tinted for the chosen severity,
        // and faded for the others.
        const bool dimmed = m_filter != ProblemsFilter::none && !active;
        // A severity without issues is hidden only while no filter is on. With the error filter
        // chosen and 0 warnings, the warning badge stays, faded, with a 0. The active badge stays
        // too when its last issue goes, so the filter can still be switched off there.
        if (count == 0 && !active && !dimmed)
            return;
        const tk::Color shown = dimmed ? color.withOpacity(0.45) : color;
        // Indexed by the filter's enum value, so the names must keep the order of ProblemsFilter,
        // and a new filter needs an entry here. They form the badge's key and are not shown to the
        // user.
        static const char16_t* const kNames[] = {u"none", u"error", u"warning", u"info"};
        row.push_back(editorPressable(
            {.key = tk::valueKey(
                 Value(u"problems:badge:"_qs + QString::fromUtf16(kNames[int(severity)]))),
             .child = make<tk::Container>(
                 {.padding = tk::EdgeInsets::symmetric(6, 2),
                  .decoration = tk::BoxDecoration::make(
                      {.color = active ? color.withOpacity(0.16) : tk::Color::transparent(),
                       .borderRadius = tk::BorderRadius::circular(4)}),
                  .child = make<tk::Row>(
                      {.mainAxisSize = tk::MainAxisSize::min,
                       .children = {problemsIcon(glyph, shown, 12), problemsGap(4),
                                    problemsLabel(QString::number(count), shown, 11, 500)}})}),
             .onTap = [this, severity] {
                 // Compares with the filter at the time of the tap: a second tap on the same badge
                 // clears it, a tap on another badge switches over directly.
                 setFilter(m_filter == severity ? ProblemsFilter::none : severity);
             }}));
        row.push_back(problemsGap(4));
    }

    void setFilter(ProblemsFilter filter)
    {
        m_filter = filter;
        setState();
    }

    ViewPtr body(const QuorlColors& colors, const EditorLocalizations& texts)
    {
        const std::vector<QuorlIssue>& issues = view().props().issues;
        // Shared, because the list calls its builder for rows as they are needed, after this
        // method has returned. The groups are worked out anew on each build, from the current
        // issues and filter.
        auto groups =
            std::make_shared<const std::vector<std::pair<QString, std::vector<QuorlIssue>>>>(
                groupIssuesByFile(filterIssues(issues, m_filter)));
        if (groups->empty()) {
            return make<tk::Center>({.child = problemsLabel(
                                         texts.text(issues.empty() ? u"problemsNone"
                                                                   : u"problemsNothingMatches"),
                                         colors.textMuted, 12)});
        }
        // Only a reference here, but the lambda below captures it by copy. The builder therefore
        // has its own props, whose callbacks stay valid when the view is replaced.
        const DiagnosticsPanelWidget::Props& props = view().props();
        return make<tk::ListView>(
            {.delegate = tk::SliverChildDelegate::builderOf(
                 [groups, props](tk::BuildContext& context, int index) -> ViewPtr {
                     return fileGroup(context, (*groups)[std::size_t(index)], props);
                 },
                 int(groups->size()))});
    }

    static ViewPtr fileGroup(tk::BuildContext& context,
                             const std::pair<QString, std::vector<QuorlIssue>>& group,
                             const DiagnosticsPanelWidget::Props& props)
    {
        // The method is static and gets all it needs as arguments, so the late calls from the
        // builder do not depend on the panel's state. The colours are looked up through the
        // builder's own context.
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        std::vector<ViewPtr> rows{make<tk::Padding>(
            {.padding = tk::EdgeInsets::symmetric(12, 4),
             .child = make<tk::Row>(
                 {.children = {problemsIcon(kGlyphFile, colors.textMuted, 12), problemsGap(6),
                               make<tk::Flexible>({.child = problemsLabel(
                                                       group.first, colors.textPrimary, 12,
                                                       500)}),
                               problemsGap(6),
                               problemsLabel(QString::number(group.second.size()),
                                             colors.textFaint, 11)}})})};
        for (const QuorlIssue& issue : group.second) {
            rows.push_back(make<ProblemsIssueTile>(
                {.key = tk::valueKey(Value(u"tile:"_qs + issueKeyText(issue))),
                 .issue = issue,
                 .onOpenIssue = props.onOpenIssue,
                 .onFix = props.onFix,
                 .onIgnore = props.onIgnore,
                 .onRevealData = props.onRevealData}));
        }
        return make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                 .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                 .children = std::move(rows)});
    }

    // Held in the state, so it survives new issue lists from the owner; a fresh panel starts
    // without a filter.
    ProblemsFilter m_filter = ProblemsFilter::none;
};

} // namespace

std::unique_ptr<tk::StateBase> DiagnosticsPanelWidget::createState() const
{
    return std::make_unique<DiagnosticsPanelWidgetState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::DiagnosticsPanelWidget)
