#include "agent_chat/tool_blocks.h"

#include "agent_chat/chat_glyphs.h"
#include "agent_chat/chat_style.h"
#include "agent_chat/tool_naming.h"
#include "agent_chat/tool_result_image.h"
#include "base/value_map.h"
#include "code_editor/editor_state_controller.h"
#include "plugin_manager/agent_interface.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/material/ink_well.h"
#include "toolkit/material/material.h"
#include "toolkit/material/tooltip.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/selectable_text.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/ticker_provider.h"
#include "toolkit/widgets/transitions.h"

namespace quorl {

namespace {

const QString kBlockMonospace = QStringLiteral("DejaVu Sans Mono");
constexpr tk::Color kSuccess(kToolSuccessColor);
constexpr tk::Color kSuccessSoft(0x1A4EC9B0);
constexpr tk::Color kToolBlue(kToolNameColor);

// A text field of a map: its text, or none when absent, null or of another type.
std::optional<QString> textField(const Value& map, const char16_t* key)
{
    // Testing for a map here lets callers pass a tool's raw input straight in. An empty string
    // counts as a value, not as none, so callers that need visible text test isEmpty() as well.
    if (!map.isMap())
        return std::nullopt;
    const Value value = map.toMap()->value(Value(QString::fromUtf16(key)));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Selectable and free to wrap, unlike oneLine: it carries whole bodies such as input JSON, results
// and error texts.
tk::ViewPtr mono(const QString& text, tk::Color color, double size = 11.5)
{
    return tk::make<tk::SelectableText>(
        {.text = tk::TextSpan{.text = text},
         .style = tk::TextStyle{.color = color, .fontFamily = kBlockMonospace, .fontSize = size}});
}

// Cuts the text with an ellipsis instead of wrapping. In the header rows, texts of open length
// (file labels, input summaries) go inside a Flexible, so that they are cut at the width left over
// by their neighbours.
tk::ViewPtr oneLine(const QString& text, tk::Color color, bool monospace = false)
{
    return tk::make<tk::Text>(
        {.data = text,
         .style = tk::TextStyle{.color = color,
                                .fontFamily = monospace ? std::optional<QString>(kBlockMonospace)
                                                        : std::nullopt,
                                .fontSize = 12.0},
         .softWrap = false,
         .overflow = tk::TextOverflow::ellipsis,
         .maxLines = 1});
}

tk::ViewPtr sectionCaption(const QuorlColors& colors, const QString& text, bool error)
{
    return tk::make<tk::Padding>(
        {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{0, 8, 0, 3}),
         .child = tk::make<tk::Text>(
             {.data = text,
              .style = tk::TextStyle{.color = error ? colors.error : colors.accent,
                                     .fontSize = 10.5,
                                     .fontWeight = 600}})});
}

// The common frame of the cards. The Align keeps the card at the left while maxWidth caps it, so a
// wide chat leaves empty space beside it. Rows are stretched to the card's width; a row that
// should keep its own width needs an Align of its own, as the question header in askUserBlock has.
tk::ViewPtr blockCard(const QuorlColors& colors, std::vector<tk::ViewPtr> rows, double maxWidth)
{
    return tk::make<tk::Align>({
        .alignment = tk::Alignment::centerLeft(),
        .child = tk::make<tk::Container>({
            .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::all(10)),
            .decoration = tk::BoxDecoration::make(
                {.color = colors.backgroundPage,
                 .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                 .borderRadius = tk::BorderRadius::circular(8)}),
            .constraints = tk::BoxConstraints{.maxWidth = maxWidth},
            .margin = tk::EdgeInsetsGeometry(tk::EdgeInsets{12, 4, 12, 4}),
            .child = tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                           .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                           .children = std::move(rows)}),
        }),
    });
}

