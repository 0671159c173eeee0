#include "editor_builders/export_data.h"

#include "editor_builders/export_data_outputs.h"

#include "editor_core/export_controller.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "render/quorl_params.h"
#include "render/theme_composition.h"

namespace quorl {

namespace {

class ExportDataView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config;
        std::shared_ptr<ExportController> controller;
    };
    TK_VIEW_CLASS(ExportDataView)
    explicit ExportDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class ExportDataState final : public EditorDataState<ExportDataView> {
    void watchServices(EditorWatches& watches) override
    {
        if (view().props().controller)
            watches.add(*view().props().controller);
    }
    bool servicesDiffer(const ExportDataView& old) const override
    {
        return old.props().controller != view().props().controller;
    }
    std::optional<EditorPublishMode> mountPublication() const override
    {
        return EditorPublishMode::silent;
    }
    void publish(EditorDataWriter& out) override
    {
        const ExportController* controller = view().props().controller.get();
        if (!controller)
            return;
        for (const auto& [key, value] : exportDataOutputs(*controller))
            out.write(key, heldIfEqual(key, value));
    }

    // A list or map equal by content to the one the variable holds: the held one, so that
    // writing it notifies nobody.
    Value heldIfEqual(const QString& key, const Value& value) const
    {
        if (!value.isCollection())
            return value;
        const std::shared_ptr<QuorlSubscribeVariable> variable = config().outputs.variable(key);
        if (!variable)
            return value;
        const Value held = variable->value();
        return held.isCollection() && theme::deepEquals(held, value) ? held : value;
    }
};

std::unique_ptr<tk::StateBase> ExportDataView::createState() const
{
    return std::make_unique<ExportDataState>();
}

} // namespace

ExportDataBuilder::ExportDataBuilder(ControllerGetter controller)
    : EditorDataBuilder(u"ExportData"_qs)
    , m_controller(std::move(controller))
{}

tk::ViewPtr ExportDataBuilder::build(const QuorlParamsRef& params,
                                     const std::vector<QuorlElementRef>& children) const
{
    static const std::vector<QString> keys(exportDataKeys().begin(), exportDataKeys().end());
    return tk::make<ExportDataView>({.config = configOf(*params, children, keys),
                                     .controller = m_controller ? m_controller() : nullptr});
}

} // namespace quorl
