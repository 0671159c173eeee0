/*
 * Builds the editor's status bar as a single row from the props, with no state of its own. The
 * file name and cursor position stand at the left; a stretching gap pushes the problem counts,
 * product name and version to the right. Parts whose props are absent or zero are left out
 * together with their gaps, so the row closes up.
 */
#include "code_editor/status_bar_widget.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

tk::ViewPtr statusText(const QString& text)
{
    tk::TextStyle style;
    style.color = tk::Color(0xFFFFFFFF);
    style.fontFamily = QString::fromUtf16(kQuorlInterfaceFontFamily);
    style.fontSize = 12.0;
    return tk::make<tk::Text>({.data = text, .style = style, .softWrap = false});
}

// A width of 0 is useful too: it serves as the empty child of the stretching gap.
tk::ViewPtr statusGap(double width)
{
    return tk::make<tk::SizedBox>({.width = width});
}

} // namespace

tk::ViewPtr StatusBarWidget::build(tk::BuildContext& context) const
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const EditorLocalizations& texts = EditorLocalizations::of(context);
    std::vector<tk::ViewPtr> row;
    if (m_props.fileName) {
        row.push_back(statusText((m_props.dirty ? u"● "_qs : QString()) + *m_props.fileName));
        row.push_back(statusGap(16));
    }
    // One position would say little about several cursors, so their number takes its place. Line
    // and column are 0-based in the props: 9 and 0 are shown as 10 and 1.
    if (m_props.cursorCount > 1)
        row.push_back(statusText(texts.statusCursors(m_props.cursorCount)));
    else
        row.push_back(statusText(texts.text(u"statusLine") + QString::number(m_props.line + 1) +
                                 texts.text(u"statusColumn") +
                                 QString::number(m_props.column + 1)));
    // Takes all the free width, which moves everything added after it to the right edge.
    row.push_back(tk::make<tk::Expanded>({.child = statusGap(0)}));
    // Collected apart from the row, since the parts may have to become one clickable child.
    std::vector<tk::ViewPtr> problems;
    if (m_props.errorCount > 0) {
        problems.push_back(statusText(u"⊗"_qs));
        problems.push_back(statusGap(3));
        problems.push_back(statusText(QString::number(m_props.errorCount)));
        problems.push_back(statusGap(8));
    }
    if (m_props.warningCount > 0) {
        problems.push_back(statusText(u"⚠"_qs));
        problems.push_back(statusGap(3));
        problems.push_back(statusText(QString::number(m_props.warningCount)));
        problems.push_back(statusGap(8));
    }
    // The group gets the hand cursor and the tap only if there is a problem to show and a callback
    // to run. Opaque hit testing lets the gaps between the symbols react as well.
    if (!problems.empty() && m_props.onToggleProblems) {
        row.push_back(tk::make<tk::MouseRegion>(
            {.cursor = tk::MouseCursor::click,
             .child = tk::make<tk::GestureDetector>(
                 {.child = tk::make<tk::Row>(
                      {.mainAxisSize = tk::MainAxisSize::min, .children = std::move(problems)}),
                  .behavior = tk::HitTestBehavior::opaque,
                  .onTap = m_props.onToggleProblems})}));
    } else {
        // Without a callback the same parts join the row directly, as plain text.
        for (tk::ViewPtr& part : problems)
            row.push_back(std::move(part));
    }
    row.push_back(statusText(u"QUORL"_qs));
    // The text has a place for both values, so it is shown only when both are known.
    if (m_props.version && m_props.buildNumber) {
        row.push_back(statusGap(12));
        row.push_back(statusText(texts.text(u"statusVersion")
                                     .replace(u"{version}"_qs, *m_props.version)
                                     .replace(u"{build}"_qs, *m_props.buildNumber)));
    }
    return tk::make<tk::Container>({.padding = tk::EdgeInsets::symmetric(12, 0),
                                    .color = colors.primary,
                                    .height = 24,
                                    .child = tk::make<tk::Row>({.children = std::move(row)})});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::StatusBarWidget)
