#pragma once

// Edit commands: one visual or inspector edit of a markup document as a value. A command knows
// the element it targets (by the position of its name) and turns the document's text into the
// new text through one structural edit. Commands are immutable, made by their caller for a single
// run of the EditController; they are plain values usable on any thread.

#include "base/result.h"
#include "editing/inspector_records.h"
#include "editing/padding_directive.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorl {

class EditCommand {
public:
    virtual ~EditCommand();

    // The new text, or the StructuralEditError that stopped the edit.
    [[nodiscard]] virtual Result<QString> apply(const QString& text) const = 0;
    // A short English name of the edit for log lines.
    virtual QString label() const = 0;

    // The project file the command edits.
    const QString& file() const { return m_source.file; }
    // Where the element's name is written.
    const InspectorNodeSource& source() const { return m_source; }
    // The preview surface the edit was made on; nothing for the main preview.
    const std::optional<QString>& artboardId() const { return m_artboardId; }

protected:
    EditCommand(InspectorNodeSource source, std::optional<QString> artboardId);

    // The element's offset in `text`.
    qint64 elementOffset(const QString& text) const;

private:
    InspectorNodeSource m_source;
    std::optional<QString> m_artboardId;
};

// Sets a parameter; with a positional index it replaces the positional argument that the
// parameter may also be written as, when the line has one and does not name the parameter.
class SetParamCommand final : public EditCommand {
public:
    SetParamCommand(InspectorNodeSource source, QStringList paramPath, QString value,
                    std::optional<int> positionalIndex = std::nullopt,
                    std::optional<QString> artboardId = std::nullopt);
    [[nodiscard]] Result<QString> apply(const QString& text) const override;
    QString label() const override;

    const QStringList& paramPath() const { return m_paramPath; }
    const QString& value() const { return m_value; }
    const std::optional<int>& positionalIndex() const { return m_positionalIndex; }

private:
    QStringList m_paramPath;
    QString m_value;
    std::optional<int> m_positionalIndex;
};

class UnsetParamCommand final : public EditCommand {
public:
    UnsetParamCommand(InspectorNodeSource source, QStringList paramPath,
                      std::optional<QString> artboardId = std::nullopt);
    [[nodiscard]] Result<QString> apply(const QString& text) const override;
    QString label() const override;

    const QStringList& paramPath() const { return m_paramPath; }

private:
    QStringList m_paramPath;
};

class SetTextLiteralCommand final : public EditCommand {
public:
    SetTextLiteralCommand(InspectorNodeSource source, QString text,
                          std::optional<QString> artboardId = std::nullopt);
    [[nodiscard]] Result<QString> apply(const QString& text) const override;
    QString label() const override { return QStringLiteral("Edit text"); }

private:
    QString m_text;
};

// Changes the padding by `delta`, side by side, never below zero on any side.
class SetPaddingCommand final : public EditCommand {
public:
    SetPaddingCommand(InspectorNodeSource source, EdgeInsets delta,
                      std::optional<QString> artboardId = std::nullopt);
    [[nodiscard]] Result<QString> apply(const QString& text) const override;
    QString label() const override { return QStringLiteral("Set padding"); }

private:
    EdgeInsets m_delta;
};

// Places the element at a position in its stack; coordinates below zero count as zero.
class StackMoveCommand final : public EditCommand {
public:
    StackMoveCommand(InspectorNodeSource source, double x, double y,
                     std::optional<QString> artboardId = std::nullopt);
    [[nodiscard]] Result<QString> apply(const QString& text) const override;
    QString label() const override { return QStringLiteral("Move in stack"); }

private:
    double m_x;
    double m_y;
};

class DeleteCommand final : public EditCommand {
public:
    explicit DeleteCommand(InspectorNodeSource source,
                           std::optional<QString> artboardId = std::nullopt);
    [[nodiscard]] Result<QString> apply(const QString& text) const override;
    QString label() const override { return QStringLiteral("Delete"); }
};

class DuplicateCommand final : public EditCommand {
public:
    explicit DuplicateCommand(InspectorNodeSource source,
                              std::optional<QString> artboardId = std::nullopt);
    [[nodiscard]] Result<QString> apply(const QString& text) const override;
    QString label() const override { return QStringLiteral("Duplicate"); }
};

// Moves one child of the source element among its siblings.
class ReorderCommand final : public EditCommand {
public:
    ReorderCommand(InspectorNodeSource source, int fromIndex, int toIndex,
                   std::optional<QString> artboardId = std::nullopt);
    [[nodiscard]] Result<QString> apply(const QString& text) const override;
    QString label() const override { return QStringLiteral("Reorder"); }

private:
    int m_fromIndex;
    int m_toIndex;
};

class ReparentCommand final : public EditCommand {
public:
    ReparentCommand(InspectorNodeSource source, InspectorNodeSource newParent, int index,
                    std::optional<QString> artboardId = std::nullopt);
    [[nodiscard]] Result<QString> apply(const QString& text) const override;
    QString label() const override { return QStringLiteral("Reparent"); }

private:
    InspectorNodeSource m_newParent;
    int m_index;
};

class DuplicateIntoCommand final : public EditCommand {
public:
    DuplicateIntoCommand(InspectorNodeSource source, InspectorNodeSource newParent, int index,
                         std::optional<QString> artboardId = std::nullopt);
    [[nodiscard]] Result<QString> apply(const QString& text) const override;
    QString label() const override { return QStringLiteral("Duplicate into"); }

private:
    InspectorNodeSource m_newParent;
    int m_index;
};

// The offset of the start of line `line` (1 is the first; 1 or less gives the text start, a line
// past the last gives the text end) plus `column`, kept inside the text.
[[nodiscard]] qint64 offsetFromLineCol(const QString& text, int line, int column);

// The form in which `value` replaces an existing positional argument: a quoted argument keeps a
// quoted value; a bare word stays bare when the quoted value is a plain word.
[[nodiscard]] QString keepingForm(const QString& existing, const QString& value);

} // namespace quorl
