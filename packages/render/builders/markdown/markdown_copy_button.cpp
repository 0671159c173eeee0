/*
 * Builds an icon button that copies a code block and confirms it with a check mark for a while. A
 * press runs copy(), which writes the clipboard, sets m_copied and starts the timer that clears
 * it; build picks the icon from m_copied.
 */
#include "render/builders/markdown/markdown_copy_button.h"

#include "engine/timer.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/visual_density.h"
#include "toolkit/services/clipboard.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/localizations.h"

namespace quorl {

namespace {

constexpr double kCopyIconSize = 16;

class CopyButtonState final : public tk::State<QuorlMarkdownCopyButton> {
public:
    // The timer's callback captures this, so it is cancelled before the state is destroyed.
    void dispose() override { m_reset.cancel(); }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const auto& props = view().props();
        // Left empty when the props give no colour, so that the button uses its own default.
        std::optional<tk::Color> color;
        if (props.color)
            color = props.color->withOpacity(0.7);
        return tk::make<tk::IconButton>({
            .key = tk::valueKey(Value(u"quorl-md-copy"_qs)),
            .onPressed = [this] { copy(); },
            .icon = tk::make<tk::Icon>(
                {.icon = tk::IconData::material(m_copied ? u"check"_qs : u"content_copy"_qs)}),
            .iconSize = kCopyIconSize,
            .color = color,
            .tooltip = tk::Localizations::stringsOf(context).copyButtonLabel,
            .visualDensity = tk::VisualDensity::compact(),
        });
    }

private:
    void copy()
    {
        if (tk::Clipboard* clipboard = tk::Binding::current().clipboard())
            clipboard->setText(view().props().code);
        // setState is called only while the state is mounted, here and in the timer below.
        if (!mounted())
            return;
        setState([this] { m_copied = true; });
        // A later press starts the wait again, so the mark stays 1500 ms after the last one.
        m_reset.cancel();
        // With presses at 0 ms and 1000 ms, the first timer is cancelled and the mark goes at 2500
        // ms.
        m_reset = Timer::singleShot(kMarkdownCopiedFor, [this] {
            if (mounted())
                setState([this] { m_copied = false; });
        });
    }

    bool m_copied = false;
    Timer m_reset;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlMarkdownCopyButton::createState() const
{
    return std::make_unique<CopyButtonState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlMarkdownCopyButton)
