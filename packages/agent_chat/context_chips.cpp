/*
 * Turns the gathered editor context into chip rows and takes the dismissed parts out of it.
 * Everything rests on contextSignature: it decides whether a part is there at all and gives the
 * text that stands for its content. A dismissal is that text stored under its kind, so it holds
 * only while a freshly computed signature equals it. The rows and applyDismissed ask the same
 * isEffectivelyDismissed, so a part dropped by one is dropped by the other.
 */
#include "agent_chat/context_chips.h"

#include "agent_chat/path_text.h"
#include "base/value_map.h"

namespace quorl {

namespace {

// An absent part is always written the same way, so equal content gives equal signatures.
QString part(const std::optional<QString>& text)
{
    // The sign keeps an absent part apart from one that is present but empty.
    return text ? *text : u"\u2205"_qs;
}

QString part(const std::optional<int>& number)
{
    return number ? QString::number(*number) : u"\u2205"_qs;
}

} // namespace

// These names go into the row's "kind" and its dismiss action, and contextChipKindNamed reads them
// back, so renaming one changes the action strings too.
QString contextChipKindName(ContextChipKind kind)
{
    switch (kind) {
    case ContextChipKind::workspace:
        return u"workspace"_qs;
    case ContextChipKind::previewSelection:
        return u"previewSelection"_qs;
    case ContextChipKind::codeSelection:
        return u"codeSelection"_qs;
    case ContextChipKind::activeTab:
        return u"activeTab"_qs;
    case ContextChipKind::previewSource:
        return u"previewSource"_qs;
    }
    return {};
}

// Searches the same array the rows are built from, comparing exactly; a kind left out of
// kContextChipKinds would be neither found here nor shown.
std::optional<ContextChipKind> contextChipKindNamed(const QString& name)
{
    for (ContextChipKind kind : kContextChipKinds) {
        if (contextChipKindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

std::optional<QString> contextSignature(const AgentMessageContext& context, ContextChipKind kind)
{
    switch (kind) {
    case ContextChipKind::workspace:
        if (!context.workspace || context.workspace->isEmpty())
            return std::nullopt;
        // Only the number of lines counts, not their text: kind "a", title "b" and 12 lines give
        // "a|b|12".
        return QStringList{context.workspace->kind, context.workspace->title,
                           QString::number(context.workspace->lines.size())}
            .join(u'|');
    case ContextChipKind::previewSelection: {
        if (!context.previewSelection)
            return std::nullopt;
        const PreviewSelectionContext& s = *context.previewSelection;
        // Name "Button" with no file, line or column gives "Button|∅|∅|∅"; gaining a line later
        // makes a different signature.
        return QStringList{s.name, part(s.file), part(s.line), part(s.column)}.join(u'|');
    }
    case ContextChipKind::codeSelection: {
        if (!context.codeSelection)
            return std::nullopt;
        const CodeSelectionContext& c = *context.codeSelection;
        return QStringList{c.path, QString::number(c.startLine), QString::number(c.endLine)}.join(
            u'|');
    }
    case ContextChipKind::activeTab:
        if (!context.activeTabPath || context.activeTabPath->isEmpty())
            return std::nullopt;
        return *context.activeTabPath;
    case ContextChipKind::previewSource: {
        // A source that has nothing to describe counts as absent, which also lets contextChipLabel
        // pass describe() on as it is.
        if (!context.previewSource || !context.previewSource->describe())
            return std::nullopt;
        return QStringList{part(context.previewSource->source), part(context.previewSource->preset)}
            .join(u'|');
    }
    }
    return std::nullopt;
}

std::optional<QString> contextChipLabel(const AgentMessageContext& context, ContextChipKind kind)
{
    // This check guards the dereferences below: a kind with a signature has its optional filled.
    if (!contextSignature(context, kind))
        return std::nullopt;
    switch (kind) {
    case ContextChipKind::workspace:
        return context.workspace->title;
    case ContextChipKind::previewSelection: {
        const PreviewSelectionContext& s = *context.previewSelection;
        // Without a file the name stands alone; with a file but no line the label ends in ":?".
        if (!s.file)
            return s.name;
        return s.name + u" · "_qs + lastPathSegment(*s.file) + u':' +
               (s.line ? QString::number(*s.line) : u"?"_qs);
    }
    case ContextChipKind::codeSelection: {
        const CodeSelectionContext& c = *context.codeSelection;
        return lastPathSegment(c.path) + u':' + QString::number(c.startLine) + u'-' +
               QString::number(c.endLine);
    }
    case ContextChipKind::activeTab:
        // The selection's chip names the same file already.
        if (context.codeSelection && context.codeSelection->path == *context.activeTabPath)
            return std::nullopt;
        return lastPathSegment(*context.activeTabPath);
    case ContextChipKind::previewSource:
        return context.previewSource->describe();
    }
    return std::nullopt;
}

bool isEffectivelyDismissed(const AgentMessageContext& context, const DismissedChips& dismissed,
                            ContextChipKind kind)
{
    const std::optional<QString> signature = contextSignature(context, kind);
    const auto found = dismissed.find(kind);
    return signature && found != dismissed.end() && found->second == *signature;
}

AgentMessageContext applyDismissed(const AgentMessageContext& context,
                                   const DismissedChips& dismissed)
{
    AgentMessageContext::Dismissed parts;
    parts.workspace = isEffectivelyDismissed(context, dismissed, ContextChipKind::workspace);
    parts.previewSelection =
        isEffectivelyDismissed(context, dismissed, ContextChipKind::previewSelection);
    parts.codeSelection =
        isEffectivelyDismissed(context, dismissed, ContextChipKind::codeSelection);
    parts.activeTab = isEffectivelyDismissed(context, dismissed, ContextChipKind::activeTab);
    parts.previewSource =
        isEffectivelyDismissed(context, dismissed, ContextChipKind::previewSource);
    return context.without(parts);
}

ValueList contextChipRows(const std::optional<AgentMessageContext>& context,
                          const DismissedChips& dismissed)
{
    ValueList rows;
    if (!context)
        return rows;
    for (ContextChipKind kind : kContextChipKinds) {
        if (!contextSignature(*context, kind) || isEffectivelyDismissed(*context, dismissed, kind))
            continue;
        const std::optional<QString> label = contextChipLabel(*context, kind);
        // A part can have a signature and still no label: the active tab when the code selection
        // lies in the same file.
        if (!label)
            continue;
        Value row = Value::map();
        row.toMap()->insert(Value(u"kind"_qs), Value(contextChipKindName(kind)));
        row.toMap()->insert(Value(u"label"_qs), Value(*label));
        // The action carries the kind's name and not the signature, as in
        // "chat:context:dismiss:codeSelection".
        row.toMap()->insert(Value(u"dismissAction"_qs),
                            Value(u"chat:context:dismiss:"_qs + contextChipKindName(kind)));
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace quorl
