/*
 * Serves all three publishers with one stateful view that is told apart by a kind. The element
 * builders turn parameter names into an ordered list of target variables. The state wraps the
 * child in the toolkit's box or sliver layout builder, whose callback hands the constraints to
 * publish(). That method compares them with the last value, writes them into the targets by
 * position and, except the first time, schedules the notification for after the frame. The names
 * given to targetsOf() and the numbers assembled in write() must therefore stay in the same order.
 */
#include "render/builders/scrolling/layout_publishers.h"

#include "render/builders/builder_reads.h"
#include "render/builders/element_outputs.h"
#include "render/builders/scrolling/sliver_slots.h"
#include "render/quorl_params.h"

#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/rendering/sliver.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/sliver_layout_builder.h"

#include <QHash>

#include <array>
#include <functional>
#include <variant>

namespace quorl {

using namespace builderReads;

namespace {

using Target = std::shared_ptr<QuorlSubscribeVariable>;

// Writes the number silently into a plain variable; a member path is not written.
void setTarget(const Target& target, double number)
{
    if (!target || dynamic_cast<QuorlMemberSubscribeVariable*>(target.get()))
        return;
    quorlWriteSilently(target, Value(number));
}

void notifyTargets(const std::vector<Target>& targets)
{
    for (const Target& target : targets) {
        if (target)
            target->notifyListeners();
    }
}

// Keeps one entry for each key, null ones included, because write() finds a target by its index.
// With only "maxWidth" bound the list is {null, w, null, null}, and the width still lands in slot
// 1.
std::vector<Target> targetsOf(const QuorlParams& params,
                              std::initializer_list<const char16_t*> keys)
{
    std::vector<Target> targets;
    for (const char16_t* key : keys)
        targets.push_back(quorlOutputVariable(params, QString::fromUtf16(key)));
    return targets;
}

// What the three publishers share: the targets in their order, the child and the key.
struct PublisherProps {
    tk::KeyPtr key{};
    std::vector<Target> targets{};
    tk::ViewPtr child{};
};

// Decides which layout builder wraps the child, which facts are published and whether the view
// counts as a sliver.
enum class PublisherKind { constraints, sliverConstraints, orientation };

class QuorlLayoutPublisher final : public tk::StatefulView {
public:
    struct Props {
        PublisherKind kind = PublisherKind::constraints;
        PublisherProps publisher{};
    };
    TK_VIEW_CLASS(QuorlLayoutPublisher)
    explicit QuorlLayoutPublisher(Props props)
        : tk::StatefulView(props.publisher.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    // Must agree with build(), which returns a sliver layout builder for this kind and a box one
    // for the other two.
    bool isSliver() const override { return m_props.kind == PublisherKind::sliverConstraints; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class LayoutPublisherState final : public tk::State<QuorlLayoutPublisher> {
public:
    tk::ViewPtr build(tk::BuildContext&) override
    {
        if (view().props().kind == PublisherKind::sliverConstraints) {
            // The callback reads view() when it runs, so a layout after an update uses the current
            // child and targets.
            return tk::make<tk::SliverLayoutBuilder>(
                {.builder = [this](tk::BuildContext&, const tk::SliverConstraints& constraints) {
                    // Publishing comes before the child is returned, so the variables hold this
                    // layout's numbers by the time the child is handed on.
                    publish(PublishedValue(constraints));
                    return view().props().publisher.child;
                }});
        }
        return tk::make<tk::LayoutBuilder>(
            {.builder = [this](tk::BuildContext&, const tk::BoxConstraints& constraints) {
                if (view().props().kind == PublisherKind::orientation)
                    publish(PublishedValue(orientationOf(constraints)));
                else
                    publish(PublishedValue(constraints));
                return view().props().publisher.child;
            }});
    }

private:
    using PublishedValue = std::variant<tk::BoxConstraints, tk::SliverConstraints, QString>;

    static QString orientationOf(const tk::BoxConstraints& constraints)
    {
        // The comparison is strict: 800 by 600 is landscape, while a 400 by 400 square or a space
        // unbounded both ways is portrait.
        return constraints.maxWidth > constraints.maxHeight ? u"landscape"_qs : u"portrait"_qs;
    }

    void publish(const PublishedValue& value)
    {
        // For an orientation only the word is compared, so a resize from 800x600 to 900x600 stays
        // "landscape" and publishes nothing. For constraints a change in a field that is not
        // published still counts.
        if (m_last == value)
            return;
        // Has to be read before m_last is overwritten, or the first publication would look like a
        // later one and notify.
        const bool hadPrevious = m_last.has_value();
        m_last = value;
        write(value);
        if (!hadPrevious)
            return;
        // Listeners hear of it after this frame, from the targets the view names by then.
        postFrame([this] { notifyTargets(view().props().publisher.targets); });
    }

    void write(const PublishedValue& value) const
    {
        const std::vector<Target>& targets = view().props().publisher.targets;
        if (const auto* box = std::get_if<tk::BoxConstraints>(&value)) {
            // Same order as the names QuorlLayoutBuilderBuilder gives to targetsOf().
            const std::array<double, 4> numbers{box->minWidth, box->maxWidth, box->minHeight,
                                                box->maxHeight};
            for (std::size_t i = 0; i < numbers.size() && i < targets.size(); ++i)
                setTarget(targets[i], numbers[i]);
        } else if (const auto* sliver = std::get_if<tk::SliverConstraints>(&value)) {
            // Same order as the names QuorlSliverLayoutBuilderBuilder gives to targetsOf().
            const std::array<double, 3> numbers{
                sliver->crossAxisExtent, sliver->viewportMainAxisExtent, sliver->scrollOffset};
            for (std::size_t i = 0; i < numbers.size() && i < targets.size(); ++i)
                setTarget(targets[i], numbers[i]);
        } else if (!targets.empty()) {
            quorlWriteSilently(targets.front(), Value(std::get<QString>(value)));
        }
    }

    // Empty until the first layout, which is how publish() recognises a first value that is
    // written without notifying.
    std::optional<PublishedValue> m_last;
};

std::unique_ptr<tk::StateBase> QuorlLayoutPublisher::createState() const
{
    return std::make_unique<LayoutPublisherState>();
}

} // namespace

tk::ViewPtr QuorlLayoutBuilderBuilder::build(const QuorlParamsRef& params,
                                             const tk::ViewPtr& child) const
{
    return tk::make<QuorlLayoutPublisher>(
        {.kind = PublisherKind::constraints,
         .publisher = {
             .key = params->getWidgetKey(),
             .targets = targetsOf(*params, {u"minWidth", u"maxWidth", u"minHeight", u"maxHeight"}),
             .child = childOrEmptyBox(child)}});
}

tk::ViewPtr QuorlSliverLayoutBuilderBuilder::build(const QuorlParamsRef& params,
                                                   const tk::ViewPtr& child) const
{
    // Without a child there is no view at all, whereas the two box publishers put an empty box in
    // its place.
    if (!child)
        return nullptr;
    return tk::make<QuorlLayoutPublisher>(
        {.kind = PublisherKind::sliverConstraints,
         .publisher = {.key = params->getWidgetKey(),
                       .targets = targetsOf(*params, {u"crossAxisExtent", u"viewportMainAxisExtent",
                                                      u"scrollOffset"}),
                       .child = quorlSliverChild(child, u"SliverLayoutBuilder"_qs)}});
}

tk::ViewPtr QuorlOrientationBuilderBuilder::build(const QuorlParamsRef& params,
                                                  const tk::ViewPtr& child) const
{
    return tk::make<QuorlLayoutPublisher>(
        {.kind = PublisherKind::orientation,
         .publisher = {.key = params->getWidgetKey(),
                       .targets = targetsOf(*params, {u"orientation"}),
                       .child = childOrEmptyBox(child)}});
}

QuorlElementBuilderRef makeLayoutPublisherBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    // The table is filled once, on the first call; each lookup that succeeds makes a new builder.
    static const QHash<QString, Make> builders = {
        {u"LayoutBuilder"_qs, [] { return std::make_shared<QuorlLayoutBuilderBuilder>(); }},
        {u"OrientationBuilder"_qs,
         [] { return std::make_shared<QuorlOrientationBuilderBuilder>(); }},
        {u"SliverLayoutBuilder"_qs,
         [] { return std::make_shared<QuorlSliverLayoutBuilderBuilder>(); }},
    };
    const auto found = builders.constFind(name);
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