// Shows one side of an edit, removed or added, as a coloured strip. The caller picks the side
// through prefix and the two colours; the cut to a limited number of lines happens in
// diffSideLines.
tk::ViewPtr diffLines(const QuorlColors& colors, const QString& text, const QString& prefix,
                      tk::Color color, tk::Color background)
{
    const QStringList lines = diffSideLines(text, prefix);
    std::vector<tk::ViewPtr> rows;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // diffSideLines puts its "more lines" note at index kDiffSideLines, just after the last
        // line it shows, and only when it cut something. Lines of the file start with the prefix
        // and a space, so they can't pass for the note. The literal here must stay equal to the
        // start of the text built there, or the note loses its muted italic style.
        const bool note = i == kDiffSideLines && lines[i].startsWith(u"… (+");
        rows.push_back(tk::make<tk::Text>(
            {.data = lines[i],
             .style = tk::TextStyle{.color = note ? colors.textMuted : color,
                                    .fontFamily = kBlockMonospace,
                                    .fontSize = 11.5,
                                    .fontStyle =
                                        note ? tk::FontStyle::italic : tk::FontStyle::normal}}));
    }
    return tk::make<tk::Container>(
        {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{6, 3, 6, 3}),
         .color = background,
         .width = tk::kInfinity,
         .child = tk::make<tk::Column>(
             {.crossAxisAlignment = tk::CrossAxisAlignment::start, .children = std::move(rows)})});
}

tk::ViewPtr errorBox(const QuorlColors& colors, const QString& text)
{
    return tk::make<tk::Container>({
        .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::all(6)),
        .decoration = tk::BoxDecoration::make(
            {.color = colors.errorSoft,
             .border = tk::Border::all(tk::BorderSide{.color = colors.error})}),
        .width = tk::kInfinity,
        .margin = tk::EdgeInsetsGeometry(tk::EdgeInsets{0, 6, 0, 0}),
        .child = mono(text, colors.error),
    });
}

// An empty onTap gives the bare row, with no ink effect or tap target.
tk::ViewPtr headerRow(std::vector<tk::ViewPtr> children, std::function<void()> onTap)
{
    tk::ViewPtr row = tk::make<tk::Row>({.children = std::move(children)});
    if (!onTap)
        return row;
    return tk::make<tk::InkWell>({.child = row, .onTap = std::move(onTap)});
}

tk::ViewPtr chevron(const QuorlColors& colors, bool expanded)
{
    return tk::make<tk::Icon>(
        {.icon = expanded ? chat_glyphs::chevronDown() : chat_glyphs::chevronRight(),
         .size = 12.0,
         .color = colors.textMuted});
}

tk::ViewPtr space(double width)
{
    return tk::make<tk::SizedBox>({.width = width});
}

// ---- Generic call

class ToolUseBlockWidget final : public tk::StatefulView {
public:
    // The view holds its own copy of the block. A status change therefore arrives as a new view
    // with new props, not as a change to this one.
    struct Props {
        tk::KeyPtr key{};
        AgentToolUseBlock block{};
        ChatActionHandler onAction{};
    };
    TK_VIEW_CLASS(ToolUseBlockWidget)
    TK_VIEW_FACTORY(ToolUseBlockWidget)
    explicit ToolUseBlockWidget(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Keeps nothing but the reader's fold choice. Block, status and result are read from the current
// view in each build, so a call that moves from running to finished updates the card without any
// syncing here.
class ToolUseBlockState final : public tk::State<ToolUseBlockWidget> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const AgentToolUseBlock& block = view().props().block;
        const QuorlColors& colors = chatColors(context);
        const bool expanded = isExpanded();
        // The tap handler captures expanded as it was in this build, so a tap flips what the
        // reader sees, even when that came from the default. Tapping a card that opened by itself
        // stores false and keeps it closed.
        std::vector<tk::ViewPtr> rows{headerRow(
            {chevron(colors, expanded), space(4),
             tk::make<ToolStatusBadge>({.status = block.status}), space(6),
             tk::make<tk::Flexible>({.child = oneLine(block.name, colors.textPrimary, true)}),
             space(8),
             tk::make<tk::Flexible>(
                 {.child = oneLine(summarizeToolInput(block.input), colors.textMuted)})},
            [this, expanded] { setState([&] { m_override = !expanded; }); })};
        // A folded card builds its header only; the input JSON isn't formatted until the card is
        // open.
        if (expanded) {
            rows.push_back(sectionCaption(colors, u"input"_qs, false));
            rows.push_back(mono(toolInputJson(block.input), colors.textSecondary));
            // No result yet means only the input is shown. isError changes both the caption's word
            // and the colour of the text.
            if (block.result) {
                rows.push_back(sectionCaption(colors,
                                              block.result->isError ? u"error"_qs : u"result"_qs,
                                              block.result->isError));
                // Image and text are independent: a result with both shows the image first and
                // then the text. Content of nothing but whitespace adds no row.
                if (block.result->imageBase64)
                    rows.push_back(toolResultImageView(*block.result, kToolImageInBlock));
                if (!block.result->content.trimmed().isEmpty())
                    rows.push_back(mono(block.result->content,
                                        block.result->isError ? colors.error : colors.textMuted));
            }
            // The approval buttons belong to the open part of the card, which is why isExpanded
            // opens it by default in this state. If the reader folds it, the buttons go too and
            // the badge in the header is what still shows the status.
            if (block.status == AgentToolStatus::needsApproval)
                rows.push_back(
                    tk::make<ToolApprovalActions>({.toolName = block.name,
                                                   .pattern = mcpServerPattern(block.name),
                                                   .onAction = view().props().onAction}));
        }
        return blockCard(colors, std::move(rows), 560);
    }

private:
    // The reader's choice wins; without one the block decides. An untouched card is open while it
    // needs approval, folds once the status moves on, and opens again if the result brings an
    // image. With m_override set to false it stays closed through all three steps.
    bool isExpanded() const
    {
        if (m_override)
            return *m_override;
        const AgentToolUseBlock& block = view().props().block;
        return block.status == AgentToolStatus::needsApproval ||
               (block.result && block.result->imageBase64);
    }

