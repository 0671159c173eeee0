#include "editing/edit_command.h"

#include "editing/structural_edit.h"

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

bool isQuoted(const QString& text)
{
    return text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"');
}

bool isPlainWord(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'_' || c == u'.' || c == u'-';
    });
}

// A coordinate of a stack position: never negative, and a value that is no number counts as 0.
double stackCoordinate(double value)
{
    return std::isfinite(value) && value > 0 ? value : 0.0;
}

} // namespace

// ---- EditCommand

EditCommand::EditCommand(InspectorNodeSource source, std::optional<QString> artboardId)
    : m_source(std::move(source))
    , m_artboardId(std::move(artboardId))
{}

EditCommand::~EditCommand() = default;

qint64 EditCommand::elementOffset(const QString& text) const
{
    return offsetFromLineCol(text, m_source.line, m_source.column);
}

qint64 offsetFromLineCol(const QString& text, int line, int column)
{
    qsizetype lineStart = 0;
    for (int current = 1; current < line; ++current) {
        const qsizetype lineFeed = text.indexOf(u'\n', lineStart);
        if (lineFeed < 0) {
            lineStart = text.size();
            break;
        }
        lineStart = lineFeed + 1;
    }
    return std::clamp<qint64>(qint64(lineStart) + column, 0, text.size());
}

QString keepingForm(const QString& existing, const QString& value)
{
    if (isQuoted(existing))
        return value;
    if (isQuoted(value)) {
        const QStringView content = QStringView(value).mid(1, value.size() - 2);
        if (isPlainWord(content))
            return content.toString();
    }
    return value;
}

// ---- Commands

SetParamCommand::SetParamCommand(InspectorNodeSource source, QStringList paramPath, QString value,
                                 std::optional<int> positionalIndex,
                                 std::optional<QString> artboardId)
    : EditCommand(std::move(source), std::move(artboardId))
    , m_paramPath(std::move(paramPath))
    , m_value(std::move(value))
    , m_positionalIndex(positionalIndex)
{}

QString SetParamCommand::label() const
{
    return QStringLiteral("Set ") + m_paramPath.join(u' ');
}

Result<QString> SetParamCommand::apply(const QString& text) const
{
    const qint64 offset = elementOffset(text);
    if (m_positionalIndex && *m_positionalIndex >= 0 && m_paramPath.size() == 1) {
        TRY_ASSIGN(named, QuorlStructuralEdit::readParam(text, offset, m_paramPath));
        if (!named) {
            TRY_ASSIGN(arguments, QuorlStructuralEdit::readArguments(text, offset));
            if (arguments.size() > *m_positionalIndex)
                return QuorlStructuralEdit::setArgument(
                    text, *m_positionalIndex, offset,
                    keepingForm(arguments[*m_positionalIndex], m_value));
        }
    }
    return QuorlStructuralEdit::setParam(text, offset, m_paramPath, m_value);
}

UnsetParamCommand::UnsetParamCommand(InspectorNodeSource source, QStringList paramPath,
                                     std::optional<QString> artboardId)
    : EditCommand(std::move(source), std::move(artboardId))
    , m_paramPath(std::move(paramPath))
{}

QString UnsetParamCommand::label() const
{
    return QStringLiteral("Unset ") + m_paramPath.join(u' ');
}

Result<QString> UnsetParamCommand::apply(const QString& text) const
{
    return QuorlStructuralEdit::unsetParam(text, elementOffset(text), m_paramPath);
}

SetTextLiteralCommand::SetTextLiteralCommand(InspectorNodeSource source, QString text,
                                             std::optional<QString> artboardId)
    : EditCommand(std::move(source), std::move(artboardId))
    , m_text(std::move(text))
{}

Result<QString> SetTextLiteralCommand::apply(const QString& text) const
{
    return QuorlStructuralEdit::setTextLiteral(text, elementOffset(text), m_text);
}

SetPaddingCommand::SetPaddingCommand(InspectorNodeSource source, EdgeInsets delta,
                                     std::optional<QString> artboardId)
    : EditCommand(std::move(source), std::move(artboardId))
    , m_delta(delta)
{}

Result<QString> SetPaddingCommand::apply(const QString& text) const
{
    const qint64 offset = elementOffset(text);
    TRY_ASSIGN(current, QuorlStructuralEdit::readPadding(text, offset));
    const EdgeInsets padding = parsePaddingDirective(current);
    auto side = [](double value, double delta) { return std::max(0.0, value + delta); };
    const EdgeInsets changed{side(padding.left, m_delta.left), side(padding.top, m_delta.top),
                             side(padding.right, m_delta.right),
                             side(padding.bottom, m_delta.bottom)};
    return QuorlStructuralEdit::setPadding(text, formatPaddingDirective(changed), offset);
}

StackMoveCommand::StackMoveCommand(InspectorNodeSource source, double x, double y,
                                   std::optional<QString> artboardId)
    : EditCommand(std::move(source), std::move(artboardId))
    , m_x(x)
    , m_y(y)
{}

Result<QString> StackMoveCommand::apply(const QString& text) const
{
    return QuorlStructuralEdit::setStackPosition(text, elementOffset(text), stackCoordinate(m_x),
                                                 stackCoordinate(m_y));
}

DeleteCommand::DeleteCommand(InspectorNodeSource source, std::optional<QString> artboardId)
    : EditCommand(std::move(source), std::move(artboardId))
{}

Result<QString> DeleteCommand::apply(const QString& text) const
{
    return QuorlStructuralEdit::deleteElement(text, elementOffset(text));
}

DuplicateCommand::DuplicateCommand(InspectorNodeSource source, std::optional<QString> artboardId)
    : EditCommand(std::move(source), std::move(artboardId))
{}

Result<QString> DuplicateCommand::apply(const QString& text) const
{
    return QuorlStructuralEdit::duplicate(text, elementOffset(text));
}

ReorderCommand::ReorderCommand(InspectorNodeSource source, int fromIndex, int toIndex,
                               std::optional<QString> artboardId)
    : EditCommand(std::move(source), std::move(artboardId))
    , m_fromIndex(fromIndex)
    , m_toIndex(toIndex)
{}

Result<QString> ReorderCommand::apply(const QString& text) const
{
    return QuorlStructuralEdit::reorderChildren(text, m_fromIndex, elementOffset(text), m_toIndex);
}

ReparentCommand::ReparentCommand(InspectorNodeSource source, InspectorNodeSource newParent,
                                 int index, std::optional<QString> artboardId)
    : EditCommand(std::move(source), std::move(artboardId))
    , m_newParent(std::move(newParent))
    , m_index(index)
{}

Result<QString> ReparentCommand::apply(const QString& text) const
{
    return QuorlStructuralEdit::reparent(
        text, m_index, offsetFromLineCol(text, m_newParent.line, m_newParent.column),
        elementOffset(text));
}

DuplicateIntoCommand::DuplicateIntoCommand(InspectorNodeSource source,
                                           InspectorNodeSource newParent, int index,
                                           std::optional<QString> artboardId)
    : EditCommand(std::move(source), std::move(artboardId))
    , m_newParent(std::move(newParent))
    , m_index(index)
{}

Result<QString> DuplicateIntoCommand::apply(const QString& text) const
{
    return QuorlStructuralEdit::duplicateInto(
        text, m_index, elementOffset(text),
        offsetFromLineCol(text, m_newParent.line, m_newParent.column));
}

} // namespace quorl
