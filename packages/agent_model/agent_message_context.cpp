/*
 * Turns the preview's loosely typed state into typed context values, renders them as short text
 * and trims the context that goes with a prompt. Two reading styles meet here: fromInspectState
 * reports a field of the wrong kind as an error through selectionField, while fromPreviewState
 * treats what it cannot use as absent. The text methods work only on the typed values, and
 * AgentMessageContext yields changed copies instead of editing itself.
 */
#include "agent_model/agent_message_context.h"

#include "base/value_fields.h"
#include "base/value_map.h"

#include <cmath>

namespace quorl {

namespace {

// A strict optional field, with the mismatch turned into the selection's own error.
template <class T>
Result<std::optional<T>> selectionField(value_fields::FieldRead<T> read, const QString& key,
                                        const QString& expected)
{
    // Only a mismatch is rewritten; a successful read passes through unchanged, including one that
    // found no value.
    return read.map_error([&](const value_fields::FieldMismatch& wrong) {
        return Error(QStringLiteral("context.selection"),
                     u"The preview selection's \"" + key + u"\" must be " + expected + u", not " +
                         typeDisplayName(wrong.found));
    });
}

Result<std::optional<QString>> optionalText(const ValueMap& map, const QString& key)
{
    return selectionField(value_fields::optionalText(map, key), key, u"a text"_qs);
}

// A number, truncated toward zero to a whole number (saturated: positions are the inspector's).
Result<std::optional<int>> optionalWhole(const ValueMap& map, const QString& key)
{
    // TRY_ASSIGN leaves the function with the error when the read fails, so the code below sees
    // only a good read, which may still hold no number.
    TRY_ASSIGN(number, selectionField(value_fields::optionalNumber(map, key), key, u"a number"_qs));
    if (!number)
        return std::optional<int>();
    return value_fields::saturatedInt(Value(*number));
}

Result<PreviewSelectionFrame> frameOf(const ValueMap& map)
{
    TRY_ASSIGN(name, optionalText(map, QStringLiteral("name")));
    TRY_ASSIGN(file, optionalText(map, QStringLiteral("file")));
    TRY_ASSIGN(line, optionalWhole(map, QStringLiteral("line")));
    return PreviewSelectionFrame{name.value_or(QStringLiteral("element")), file, line};
}

std::optional<int> roundedUnder(const ValueMap& map, QStringView key)
{
    const std::optional<double> number = value_fields::numberOf(value_fields::field(map, key));
    // NaN and infinity are turned away before rounding because they have no whole-number form.
    // Otherwise halves go away from zero: 389.6 gives 390 and 360.5 gives 361.
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return value_fields::saturatedInt(Value(std::round(*number)));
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
    // Null means nothing is picked and is a normal result; any other value that is not a map is an
    // error.
    if (selection.isNull())
        return std::optional<PreviewSelectionContext>();
    const ValueMap* selectionMap = value_fields::mapOf(selection);
    if (!selectionMap)
        return fail(QStringLiteral("context.selection"),
                    QStringLiteral("The preview selection must be a map"));
    const ValueMap& map = *selectionMap;
    // A "source" that is not a map counts as absent, unlike a wrong kind of value inside it, which
    // fails the whole read.
    const ValueMap* source = value_fields::mapOf(value_fields::field(map, u"source"));
    TRY_ASSIGN(name, optionalText(map, QStringLiteral("name")));
    // The name is read before this test, so a name of the wrong kind is an error even when there
    // is no source. With a source alone, the selection is kept and named "element".
    if (!name && !source)
        return std::optional<PreviewSelectionContext>();

    PreviewSelectionContext context;
    context.name = name.value_or(QStringLiteral("element"));
    TRY_ASSIGN(text, optionalText(map, QStringLiteral("text")));
    // Text of nothing but whitespace leaves the field unset, which keeps the rule that a stored
    // text is never empty.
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
    if (const ValueList* chain = value_fields::listOf(value_fields::field(map, u"chain"))) {
        for (const Value& element : *chain) {
            const ValueMap* frameMap = value_fields::mapOf(element);
            // Elements that are not maps are skipped, but a map with a bad field makes the whole
            // selection fail, since frameOf's error is passed on.
            if (!frameMap)
                continue;
            TRY_ASSIGN(frame, frameOf(*frameMap));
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
    // The first frame is the picked element itself, so there is an ancestor to show only from two
    // frames on. A chain of Text, Row and Column without files gives "inside: Row ← Column".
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
    const ValueMap* map = value_fields::mapOf(state);
    if (!map)
        return context;
    // Read first because the film decides the rest: with one the preset is left out, and without
    // one the size is.
    context.film = PreviewFilmMoment::fromMap(value_fields::field(*map, u"film"));
    const std::optional<QString> preset =
        value_fields::textOf(value_fields::field(*map, u"preset"));
    if (preset && !context.film) {
        const bool turned = value_fields::boolOr(value_fields::field(*map, u"landscape"), false);
        context.preset = turned ? *preset + u" (landscape)" : *preset;
    }
    const std::optional<int> width = roundedUnder(*map, u"width");
    const std::optional<int> height = roundedUnder(*map, u"height");
    // Both sides are needed; a width of 1920.2 and a height of 1080 give "1920×1080".
    if (context.film && width && height)
        context.size = QString::number(*width) + u'×' + QString::number(*height);
    context.source = value_fields::textOf(value_fields::field(*map, u"source"));
    return context;
}

std::optional<QString> PreviewSourceContext::describe() const
{
    QStringList parts;
    if (source)
        parts.push_back(*source);
    if (preset)
        parts.push_back(*preset);
    // The size goes before the film's own description, as in "film 1920×1080, " and then the
    // description; without a size the comma goes too.
    if (film)
        parts.push_back(u"film " + (size ? *size + u", " : QString()) + film->describe());
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u" · ");
}

// ---- The whole context

bool AgentMessageContext::isEmpty() const
{
    // Lists, the tab path and the workspace count only when they hold something, while the two
    // selections and the preview source count as soon as they are set. A new field that is worth
    // sending must be added here.
    return !previewSelection && !codeSelection && (!activeTabPath || activeTabPath->isEmpty()) &&
           !previewSource && (!attachments || attachments->empty()) &&
           (!workspace || workspace->isEmpty()) && (!previewErrors || previewErrors->isEmpty()) &&
           (!diagnostics || diagnostics->isEmpty());
}

AgentMessageContext AgentMessageContext::copyWith(std::vector<AttachmentRef> newAttachments) const
{
    AgentMessageContext copy = *this;
    // Replaces the old attachments instead of adding to them. An empty vector leaves the field
    // set, which isEmpty treats the same as no attachments.
    copy.attachments = std::move(newAttachments);
    return copy;
}

AgentMessageContext AgentMessageContext::without(const Dismissed& dismissed) const
{
    // Dismissed parts are reset to absent, so isEmpty on the copy tells whether anything is left
    // to send.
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