    // None until the first tap. After that it holds a value for the life of this state, so the
    // default no longer applies.
    std::optional<bool> m_override;
};

std::unique_ptr<tk::StateBase> ToolUseBlockWidget::createState() const
{
    return std::make_unique<ToolUseBlockState>();
}

// ---- File edits

class EditToolBlockWidget final : public tk::StatefulView {
public:
    // agent may be null: the Reveal handler tests it before logging, and nothing else in the card
    // uses it.
    struct Props {
        tk::KeyPtr key{};
        AgentToolUseBlock block{};
        std::shared_ptr<AgentInterface> agent{};
    };
    TK_VIEW_CLASS(EditToolBlockWidget)
    TK_VIEW_FACTORY(EditToolBlockWidget)
    explicit EditToolBlockWidget(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class EditToolBlockState final : public tk::State<EditToolBlockWidget> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const AgentToolUseBlock& block = view().props().block;
        const QuorlColors& colors = chatColors(context);
        const QString path = textField(block.input, u"file_path").value_or(QString());
        // Accepts both kinds of separator, whichever comes last. For "src/ui/main.cpp" the last
        // slash is at 6, so mid(7) gives "main.cpp". With no separator both searches give -1, and
        // mid(0) keeps the whole path. The full path stays available in the tooltip.
        const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
        const QString label = path.isEmpty() ? u"(unknown)"_qs : path.mid(cut + 1);
        const std::vector<FileEdit> edits = collectFileEdits(block.name, block.input);
        // Without a tap the card is open only while the tool runs and folds when the status
        // changes. The first tap fixes it either way, as in ToolUseBlockState.
        const bool expanded = m_override.value_or(block.status == AgentToolStatus::running);
        std::vector<tk::ViewPtr> header{
            chevron(colors, expanded),
            space(4),
            tk::make<ToolStatusBadge>({.status = block.status}),
            space(6),
            oneLine(block.name, colors.textPrimary, true),
            space(8),
            tk::make<tk::Flexible>(
                {.child = tk::make<tk::Tooltip>(
                     {.message = path, .child = oneLine(label, colors.textSecondary)})})};
        // The count appears from two edits up. It counts what collectFileEdits returned, so
        // malformed entries of a MultiEdit aren't included.
        if (edits.size() > 1)
            header.push_back(oneLine(u" · "_qs + QString::number(edits.size()) + u" edits"_qs,
                                     colors.textMuted));
        // Reveal is offered only with a path to open, a controller above this view in the tree and
        // an editor attached to it; otherwise the link is left out rather than shown disabled.
        EditorStateController* editor = EditorStateProvider::of(context);
        if (!path.isEmpty() && editor && editor->hasEditor()) {
            // Worked out at build time and copied into the handler together with path and agent,
            // because these locals are gone by the time of the tap.
            const std::optional<QString> anchor = revealAnchor(edits);
            const std::shared_ptr<AgentInterface> agent = view().props().agent;
            header.push_back(space(8));
            header.push_back(tk::make<tk::GestureDetector>({
                .key = tk::valueKey(Value(u"edit-reveal"_qs)),
                .child = oneLine(u"Reveal"_qs, colors.primary),
                .behavior = tk::HitTestBehavior::opaque,
                .onTap =
                    [editor, agent, path, anchor] {
                        if (agent)
                            agent->logUiAction(u"ui"_qs, u"Reveal: "_qs + path);
                        editor->revealInFile(path, anchor.value_or(QString()));
                    },
            }));
        }
        std::vector<tk::ViewPtr> rows{headerRow(
            std::move(header), [this, expanded] { setState([&] { m_override = !expanded; }); })};
        if (expanded) {
            // Removed lines come before added ones, edit by edit. A Write has no old text and
            // shows additions only; an edit that deletes text has an empty newText and shows
            // removals only. An edit with neither adds no row.
            for (const FileEdit& edit : edits) {
                if (edit.oldText && !edit.oldText->isEmpty())
                    rows.push_back(
                        diffLines(colors, *edit.oldText, u"-"_qs, colors.error, colors.errorSoft));
                if (!edit.newText.isEmpty())
                    rows.push_back(
                        diffLines(colors, edit.newText, u"+"_qs, kSuccess, kSuccessSoft));
            }
            // Only a failure's text is shown. The result of an edit that worked adds nothing to
            // the diff above, so it is left out.
            if (block.result && block.result->isError)
                rows.push_back(errorBox(colors, block.result->content));
        }
        return blockCard(colors, std::move(rows), 640);
    }

private:
    std::optional<bool> m_override;
};

