/*
 * Turns the view paths of a markup app's routes into built screens. installViewRoutes places a
 * factory in the register's hooks, and each later buildView call maps a path to a file, parses it
 * and wraps its root in a builder widget. A failure at either step becomes a text widget, so the
 * caller gets a view in both cases. The factory holds no parsed page, so a repeated path is
 * resolved and handed to the parser again.
 */
#include "view_routes.h"

#include "render_command.h"

#include "app_builders/app_navigation.h"
#include "app_builders/app_router.h"
#include "element_parser/markup/root_element.h"
#include "fs/path_guard.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"
#include "render/quorl_builder.h"

#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <QFileInfo>

namespace quorl {

namespace {

class PageFolderViews final : public QuorlViewFactory {
public:
    PageFolderViews(QString page, PageReports* reports)
        : m_folder(QFileInfo(page).absolutePath())
        , m_project(projectRootFor(m_folder))
        , m_reports(reports)
    {}

    tk::ViewPtr buildView(const QString& viewPath) override
    {
        // Drops one leading slash only: "/items" gives "items", and "items" stays as it is.
        const QString name = viewPath.startsWith(u'/') ? viewPath.mid(1) : viewPath;
        const Result<QString> file =
            resolveInside(m_project, m_folder + u'/' + name + u".quorl"_qs);
        if (!file)
            return message(viewPath + u": "_qs + file.error().message);
        const Result<std::shared_ptr<QuorlRootElement>> root = parsePage(*file, m_reports);
        if (!root)
            return message(name + u".quorl: "_qs + root.error().message);
        return tk::make<QuorlBuilder>({.root = *root});
    }

private:
    static tk::ViewPtr message(const QString& text)
    {
        return tk::make<tk::Center>(
            {.child = tk::make<tk::Padding>({.padding = tk::EdgeInsets::all(24),
                                             .child = tk::make<tk::Text>({.data = text})})});
    }

    // Must stay declared before m_project, whose initialiser reads it.
    QString m_folder;
    QString m_project;
    // Not owned: the reports must outlive the factory, which the hooks keep after
    // installViewRoutes returns.
    PageReports* m_reports;
};

} // namespace

void installViewRoutes(const QString& page, PageReports* reports,
                       std::function<void(const QString& address)> openExternal)
{
    registerAppBuilders();
    QuorlRegister::hooks().viewFactory = std::make_shared<PageFolderViews>(page, reports);
    AppNavigation::current().openExternal = std::move(openExternal);
}

} // namespace quorl
