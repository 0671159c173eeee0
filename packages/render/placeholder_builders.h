#pragma once

// Placeholders for the elements whose builders are not built yet. A placeholder has the kind and
// traits of the builder it stands in for (so the register's order, its variant containers and
// sliver detection already hold), and renders a visible box labelled "not built yet: " + the
// element name around the element's children, so a document still shows its structure. The
// first build of each name in an engine is reported through the render-error hook. A placeholder
// is never passed off as the element: its box always carries the label.

#include "render/builder_kinds.h"
#include "render/default_element_table.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <vector>

namespace quorl {

[[nodiscard]] QuorlElementBuilderRef makePlaceholderBuilder(ElementBuilderKind kind,
                                                            ElementTrait traits);

// "not built yet: " + the name.
[[nodiscard]] QString placeholderLabel(const QString& elementName);

// The box a placeholder shows.
class QuorlPlaceholderBox final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString elementName{};
        std::vector<tk::ViewPtr> children{};
    };
    TK_VIEW_CLASS(QuorlPlaceholderBox)
    TK_VIEW_FACTORY(QuorlPlaceholderBox)
    explicit QuorlPlaceholderBox(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}

    const Props& props() const { return m_props; }
    std::optional<QString> shownText() const override
    {
        return placeholderLabel(m_props.elementName);
    }
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace quorl