std::unique_ptr<tk::StateBase> EditToolBlockWidget::createState() const
{
    return std::make_unique<EditToolBlockState>();
}

// ---- Todo list

class TodoStatusIcon final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        TodoStatus status = TodoStatus::pending;
    };
    TK_VIEW_CLASS(TodoStatusIcon)
    TK_VIEW_FACTORY(TodoStatusIcon)
    explicit TodoStatusIcon(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Spins while its item is in progress and is a still icon otherwise. The controller is made the
// first time it is needed, so lists without running work create none, and it is then kept for
// later turns.
class TodoStatusIconState final : public tk::AnimatedState<TodoStatusIcon> {
public:
    // The controller was built on this state as its ticker source, so the reference is given up
    // while the state still exists.
    void dispose() override { m_turn.reset(); }
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = chatColors(context);
        switch (view().props().status) {
        case TodoStatus::completed:
            stop();
            return tk::make<tk::Icon>(
                {.icon = chat_glyphs::circleCheck(), .size = 13.0, .color = kSuccess});
        case TodoStatus::inProgress:
            // build can run many times during one spin. Creating the controller once and calling
            // repeat() only when it is idle lets the icon turn on smoothly, where a restart at
            // each rebuild would make it jump back. One turn takes 1.5 seconds.
            if (!m_turn)
                m_turn = std::make_shared<tk::AnimationController>(
                    *this,
                    tk::AnimationController::Options{.duration = Duration::fromMilliseconds(1500)});
            if (!m_turn->isAnimating())
                m_turn->repeat();
            return tk::make<tk::RotationTransition>(
                {.turns = m_turn,
                 .child = tk::make<tk::Icon>(
                     {.icon = chat_glyphs::loader(), .size = 13.0, .color = colors.warning})});
        // Leaves the switch for the code below, which stops a spin left from an earlier status and
        // draws the empty circle.
        case TodoStatus::pending:
            break;
        }
        stop();
        return tk::make<tk::Icon>(
            {.icon = chat_glyphs::circle(), .size = 13.0, .color = colors.textMuted});
    }

private:
    // Works before any controller exists and when it is already idle, so build can call it for
    // each status that doesn't spin. The controller is stopped, not dropped, and can be started
    // again.
    void stop()
    {
        if (m_turn && m_turn->isAnimating())
            m_turn->stop();
    }
    tk::AnimationControllerPtr m_turn;
};

