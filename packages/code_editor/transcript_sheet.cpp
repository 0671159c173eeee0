/*
 * Shows a subtitle draft as a sheet of rows with a save button above them. A tap on a speaker
 * changes the draft, the draft notifies the state, and the state rebuilds from the draft's current
 * lines. Each build compares the draft's text with m_saved to decide whether there is something to
 * save. save() passes that text to the host through onSave and, once the host reports success,
 * makes it the new m_saved.
 */
#include "code_editor/transcript_sheet.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "async/lifetime.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_views.h"

#include <cmath>

namespace quorl {

QString subtitleTimeText(double seconds)
{
    // Rounds to tenths before splitting, so that a carry reaches the minutes: 59.96 becomes 600
    // tenths and reads 1:00.0, not 0:60.0. Negative times read 0:00.0, and there is no hour part,
    // so 3661 seconds read 61:01.0.
    const qint64 tenths = std::llround(std::max(0.0, seconds) * 10);
    const qint64 minutes = tenths / 600;
    const qint64 rest = tenths % 600;
    return QStringLiteral("%1:%2.%3")
        .arg(minutes)
        .arg(rest / 10, 2, 10, QLatin1Char('0'))
        .arg(rest % 10);
}

namespace {

using tk::make;
using tk::ViewPtr;

tk::TextStyle sheetStyle(tk::Color color, double size, bool monospace = false, int weight = 400)
{
    tk::TextStyle style;
    style.color = color;
    style.fontFamily =
        QString::fromUtf16(monospace ? kQuorlCodeFontFamily : kQuorlInterfaceFontFamily);
    style.fontSize = size;
    style.fontWeight = weight;
    return style;
}

// Held to one line and cut with an ellipsis, so a long speaker name does not make its row taller.
ViewPtr sheetLabel(const QString& text, const tk::TextStyle& style)
{
    return make<tk::Text>({.data = text,
                           .style = style,
                           .softWrap = false,
                           .overflow = tk::TextOverflow::ellipsis,
                           .maxLines = 1});
}

// The opaque hit test lets the padding take taps as well, which makes the target 22 wide around a
// glyph of 14.
ViewPtr sheetIconButton(const QString& key, char32_t glyph, tk::Color color,
                        std::function<void()> onTap)
{
    return make<tk::MouseRegion>(
        {.cursor = tk::MouseCursor::click,
         .child = make<tk::GestureDetector>(
             {.key = tk::valueKey(Value(key)),
              .child = make<tk::Padding>(
                  {.padding = tk::EdgeInsets::all(4),
                   .child = make<tk::Icon>(
                       {.icon = tk::IconData::lucide(glyph), .size = 14, .color = color})}),
              .behavior = tk::HitTestBehavior::opaque,
              .onTap = std::move(onTap)})});
}

class TranscriptSheetState final : public tk::State<TranscriptSheet> {
public:
    // Hands the draft's text to the host; the sheet keeps it as saved when the host wrote it.
    Task<> save();

