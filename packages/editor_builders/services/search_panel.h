#pragma once

// What the quick-open search element reads of the studio's quick-open overlay: its search
// controller, found through the nearest SearchPanelScope. The overlay owns the controller; the
// element asks it to search and publishes its rows.
//
// Engine thread only.

#include "async/notifier.h"

#include "toolkit/widgets/inherited.h"

#include <QString>

#include <vector>

namespace quorl {

struct SearchPanelRow {
    // "file", "content", "line" or "command".
    QString kind;
    QString title;
    QString subtitle;
};

class SearchPanelController : public ChangeNotifier {
public:
    ~SearchPanelController() override;

    // Remembers the query and publishes its rows (possibly in steps), notifying when they change.
    virtual void search(const QString& query) = 0;
    [[nodiscard]] virtual const std::vector<SearchPanelRow>& rows() const = 0;
    // Whether the controller has at least one editor command.
    [[nodiscard]] virtual bool offersCommands() const = 0;
    // The row Up and Down move to and Enter opens.
    [[nodiscard]] virtual int highlighted() const { return 0; }
};

class SearchPanelScope final : public tk::InheritedView {
public:
    struct Props {
        tk::KeyPtr key{};
        SearchPanelController* controller = nullptr;
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(SearchPanelScope)
    TK_VIEW_FACTORY(SearchPanelScope)
    explicit SearchPanelScope(Props props)
        : tk::InheritedView(props.key, props.child)
        , m_controller(props.controller)
    {}
    SearchPanelController* controller() const { return m_controller; }
    bool updateShouldNotify(const tk::InheritedView& old) const override
    {
        return static_cast<const SearchPanelScope&>(old).m_controller != m_controller;
    }
    [[nodiscard]] static SearchPanelController* of(tk::BuildContext& context);

private:
    SearchPanelController* m_controller;
};

} // namespace quorl