std::unique_ptr<tk::StateBase> TodoStatusIcon::createState() const
{
    return std::make_unique<TodoStatusIconState>();
}

tk::ViewPtr todoBlock(const QuorlColors& colors, const AgentToolUseBlock& block)
{
    const std::vector<TodoItem> todos = parseTodos(block.input);
    int done = 0;
    for (const TodoItem& todo : todos)
        done += todo.status == TodoStatus::completed ? 1 : 0;
    std::vector<tk::ViewPtr> header{tk::make<ToolStatusBadge>({.status = block.status}), space(6),
                                    oneLine(u"TodoWrite"_qs, kToolBlue, true)};
    if (!todos.empty()) {
        header.push_back(space(8));
        header.push_back(oneLine(QString::number(done) + u"/" + QString::number(todos.size()),
                                 colors.textMuted));
    }
    std::vector<tk::ViewPtr> rows{tk::make<tk::Row>({.children = std::move(header)})};
    for (std::size_t i = 0; i < todos.size(); ++i) {
        const TodoItem& todo = todos[i];
        const bool working = todo.status == TodoStatus::inProgress;
        // activeForm replaces content only while the item is in progress and only when it has
        // text, so a missing or empty one never leaves the row blank in place of its content.
        const QString text = working && todo.activeForm && !todo.activeForm->isEmpty()
                                 ? *todo.activeForm
                                 : todo.content;
        const bool completed = todo.status == TodoStatus::completed;
        rows.push_back(tk::make<tk::Padding>(
            {.key = tk::valueKey(Value(u"todo-"_qs + QString::number(i))),
             .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{0, 4, 0, 0}),
             .child = tk::make<tk::Row>(
                 {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                  .children = {
                      tk::make<TodoStatusIcon>({.status = todo.status}), space(6),
                      tk::make<tk::Flexible>(
                          {.child = tk::make<tk::Text>(
                               {.data = text,
                                .style = tk::TextStyle{
                                    .color = working ? colors.warning : colors.textSecondary,
                                    .fontSize = 12.0,
                                    .decoration =
                                        completed ? int(tk::lineThrough) : int(tk::noDecoration),
                                    .decorationColor = colors.textMuted}})})}})}));
    }
    if (block.result && block.result->isError)
        rows.push_back(mono(block.result->content, colors.error));
    return blockCard(colors, std::move(rows), 460);
}

// ---- The answered question

tk::ViewPtr askUserBlock(const QuorlColors& colors, const AgentToolUseBlock& block)
{
    // Nothing is drawn until there is an answer. Callers still get a view, of no size, and needn't
    // handle a null one.
    if (!block.result)
        return tk::SizedBox::shrink();
    std::vector<tk::ViewPtr> rows{tk::make<tk::Row>(
        {.children = {
             tk::make<ToolStatusBadge>({.status = block.status}), space(6),
             tk::make<tk::Icon>({.icon = chat_glyphs::help(), .size = 13.0, .color = kToolBlue}),
             space(6), oneLine(u"AskUserQuestion"_qs, kToolBlue, true)}})};
    // Anything but a map becomes a null Value, which then fails the isList test, so the card is
    // left with its title and the answer.
    const Value questions =
        block.input.isMap() ? block.input.toMap()->value(Value(u"questions"_qs)) : Value();
    if (questions.isList())
        for (const Value& question : *questions.toList()) {
            if (!question.isMap())
                continue;
            const std::optional<QString> header = textField(question, u"header");
            const QString text = textField(question, u"question").value_or(QString());
            // The Align lets the chip keep the width of its text; without it the card's stretched
            // column would draw it out to the full width.
            if (header && !header->isEmpty())
                rows.push_back(tk::make<tk::Padding>(
                    {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{0, 6, 0, 2}),
                     .child = tk::make<tk::Align>(
                         {.alignment = tk::Alignment::centerLeft(),
                          .child = tk::make<tk::Container>(
                              {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{6, 1, 6, 1}),
                               .decoration = tk::BoxDecoration::make(
                                   {.color = colors.backgroundElevated,
                                    .borderRadius = tk::BorderRadius::circular(4)}),
                               .child = oneLine(*header, colors.textMuted)})})}));
            if (!text.isEmpty())
                rows.push_back(tk::make<tk::SelectableText>(
                    {.text = tk::TextSpan{.text = text},
                     .style = tk::TextStyle{.color = colors.textSecondary, .fontSize = 12.0}}));
        }
    // Trimmed first, so an answer of only whitespace gives no row with a lone check mark.
    const QString answer = block.result->content.trimmed();
    if (!answer.isEmpty())
        rows.push_back(tk::make<tk::Padding>(
            {.key = tk::valueKey(Value(u"ask-answer"_qs)),
             .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{0, 6, 0, 0}),
             .child = tk::make<tk::Row>(
                 {.children = {tk::make<tk::Icon>({.icon = chat_glyphs::circleCheck(),
                                                   .size = 13.0,
                                                   .color = colors.accent}),
                               space(6),
                               tk::make<tk::Flexible>(
                                   {.child = tk::make<tk::Text>(
                                        {.data = answer,
                                         .style = tk::TextStyle{.color = colors.textSecondary,
                                                                .fontSize = 12.0}})})}})}));
    return blockCard(colors, std::move(rows), 480);
}

} // namespace

