#pragma once

// The duration value popup of the code editor: edits a duration literal ("250ms", "2s") in
// place with a number field, a choice of "ms" or "s" and Cancel / OK. Every accepted change of
// the field or the unit is previewed at once; OK and Enter in the field commit; Cancel calls the
// cancel callback (the popup never dismisses itself).
//
//   tk::ViewPtr popup = DurationAffordance::buildEditor({.commit = ..., .cancel = ...,
//                                                        .preview = ..., .value = u"250ms"_qs});
//
// AffordancePopup is the dark rounded frame the value popups sit in, and AffordanceActions the
// button row they share ("Cancel" and "OK"; "Отмена" under the editor's Russian texts).
//
// Engine thread only.

#include "toolkit/widgets/component.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace quorl {

class DurationAffordance {
public:
    struct Literal {
        std::int64_t amount = 0;
        // "ms" or "s".
        QString unit = QStringLiteral("ms");
        friend bool operator==(const Literal&, const Literal&) = default;
    };

    // The amount directly followed by the unit.
    [[nodiscard]] static QString format(std::int64_t amount, const QString& unit);
    // Trimmed; a trailing "ms" gives milliseconds, "s" seconds, no suffix milliseconds; a number
    // part that is no whole number counts as 0.
    [[nodiscard]] static Literal parse(const QString& text);

    struct Editor {
        std::function<void(const QString& literal)> commit{};
        std::function<void()> cancel{};
        std::function<void(const QString& literal)> preview{};
        // The literal under the caret.
        QString value{};
    };
    // The popup in its frame, 200 wide.
    [[nodiscard]] static tk::ViewPtr buildEditor(Editor editor);
};

// The frame of a value popup: a dark rounded panel with a border and a shadow, padding 10.
class AffordancePopup final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        double width = 200;
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(AffordancePopup)
    TK_VIEW_FACTORY(AffordancePopup)
    explicit AffordancePopup(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

// The value popups' button row, aligned to the end: a compact text button "Cancel" and a
// compact filled button "OK".
class AffordanceActions final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::function<void()> onOk{};
        std::function<void()> onCancel{};
    };
    TK_VIEW_CLASS(AffordanceActions)
    TK_VIEW_FACTORY(AffordanceActions)
    explicit AffordanceActions(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace quorl
