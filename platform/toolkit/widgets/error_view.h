#pragma once

// What a failed build shows. When a build (or initState) throws, the element builds the
// Binding's error view for the failure instead; the default is ErrorView, a faint red box that
// fills the room it gets (at most 400 x 400 where the room is unbounded) and carries the message
// for finders and dumps. Hosts install their own builder (the preview's marker view).

#include "toolkit/widgets/render_object_view.h"

#include <QStringList>

#include <exception>
#include <functional>

namespace tk {

struct BuildError {
    // The first line is what a user sees.
    QString message;
    std::exception_ptr exception;
    // Views from the root down to the one that failed.
    QStringList viewChain;
};

using ErrorViewBuilder = std::function<ViewPtr(const BuildError&)>;

// The view the current Binding's error-view builder gives for `error`, or the default when that
// builder fails or gives none.
[[nodiscard]] ViewPtr buildErrorView(const BuildError& error);

class ErrorView final : public LeafRenderObjectView {
public:
    struct Props {
        // A fresh unique key by default: an error view never takes over another one's element.
        KeyPtr key = uniqueKey();
        QString message{};
    };
    TK_VIEW_CLASS(ErrorView)
    TK_VIEW_FACTORY(ErrorView)
    explicit ErrorView(Props props)
        : LeafRenderObjectView(props.key)
        , m_props(std::move(props))
    {}

    const QString& message() const { return m_props.message; }
    std::optional<QString> shownText() const override { return m_props.message; }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