// Picks the one line that tells most about a call. The keys are tried in the order listed, not in
// the order of the input: {"pattern": "*.h", "path": "src"} gives "src". Empty strings and values
// of other types are passed over.
QString summarizeToolInput(const Value& input)
{
    // An empty map must stop here, because the fallback below reads entry 0.
    if (!input.isMap() || input.toMap()->size() == 0)
        return {};
    for (const char16_t* key : {u"file_path", u"path", u"command", u"query", u"pattern", u"url"})
        if (const std::optional<QString> text = textField(input, key); text && !text->isEmpty())
            return *text;
    // None of the known keys had text, so the first entry stands in. {"text": "hi"} gives "text:
    // hi", while {"count": 3} gives just "count", as only string values are written out.
    const auto& first = input.toMap()->at(0);
    const QString key = first.first.isString() ? first.first.toString() : QString();
    return first.second.isString() ? key + u": " + first.second.toString() : key;
}

// Brings the three edit tools to one form, so that the card and revealAnchor needn't know which
// tool ran. An oldText of none means there was no earlier text to show.
std::vector<FileEdit> collectFileEdits(const QString& toolName, const Value& input)
{
    if (toolName == u"Write")
        return {FileEdit{std::nullopt, textField(input, u"content").value_or(QString())}};
    const auto editOf = [](const Value& map) {
        return FileEdit{textField(map, u"old_string"),
                        textField(map, u"new_string").value_or(QString())};
    };
    // Any other name is read as a single edit, and exactly one entry comes back even if both
    // strings are missing; the card then shows no diff rows for it. MultiEdit, by contrast, can
    // return an empty list.
    if (toolName != u"MultiEdit")
        return {editOf(input)};
    std::vector<FileEdit> edits;
    const Value list = input.isMap() ? input.toMap()->value(Value(u"edits"_qs)) : Value();
    if (list.isList())
        for (const Value& edit : *list.toList())
            if (edit.isMap())
                edits.push_back(editOf(edit));
    return edits;
}

// Finds a line to look for in the file: the first one with visible text. New text is preferred, as
// that is what the file holds after the edit; the old text is used only when the new is empty. New
// text of blank lines alone moves on to the next edit. The line is trimmed, so "\n  int x = 1;\n"
// gives "int x = 1;".
std::optional<QString> revealAnchor(const std::vector<FileEdit>& edits)
{
    for (const FileEdit& edit : edits) {
        const QString text =
            edit.newText.isEmpty() ? edit.oldText.value_or(QString()) : edit.newText;
        for (const QString& line : text.split(u'\n'))
            if (!line.trimmed().isEmpty())
                return line.trimmed();
    }
    return std::nullopt;
}

// Returns at most kDiffSideLines lines plus one closing note with the number left out. With a
// limit of 40, say, 52 lines would give 40 and then "… (+12 lines)". A trailing newline counts as
// one more, empty line: "a\nb\n" gives three entries. diffLines relies on the note's position and
// opening characters.
QStringList diffSideLines(const QString& text, const QString& prefix)
{
    const QStringList lines = text.split(u'\n');
    QStringList shown;
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), kDiffSideLines); ++i)
        shown.push_back(prefix + u" " + lines[i]);
    if (lines.size() > kDiffSideLines)
        shown.push_back(u"… (+"_qs + QString::number(lines.size() - kDiffSideLines) + u" lines)");
    return shown;
}

