#pragma once

// The popup editors of inline values in markup source, and their registry: a slider for whole
// and decimal numbers, the kit's colour picker for colours, an amount with a unit for durations
// and a list for choices. Each previews while the user explores (onPreview gets the value's
// candidate text) and commits one value text (onApply); onCancel closes without a change. Only
// the colour editor puts an indicator (a swatch) in front of its values.
//
// The editors are constant and stateless; their popups keep what the user is exploring. Colours
// of the popups are fixed, not the theme's. Engine thread only.

#include "toolkit/widgets/component.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace quorl {

struct InlineValueActions {
    std::function<void(const QString& text)> onApply{};
    std::function<void()> onCancel{};
    std::function<void(const QString& text)> onPreview{};
};

class InlineAffordance {
public:
    virtual ~InlineAffordance() = default;
    [[nodiscard]] virtual QString kind() const = 0;
    [[nodiscard]] virtual bool hasIndicator() const { return false; }
    [[nodiscard]] virtual tk::ViewPtr buildIndicator(const QString& value, double size) const;
    // `options`: the allowed values (empty when the detection gave none).
    [[nodiscard]] virtual tk::ViewPtr buildEditor(const QString& value, const QStringList& options,
                                                  InlineValueActions actions) const = 0;
};

class InlineAffordanceRegistry {
public:
    // A later registration of a kind replaces the earlier one.
    void registerAffordance(std::shared_ptr<const InlineAffordance> affordance);
    [[nodiscard]] const InlineAffordance* find(const QString& kind) const;
    [[nodiscard]] bool isEmpty() const { return m_byKind.empty(); }
    // Kind to whether it has an indicator, as the editor model takes it.
    [[nodiscard]] std::map<QString, bool> kinds() const;

    // Colour, whole numbers (step 1), decimals (step 0.05), durations, choices.
    [[nodiscard]] static const InlineAffordanceRegistry& standard();

private:
    std::map<QString, std::shared_ptr<const InlineAffordance>> m_byKind;
};

class NumberAffordance final : public InlineAffordance {
public:
    NumberAffordance(QString kind, bool isInteger, double step)
        : m_kind(std::move(kind))
        , m_isInteger(isInteger)
        , m_step(step)
    {}
    [[nodiscard]] QString kind() const override { return m_kind; }
    [[nodiscard]] tk::ViewPtr buildEditor(const QString& value, const QStringList& options,
                                          InlineValueActions actions) const override;

    // The value text, snapped to the step (0 when it does not parse).
    [[nodiscard]] double startValue(const QString& value) const;
    // From 0 to the larger of twice the value and the minimum span (10 whole, 1 decimal), or
    // from twice a negative value to 0.
    [[nodiscard]] std::pair<double, double> bounds(double start) const;
    [[nodiscard]] double snap(double x) const;
    // Whole: rounded. Decimal: two decimals, trailing zeros dropped, at least one kept.
    [[nodiscard]] QString format(double x) const;
    [[nodiscard]] bool isInteger() const { return m_isInteger; }

private:
    QString m_kind;
    bool m_isInteger;
    double m_step;
};

struct DurationValue {
    int amount = 0;
    // "ms" or "s".
    QString unit;

    friend bool operator==(const DurationValue&, const DurationValue&) = default;
};

// The code editor's inline duration editor; the renderer's duration popup is DurationAffordance,
// and both are linked into one program.
class InlineDurationAffordance final : public InlineAffordance {
public:
    [[nodiscard]] QString kind() const override { return QStringLiteral("duration"); }
    [[nodiscard]] tk::ViewPtr buildEditor(const QString& value, const QStringList& options,
                                          InlineValueActions actions) const override;
    // "300ms", "2s" or a bare number of milliseconds; a part that is no whole number is 0.
    [[nodiscard]] static DurationValue parse(const QString& text);
    [[nodiscard]] static QString format(const DurationValue& value);
};

class EnumAffordance final : public InlineAffordance {
public:
    [[nodiscard]] QString kind() const override { return QStringLiteral("enum"); }
    [[nodiscard]] tk::ViewPtr buildEditor(const QString& value, const QStringList& options,
                                          InlineValueActions actions) const override;
};

class ColorAffordance final : public InlineAffordance {
public:
    [[nodiscard]] QString kind() const override { return QStringLiteral("color"); }
    [[nodiscard]] bool hasIndicator() const override { return true; }
    [[nodiscard]] tk::ViewPtr buildIndicator(const QString& value, double size) const override;
    [[nodiscard]] tk::ViewPtr buildEditor(const QString& value, const QStringList& options,
                                          InlineValueActions actions) const override;
};

} // namespace quorl
