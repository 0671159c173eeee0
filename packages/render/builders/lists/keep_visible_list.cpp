#include "render/builders/lists/keep_visible_list.h"

#include "toolkit/widgets/animated_switcher.h"
#include "toolkit/widgets/global_key_lookup.h"
#include "toolkit/widgets/scrollable.h"

namespace quorl {

namespace {

class KeepVisibleListState final : public tk::State<QuorlKeepVisibleListView> {
public:
    tk::ViewPtr build(tk::BuildContext&) override
    {
        const auto& props = view().props();
        tk::SliverChildDelegate::Builder item =
            [templateElement = props.itemTemplate, kept = props.keepVisible,
             key = m_keptItemKey](tk::BuildContext&, int index) -> tk::ViewPtr {
            return tk::make<tk::KeyedSubtree>(
                {.key = index == kept ? key : nullptr,
                 .child = quorlTemplateInstance(templateElement, index)});
        };
        return tk::make<tk::ListView>(
            {.options = props.options,
             .padding = props.padding,
             .itemExtent = props.itemExtent,
             .delegate = tk::SliverChildDelegate::builderOf(std::move(item), props.itemCount)});
    }

    void didUpdateView(const tk::View& oldView) override
    {
        const std::int64_t before =
            static_cast<const QuorlKeepVisibleListView&>(oldView).props().keepVisible;
        const std::int64_t now = view().props().keepVisible;
        if (now == before)
            return;
        const bool forward = now > before;
        postFrame([this, forward] { revealKeptItem(forward); });
    }

private:
    void revealKeptItem(bool forward)
    {
        tk::Element* item = tk::currentElementOf(m_keptItemKey);
        if (!item)
            return;
        tk::Scrollable::ensureVisible(*item, forward ? 1.0 : 0.0,
                                      forward
                                          ? tk::ScrollPositionAlignmentPolicy::keepVisibleAtEnd
                                          : tk::ScrollPositionAlignmentPolicy::keepVisibleAtStart,
                                      QuorlKeepVisibleListView::kScrollDuration);
    }

    const tk::KeyPtr m_keptItemKey = tk::globalKey(u"keepVisible"_qs);
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlKeepVisibleListView::createState() const
{
    return std::make_unique<KeepVisibleListState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlKeepVisibleListView)