// Entries that aren't maps are skipped, so an index in the result can differ from the one in the
// input. A map without content is kept, with empty text, and still counts in the total.
std::vector<TodoItem> parseTodos(const Value& input)
{
    std::vector<TodoItem> todos;
    const Value list = input.isMap() ? input.toMap()->value(Value(u"todos"_qs)) : Value();
    if (!list.isList())
        return todos;
    for (const Value& item : *list.toList()) {
        if (!item.isMap())
            continue;
        const QString status = textField(item, u"status").value_or(QString());
        // Only the two exact words are recognised. A missing, misspelt or new status is treated as
        // pending, so the item stays visible and isn't counted as done.
        todos.push_back({textField(item, u"content").value_or(QString()),
                         textField(item, u"activeForm"),
                         status == u"in_progress" ? TodoStatus::inProgress
                         : status == u"completed" ? TodoStatus::completed
                                                  : TodoStatus::pending});
    }
    return todos;
}

// The keys must match the agent's tool names exactly, including case. collectFileEdits compares
// against the same names, so adding another edit tool may need a branch there as well.
std::map<QString, BlockRendererRegistry::ToolRenderer>
chatToolRenderers(std::shared_ptr<AgentInterface> agent)
{
    // One renderer serves the three edit tools, and its copies share ownership of agent, keeping
    // it alive as long as the map is. The block id as key ties the fold state to the call, so it
    // doesn't pass to another card when messages are added or removed.
    const BlockRendererRegistry::ToolRenderer edit = [agent](tk::BuildContext&,
                                                             const AgentToolUseBlock& block) {
        return tk::make<EditToolBlockWidget>(
            {.key = tk::valueKey(Value(block.id)), .block = block, .agent = agent});
    };
    return {
        {u"Edit"_qs, edit},
        {u"Write"_qs, edit},
        {u"MultiEdit"_qs, edit},
        {u"TodoWrite"_qs,
         [](tk::BuildContext& context, const AgentToolUseBlock& block) {
             return todoBlock(chatColors(context), block);
         }},
        {u"AskUserQuestion"_qs,
         [](tk::BuildContext& context, const AgentToolUseBlock& block) {
             return askUserBlock(chatColors(context), block);
         }},
    };
}

// onAction is copied into the renderer and from there into each view, where it reaches the
// approval buttons. The key is the block id, for the same reason as with the edit cards.
BlockRendererRegistry::ToolRenderer genericToolRenderer(ChatActionHandler onAction)
{
    return [onAction](tk::BuildContext&, const AgentToolUseBlock& block) {
        return tk::make<ToolUseBlockWidget>(
            {.key = tk::valueKey(Value(block.id)), .block = block, .onAction = onAction});
    };
}

// Shows a result on its own, with no tool name or input beside it. Here an image takes the place
// of the text, whereas ToolUseBlockState shows both. The error flag picks the icon and one tone
// for icon and text alike.
tk::ViewPtr orphanResultBlock(const QuorlColors& colors, const AgentToolResultBlock& result)
{
    const tk::Color tone = result.isError ? colors.error : colors.textMuted;
    tk::ViewPtr body = result.imageBase64 ? toolResultImageView(result, kToolImageInBlock)
                                          : mono(result.content, tone);
    return blockCard(
        colors,
        {tk::make<tk::Row>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::start,
             .children = {tk::make<tk::Icon>(
                              {.icon = result.isError ? chat_glyphs::alert() : chat_glyphs::info(),
                               .size = 13.0,
                               .color = tone}),
                          space(8), tk::make<tk::Flexible>({.child = body})}})},
        460);
}

} // namespace quorl

// Counterparts to the TK_VIEW_FACTORY lines inside the three view classes. They stand outside the
// namespace, hence the qualified names; a new view class declared that way needs its line here
// too.
TK_DEFINE_VIEW_FACTORY(quorl::ToolUseBlockWidget)
TK_DEFINE_VIEW_FACTORY(quorl::EditToolBlockWidget)
TK_DEFINE_VIEW_FACTORY(quorl::TodoStatusIcon)
