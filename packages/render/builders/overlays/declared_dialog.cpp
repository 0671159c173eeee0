#include "render/builders/overlays/declared_dialog.h"

#include "render/action_intents.h"
#include "render/builders/builder_reads.h"
#include "render/components/navigator_controller.h"

#include "toolkit/material/dialog.h"

namespace quorl {

namespace {

// The dialog as the navigator shows it: the toolkit's Dialog around the child, whose action
// texts go on to the declaring element's context while that is mounted.
tk::ViewPtr forwardingDialog(tk::ViewPtr child, tk::BuildContext* declaring, tk::StateAnchor mount)
{
    tk::ActionBinding forward =
        tk::bindAction<QuorlActionIntent>([declaring, mount](const QuorlActionIntent& intent) {
            if (!mount.mounted() || !declaring->mounted())
                return std::optional<Value>();
            return QuorlActionIntent::invoke(*declaring, intent.action());
        });
    return tk::make<tk::Dialog>({.child = tk::make<tk::Actions>({
                                     .actions = {std::move(forward)},
                                     .child = builderReads::childOrEmptyBox(child),
                                 })});
}

class DeclaredDialogState final : public tk::State<QuorlDeclaredDialog> {
public:
    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const QuorlDeclaredDialog&>(oldView).props();
        if (old.id != view().props().id || old.scopeId != view().props().scopeId)
            QuorlNavigatorController::forget(old.id, old.scopeId);
    }

    void dispose() override
    {
        QuorlNavigatorController::forget(view().props().id, view().props().scopeId);
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlDeclaredDialog::Props& props = view().props();
        QuorlNavigatorController::declare(
            props.id, props.scopeId, context, anchor(),
            [child = props.child, declaring = &context, mount = anchor()](tk::BuildContext&) {
                return forwardingDialog(child, declaring, mount);
            });
        return builderReads::emptyBox();
    }
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlDeclaredDialog::createState() const
{
    return std::make_unique<DeclaredDialogState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlDeclaredDialog)