    void initState() override
    {
        // The baseline and the listener are taken once, from the draft present when the state
        // starts. A different draft therefore needs a new state; otherwise changes would be
        // compared with the old text and the new draft would not be listened to.
        if (const auto& draft = view().props().draft) {
            m_saved = draft->toJsonl();
            m_listening = draft->addListener([this] { setState(); });
        }
    }
    void dispose() override
    {
        // The callback captures this, and the draft is shared and may outlive the state, so it has
        // to stop listening here. Ending the lifetime makes a save that is still waiting return
        // without touching the state.
        m_listening.cancel();
        m_lifetime.end();
    }

    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const EditorLocalizations& texts = EditorLocalizations::of(context);
        const std::shared_ptr<SubtitleDraft>& draft = view().props().draft;
        if (!draft)
            return make<tk::SizedBox>({});
        // Compares texts instead of keeping a flag, so cycling a speaker from anna to boris and
        // back to anna turns the button off again.
        const bool changed = draft->toJsonl() != m_saved;
        std::vector<ViewPtr> rows;
        for (int i = 0; i < int(draft->lines().size()); ++i)
            rows.push_back(lineRow(colors, draft->lines()[std::size_t(i)], i));
        // The same condition picks the colours and the tap handler. With nothing to save, or while
        // a save is running, the handler is an empty function and the button looks faint.
        auto saveButton = make<tk::GestureDetector>(
            {.key = tk::valueKey(Value(u"subtitles:save"_qs)),
             .child = make<tk::Container>(
                 {.padding = tk::EdgeInsets::symmetric(10, 4),
                  .decoration = tk::BoxDecoration::make(
                      {.color = changed && !m_saving ? colors.primary : colors.backgroundElevated,
                       .borderRadius = tk::BorderRadius::circular(4)}),
                  .child = sheetLabel(texts.text(u"subtitlesSave"),
                                      sheetStyle(changed && !m_saving ? tk::Color(0xFFFFFFFF)
                                                                      : colors.textFaint,
                                                 12, false, 500))}),
             .behavior = tk::HitTestBehavior::opaque,
             .onTap = changed && !m_saving ? std::function<void()>([this] { (void)save(); })
                                           : std::function<void()>()});
        // Reads the number of rows, so it has to come before the rows are moved into the column
        // below.
        std::vector<ViewPtr> header{
            make<tk::Expanded>({.child = sheetLabel(
                                    texts.plural(u"subtitlesLineCount", qint64(rows.size())),
                                    sheetStyle(colors.textMuted, 11))})};
        // Stays visible through later edits, until the next save starts and clears the flag.
        if (m_failed)
            header.push_back(sheetLabel(texts.text(u"subtitlesSaveFailed"),
                                        sheetStyle(colors.error, 11)));
        header.push_back(make<tk::SizedBox>({.width = 8}));
        header.push_back(std::move(saveButton));
        // The header and the border line stay in place; the rows scroll in the height that is
        // left.
        return make<tk::ColoredBox>(
            {.color = colors.backgroundPage,
             .child = make<tk::Column>(
                 {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                  .children = {make<tk::Padding>({.padding = tk::EdgeInsets::symmetric(12, 6),
                                                  .child = make<tk::Row>({.children = std::move(header)})}),
                               make<tk::Container>({.color = colors.border, .height = 1}),
                               make<tk::Expanded>({.child = make<tk::SingleChildScrollView>(
                                                       {.child = make<tk::Column>(
                                                            {.crossAxisAlignment =
                                                                 tk::CrossAxisAlignment::stretch,
                                                             .children = std::move(rows)})})})}})});
    }

private:
    ViewPtr lineRow(const QuorlColors& colors, const SubtitleLine& line, int index)
    {
        const TranscriptSheet::Props& props = view().props();
        // Display text alone, the draft is not changed: a line without a speaker shows a dash, and
        // an unsure one gets a question mark, as in "anna?".
        const QString speaker = line.speaker.value_or(u"—"_qs) + (line.speakerUnsure() ? u"?"_qs : QString());
        // Time and speaker have fixed widths, so that the columns line up from row to row.
        std::vector<ViewPtr> cells{
            make<tk::SizedBox>({.width = 64,
                                .child = sheetLabel(subtitleTimeText(line.start),
                                                    sheetStyle(colors.textFaint, 11, true))}),
            make<tk::GestureDetector>(
                {.key = tk::valueKey(Value(u"subtitles:speaker:"_qs + QString::number(index))),
                 .child = make<tk::Container>(
                     {.padding = tk::EdgeInsets::symmetric(8, 2),
                      .decoration = tk::BoxDecoration::make(
                          {.color = colors.backgroundElevated,
                           .border = tk::Border::all({.color = colors.border, .width = 1}),
                           .borderRadius = tk::BorderRadius::circular(8)}),
                      .width = 96,
                      .child = sheetLabel(speaker, sheetStyle(colors.primary, 11, false, 500))}),
                 .behavior = tk::HitTestBehavior::opaque,
                 .onTap = [this, index] {
                     // The draft is looked up at the moment of the tap, not captured by the build.
                     // cycleSpeaker notifies the listener, which rebuilds the sheet, so no
                     // setState is needed here.
                     if (view().props().draft)
                         view().props().draft->cycleSpeaker(index);
                 }}),
            make<tk::SizedBox>({.width = 10}),
            make<tk::Expanded>({.child = make<tk::Text>(
                                    {.data = line.text, .style = sheetStyle(colors.textSecondary, 12)})})};
        const QString at = QString::number(index);
        // The three action buttons appear only when the host supplies their callbacks. They
        // capture the start time or the whole line by value, because line refers into the draft's
        // list, which may change after this build.
        if (props.onSeek)
            cells.push_back(sheetIconButton(u"subtitles:seek:"_qs + at, 0xE13C, colors.textMuted,
                                            [seek = props.onSeek, start = line.start] { seek(start); }));
        if (props.onRedubLine)
            cells.push_back(sheetIconButton(u"subtitles:edit:"_qs + at, 0xE1F9, colors.textMuted,
                                            [edit = props.onRedubLine, line] { edit(line); }));
        if (props.onListenLine)
            cells.push_back(sheetIconButton(u"subtitles:listen:"_qs + at, 0xE0F1, colors.textMuted,
                                            [listen = props.onListenLine, line] { listen(line); }));
        return make<tk::Padding>(
            {.padding = tk::EdgeInsets::symmetric(12, 4),
             .child = make<tk::Row>({.children = std::move(cells)})});
    }

    // The draft's text as first shown or as last accepted by the host, in the form toJsonl gives
    // it.
    QString m_saved;
    // True from the start of a save until its result arrives; it keeps a second save from starting
    // meanwhile.
    bool m_saving = false;
    bool m_failed = false;
    Subscription m_listening;
    LifetimeToken m_lifetime;
};

Task<> TranscriptSheetState::save()
{
    // This reference into the view is used before the await and not after it, as the view may have
    // been replaced by then.
    const TranscriptSheet::Props& props = view().props();
    if (!props.onSave || !props.draft || m_saving)
        co_return;
    // A copy of exactly what is sent. If a speaker is cycled while the host writes, m_saved
    // receives this older text, the next build sees a difference and the button becomes active
    // again.
    const QString text = props.draft->toJsonl();
    m_saving = true;
    m_failed = false;
    // Rebuilds before the host is called, so the button is switched off and an earlier failure
    // message disappears while the save runs.
    setState();
    auto saving = m_lifetime.guard(props.onSave(props.path, text));
    const std::optional<bool> saved = co_await std::move(saving);
    // No value means that the state ended during the wait; its members must not be touched any
    // more.
    if (!saved)
        co_return;
    m_saving = false;
    // After a failure m_saved keeps its old text, so the draft still counts as changed and the
    // button can be tapped again.
    if (*saved)
        m_saved = text;
    m_failed = !*saved;
    setState();
}

} // namespace

std::unique_ptr<tk::StateBase> TranscriptSheet::createState() const
{
    return std::make_unique<TranscriptSheetState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::TranscriptSheet)
