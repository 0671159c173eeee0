#pragma once

// The copy button of a Markdown code block: puts the code on the clipboard and shows a check
// mark for 1500 ms after the last press (a press while it shows starts the 1500 ms again).

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/component.h"

#include "base/value.h"

#include <QString>

#include <optional>

namespace quorl {

// How long the check mark shows after a copy.
inline constexpr Duration kMarkdownCopiedFor = Duration::fromMilliseconds(1500);

class QuorlMarkdownCopyButton final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString code{};
        // At 70 % opacity; the default icon colour when absent.
        std::optional<tk::Color> color{};
    };
    TK_VIEW_CLASS(QuorlMarkdownCopyButton)
    TK_VIEW_FACTORY(QuorlMarkdownCopyButton)
    explicit QuorlMarkdownCopyButton(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
