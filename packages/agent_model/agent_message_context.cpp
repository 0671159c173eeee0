#include "agent_model/agent_message_context.h"

#include "base/value_map.h"

#include <cmath>

namespace quorl {

namespace {

tl::unexpected<Error> wrongKind(const QString& key, const QString& expected)
{
    return fail(QStringLiteral("context.selection"),
                u"The preview selection's \"" + key + u"\" must be " + expected);
}

Result<std::optional<QString>> optionalText(const ValueMap& map, const QString& key)
{
    const Value value = map.value(Value(key));
    if (value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return wrongKind(key, QStringLiteral("a text"));
    return std::optional<QString>(value.toString());
}

// A number, truncated toward zero to a whole number.
Result<std::optional<int>> optionalWhole(const ValueMap& map, const QString& key)
{
    const Value value = map.value(Value(key));
    if (value.isNull())
        return std::optional<int>();
    if (!value.isNumber())
        return wrongKind(key, QStringLiteral("a number"));
    const double number = std::trunc(value.toNumber());
    if (!std::isfinite(number) || std::abs(number) > 2147483647.0)
        return wrongKind(key, QStringLiteral("a line or column number"));
    return std::optional<int>(int(number));
}

Result<PreviewSelectionFrame> frameOf(const ValueMap& map)
{
    TRY_ASSIGN(name, optionalText(map, QStringLiteral("name")));
    TRY_ASSIGN(file, optionalText(map, QStringLiteral("file")));
    TRY_ASSIGN(line, optionalWhole(map, QStringLiteral("line")));
    return PreviewSelectionFrame{name.value_or(QStringLiteral("element")), file, line};
}

std::optional<QString> textUnder(const ValueMap& map, const QString& key)
{
    const Value value = map.value(Value(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<int> roundedUnder(const ValueMap& map, const QString& key)
{
    const Value value = map.value(Value(key));
    if (!value.isNumber() || !std::isfinite(value.toNumber()))
        return std::nullopt;
    return int(std::lround(value.toNumber()));
}

} // namespace

// ---- Selection

QString PreviewSelectionFrame::toText() const
{
    if (!file)
        return name;
    return name + u" (" + *file + u':' + (line ? QString::number(*line) : QStringLiteral("?")) +
           u')';
}

Result<std::optional<PreviewSelectionContext>>
PreviewSelectionContext::fromInspectState(const Value& selection)
{
    if (selection.isNull())
        return std::optional<PreviewSelectionContext>();
    if (!selection.isMap())
        return fail(QStringLiteral("context.selection"),
                    QStringLiteral("The preview selection must be a map"));
    const ValueMap& map = *selection.toMap();
    const Value sourceValue = map.value(Value(QStringLiteral("source")));
    const ValueMap* source = sourceValue.isMap() ? sourceValue.toMap().get() : nullptr;
    TRY_ASSIGN(name, optionalText(map, QStringLiteral("name")));
    if (!name && !source)
        return std::optional<PreviewSelectionContext>();

    PreviewSelectionContext context;
    context.name = name.value_or(QStringLiteral("element"));
    TRY_ASSIGN(text, optionalText(map, QStringLiteral("text")));
    if (text && !text->trimmed().isEmpty())
        context.text = text->trimmed();
    if (source) {
        TRY_ASSIGN(file, optionalText(*source, QStringLiteral("file")));
        TRY_ASSIGN(line, optionalWhole(*source, QStringLiteral("line")));
        TRY_ASSIGN(column, optionalWhole(*source, QStringLiteral("column")));
        context.file = file;
        context.line = line;
        context.column = column;
    }
    const Value chain = map.value(Value(QStringLiteral("chain")));
    if (chain.isList()) {
        for (const Value& element : *chain.toList()) {
            if (!element.isMap())
                continue;
            TRY_ASSIGN(frame, frameOf(*element.toMap()));
            context.chain.push_back(std::move(frame));
        }
    }
    return std::optional<PreviewSelectionContext>(std::move(context));
}

QStringList PreviewSelectionContext::detailLines() const
{
    QStringList lines;
    if (text)
        lines.push_back(u"text: \"" + *text + u'"');
    if (chain.size() >= 2) {
        QStringList outer;
        for (std::size_t i = 1; i < chain.size(); ++i)
            outer.push_back(chain[i].toText());
        lines.push_back(u"inside: " + outer.join(u" ← "));
    }
    return lines;
}

// ---- Source

PreviewSourceContext PreviewSourceContext::fromPreviewState(const Value& state)
{
    PreviewSourceContext context;
    if (!state.isMap())
        return context;
    const ValueMap& map = *state.toMap();
    context.film = PreviewFilmMoment::fromMap(map.value(Value(QStringLiteral("film"))));
    const std::optional<QString> preset = textUnder(map, QStringLiteral("preset"));
    if (preset && !context.film) {
        const Value landscape = map.value(Value(QStringLiteral("landscape")));
        const bool turned = landscape.isBool() && landscape.toBool();
        context.preset = turned ? *preset + u" (landscape)" : *preset;
    }
    const std::optional<int> width = roundedUnder(map, QStringLiteral("width"));
    const std::optional<int> height = roundedUnder(map, QStringLiteral("height"));
    if (context.film && width && height)
        context.size = QString::number(*width) + u'×' + QString::number(*height);
    context.source = textUnder(map, QStringLiteral("source"));
    return context;
}

std::optional<QString> PreviewSourceContext::describe() const
{
    QStringList parts;
    if (source)
        parts.push_back(*source);
    if (preset)
        parts.push_back(*preset);
    if (film)
        parts.push_back(u"film " + (size ? *size + u", " : QString()) + film->describe());
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u" · ");
}

// ---- The whole context

bool AgentMessageContext::isEmpty() const
{
    return !previewSelection && !codeSelection && (!activeTabPath || activeTabPath->isEmpty()) &&
           !previewSource && (!attachments || attachments->empty()) &&
           (!workspace || workspace->isEmpty()) && (!previewErrors || previewErrors->isEmpty()) &&
           (!diagnostics || diagnostics->isEmpty());
}

AgentMessageContext AgentMessageContext::copyWith(std::vector<AttachmentRef> newAttachments) const
{
    AgentMessageContext copy = *this;
    copy.attachments = std::move(newAttachments);
    return copy;
}

AgentMessageContext AgentMessageContext::without(const Dismissed& dismissed) const
{
    AgentMessageContext copy = *this;
    if (dismissed.activeTab)
        copy.activeTabPath.reset();
    if (dismissed.codeSelection)
        copy.codeSelection.reset();
    if (dismissed.previewSelection)
        copy.previewSelection.reset();
    if (dismissed.previewSource)
        copy.previewSource.reset();
    if (dismissed.workspace)
        copy.workspace.reset();
    return copy;
}

} // namespace quorl
