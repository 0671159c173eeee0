/*
 * Checks a whole project for gaps between its files: routes without a screen, screens without a
 * route, routes nothing navigates to, collections shown without fixture data, and website pages
 * without a scroller. One Audit object is built per call; it parses the input files up front,
 * finds the entry file and then runs the checks over the shared trees, appending to one list of
 * advisories. The route checks need the entry element, so finding it comes first. Some checks read
 * the parsed trees and others search the raw text, so a file that fails to parse still takes part
 * in the latter.
 */
#include "analyzer/actions/project_auditor.h"

#include "base/value.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>

namespace quorl {

namespace {

using Root = std::shared_ptr<QuorlRootElement>;

// A parse failure becomes a null root instead of ending the audit, so one broken file costs only
// its own tree checks. Users of a root must therefore test it for null.
Root parsedOrNull(const QString& text)
{
    try {
        return QuorlElementParser::fromString(text);
    } catch (const std::exception&) {
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

// A missing and a null first parameter both come back as an empty string, which is why callers
// test isEmpty() before using the text as a route or field name. Values that are not strings are
// converted to text.
QString firstPositionalText(const QuorlElement& element)
{
    const ValueList& positional = element.positionalParams();
    if (positional.empty())
        return QString();
    const Value& first = positional.front();
    if (first.isNull())
        return QString();
    return first.isString() ? first.toString() : valueToText(first);
}

std::vector<QuorlElementRef> topLevel(const QuorlRootElement& root)
{
    return root.childElements();
}

// One top-level element that is neither an import nor an "@" declaration is enough. A null root is
// not renderable, which keeps unparsed files out of the orphan and scroller checks.
bool isRenderable(const QuorlRootElement* root)
{
    if (!root)
        return false;
    for (const QuorlElementRef& element : topLevel(*root)) {
        if (!element->name().startsWith(u'@') && element->name() != u"import")
            return true;
    }
    return false;
}

// False for a null root as well, so a false result does not mean the file was parsed; callers pair
// this with isRenderable, which rejects null.
bool declaresMacros(const QuorlRootElement* root)
{
    if (!root)
        return false;
    for (const QuorlElementRef& element : topLevel(*root)) {
        if (element->name().startsWith(u'@'))
            return true;
    }
    return false;
}

// Depth-first pre-order from `root` itself; `visit` returns true to stop.
template <class Visit> void walkPreOrder(const QuorlElement& root, Visit visit)
{
    std::vector<const QuorlElement*> stack{&root};
    while (!stack.empty()) {
        const QuorlElement* element = stack.back();
        stack.pop_back();
        if (visit(*element))
            return;
        // Children are pushed last to first so that the first one is popped next, which gives
        // document order. The raw pointers on the stack outlive this local list, so they rely on
        // the tree holding its elements during the whole walk.
        const std::vector<QuorlElementRef> children = element->childElements();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(it->get());
    }
}

// With several elements of that name, the first in document order wins, at whatever depth it
// stands; the root itself is tested too.
const QuorlElement* findByName(const QuorlElement& root, const QString& name)
{
    const QuorlElement* found = nullptr;
    walkPreOrder(root, [&](const QuorlElement& element) {
        if (element.name() == name)
            found = &element;
        return found != nullptr;
    });
    return found;
}

QString dirOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

// Maps a route to the file that must hold its screen: with the entry in "app", "/orders/:id" has
// the view path "/orders" and so the file "app/orders.quorl". Routes that differ only in their ":"
// segments share one file.
QString screenFileOf(const QString& entryFolder, const QString& route)
{
    const QString name = routeViewPath(route).mid(1) + QStringLiteral(".quorl");
    return entryFolder.isEmpty() ? name : entryFolder + u'/' + name;
}

// The way back from a file to a route: "app/orders.quorl" with the entry folder "app" gives
// "/orders". The path must lie under the entry folder, since the prefix is cut by length without a
// check; isScreen ensures that before the call. Parameter segments cannot be recovered from a file
// name.
QString fileToRoute(const QString& entryFolder, const QString& path)
{
    QString rest = entryFolder.isEmpty() ? path : path.mid(entryFolder.size() + 1);
    if (rest.endsWith(QStringLiteral(".quorl")))
        rest.chop(6);
    return u'/' + rest;
}

QStringList navigationTargets(const ProjectAuditInput& input)
{
    // The first pattern takes a complete quoted path without interpolation, the second an unquoted
    // path after "navigate:", the third the fixed start of an interpolated string. For
    // $"/orders/{id}" the third yields "/orders/", whose trailing slash isReferenced removes
    // later.
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("[\"'](/[^\"'$\\{]*)[\"']")),
        QRegularExpression(QStringLiteral("navigate:(/[^\\s\"']*)")),
        QRegularExpression(QStringLiteral("\\$\"(/[^\"$\\{]*)")),
    };
    QStringList targets;
    QSet<QString> seen;
    // The raw text of every file is searched, parsed or not, and a quoted path counts whatever it
    // is used for. The check thus leans towards calling a route reachable.
    for (const auto& [path, text] : input.files) {
        for (const QRegularExpression& pattern : patterns) {
            QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
            while (matches.hasNext()) {
                const QString target = matches.next().captured(1);
                // One text can match more than one pattern, as $"/orders" does with the first and
                // the third, so targets are kept once.
                if (!seen.contains(target)) {
                    seen.insert(target);
                    targets.append(target);
                }
            }
        }
    }
    return targets;
}

bool isReferenced(const QString& view, bool byPrefix, const QStringList& targets)
{
    // The loop works on a copy of each target because the chop changes it. The size test keeps the
    // bare "/" from becoming empty.
    for (QString target : targets) {
        if (target.endsWith(u'/') && target.size() > 1)
            target.chop(1);
        // The slash added to the view confines the prefix match to whole segments: for "/orders"
        // the target "/orders/42" counts and "/orders-old" does not.
        if (target == view || (byPrefix && target.startsWith(view + u'/')))
            return true;
    }
    return false;
}

// ---- Texts

AdvisoryRecord routeNoScreen(const QString& route, const QString& entry, const QString& file)
{
    // The record is filled by position, so the order here must follow the struct's fields. The
    // last text joins message and suggestion in Russian and is not part of the JSON form; a change
    // to the English wording needs the same change there.
    return {DiagnosticSeverity::warning,
            AdvisoryCode::routeNoScreen,
            QStringLiteral("Route '") + route + QStringLiteral("' is declared in ") + entry +
                QStringLiteral(" but its screen '") + file + QStringLiteral("' does not exist."),
            file,
            route,
            QStringLiteral("Create '") + file +
                QStringLiteral("', or remove the AppRoute if the route is unused."),
            QStringLiteral("Маршрут “") + route + QStringLiteral("” объявлен в ") + entry +
                QStringLiteral(", но его экрана “") + file +
                QStringLiteral("” не существует. Создайте “") + file +
                QStringLiteral("” или уберите AppRoute, если маршрут не нужен.")};
}

AdvisoryRecord orphanScreen(const QString& screen, const QString& entry, const QString& route)
{
    // The route field stays empty because none is declared; the route named in the suggestion is
    // only derived from the file name.
    return {
        DiagnosticSeverity::warning,
        AdvisoryCode::orphanScreen,
        QStringLiteral("Screen '") + screen + QStringLiteral("' has no route in ") + entry + u'.',
        screen,
        std::nullopt,
        QStringLiteral("Wire an 'AppRoute ") + route + QStringLiteral("' in ") + entry +
            QStringLiteral(", or delete the file if it is leftover."),
        QStringLiteral("На экран “") + screen + QStringLiteral("” не ведёт ни один маршрут в ") +
            entry + QStringLiteral(". Пропишите “AppRoute ") + route + QStringLiteral("” в ") +
            entry + QStringLiteral(" или удалите файл, если он остался от прошлой правки.")};
}

AdvisoryRecord unreachableRoute(const QString& route, const QString& file)
{
    // The message shows the route as declared, while the suggested call uses the view path:
    // "/orders/:id" is reported by that name but suggests navigator.show("/orders").
    const QString view = routeViewPath(route);
    return {DiagnosticSeverity::info,
            AdvisoryCode::unreachableRoute,
            QStringLiteral("Route '") + route + QStringLiteral("' ('") + file +
                QStringLiteral("') is not reachable — nothing navigates to it."),
            file,
            route,
            QStringLiteral("Add an action that navigates here (navigator.show(\"") + view +
                QStringLiteral("\")), or keep it if it's a deep-link only."),
            QStringLiteral("На маршрут “") + route + QStringLiteral("” (“") + file +
                QStringLiteral("”) ничто не переходит — попасть на него нельзя. Добавьте действие "
                               "с navigator.show(\"") +
                view + QStringLiteral("\") или оставьте как есть, если это только deep-link.")};
}

AdvisoryRecord collectionNoFixture(const QString& screen, const QString& collection,
                                   const QStringList& fields)
{
    // Without known fields both clauses are empty and the sentences close up around them, so the
    // advice still reads well when the project has no schema or the schema lacks the collection.
    const QString fieldsEn = fields.isEmpty() ? QString()
                                              : QStringLiteral(" — the schema declares fields: ") +
                                                    fields.join(QStringLiteral(", "));
    const QString fieldsRu = fields.isEmpty() ? QString()
                                              : QStringLiteral(" — схема объявляет поля: ") +
                                                    fields.join(QStringLiteral(", "));
    return {DiagnosticSeverity::info,
            AdvisoryCode::collectionNoFixture,
            u'\'' + screen + QStringLiteral("' shows the '") + collection +
                QStringLiteral("' collection, but the project ships no data for it — the screen "
                               "renders empty until someone adds the first record."),
            screen,
            std::nullopt,
            QStringLiteral("Write data/records/") + collection +
                QStringLiteral(".fixture.json with a few records (relative dates — \"-3d\", "
                               "\"today\" — so the demo does not age)") +
                fieldsEn +
                QStringLiteral(", or keep it empty on purpose and give the screen a visible empty "
                               "state. Check the result with `quorl_records read` — a screenshot "
                               "cannot tell \"saved\" from \"merely displayed\". `quorl_records "
                               "fill` does NOT count as the fix: it seeds the preview store, not "
                               "the project, and is gone on a fresh checkout."),
            QStringLiteral("“") + screen + QStringLiteral("” показывает коллекцию “") + collection +
                QStringLiteral("”, но данных для неё в проекте нет — экран останется пустым, пока "
                               "кто-нибудь не добавит первую запись. Напишите data/records/") +
                collection +
                QStringLiteral(".fixture.json с несколькими записями (даты относительные — "
                               "\"-3d\", \"today\", чтобы демо не устарело)") +
                fieldsRu +
                QStringLiteral(" или оставьте коллекцию пустой намеренно и дайте экрану видимое "
                               "пустое состояние. Результат проверяется `quorl_records read` — по "
                               "скриншоту «сохранено» и «нарисовано» неотличимы. `quorl_records "
                               "fill` починкой не считается: он наполняет хранилище превью, а не "
                               "проект, и на свежем клоне его нет.")};
}

AdvisoryRecord pageWithoutScroller(const QString& page)
{
    return {DiagnosticSeverity::info,
            AdvisoryCode::pageWithoutScroller,
            QStringLiteral("Page '") + page +
                QStringLiteral("' declares no scroller: on the site the document scrolls itself, "
                               "in the app nothing does."),
            page,
            std::nullopt,
            QStringLiteral("Put a `CustomScrollView` at the trunk of the page and let the content "
                           "be its slivers, so the same markup works in both renderers."),
            QStringLiteral("Страница “") + page +
                QStringLiteral("” не объявляет ни одного скроллера: на сайте документ "
                               "прокручивается сам, а приложению крутить нечего — борд правки "
                               "покажет один экран и overflow. Поставьте на ствол страницы "
                               "`CustomScrollView`, а содержимое сделайте его сливерами.")};
}

// ---- One call

class Audit {
public:
    explicit Audit(const ProjectAuditInput& input)
        : m_input(input)
    {
        for (const auto& [path, text] : input.files) {
            m_existing.insert(path);
            // Unparsed files are stored too, with a null root. If a path occurs twice, emplace
            // keeps the first tree.
            m_roots.emplace(path, parsedOrNull(text));
        }
    }

    // Meant for a single call per object, as the advisories are moved out at the end. Their order
    // is collections, pages, then routes.
    std::vector<AdvisoryRecord> run()
    {
        findEntry();
        auditCollections();
        // With no viewport names to look for, every page would be reported as lacking a scroller,
        // so the check is left out.
        if (m_input.isWebsite && !m_input.viewportNames.isEmpty())
            auditPageScrollers();
        // Without an entry there is no route list to compare with, and each screen would look like
        // an orphan.
        if (m_app)
            auditRoutes();
        return std::move(m_advisories);
    }

private:
    // Null covers both an unknown path and a file that did not parse; callers treat the two alike.
    const QuorlRootElement* rootOf(const QString& path) const
    {
        const auto found = m_roots.find(path);
        return found == m_roots.end() ? nullptr : found->second.get();
    }

    void findEntry()
    {
        for (const auto& [path, text] : m_input.files) {
            const QuorlRootElement* root = rootOf(path);
            if (!root)
                continue;
            // The element may be nested, and the first file in input order that has one becomes
            // the entry. The pointer kept here leads into a tree owned by m_roots.
            if (const QuorlElement* app = findByName(*root, QStringLiteral("AppMainBuilder"))) {
                m_app = app;
                m_entry = path;
                m_entryFolder = dirOf(path);
                return;
            }
        }
    }

    QStringList schemaFields(const QString& collection) const
    {
        QStringList fields;
        if (!m_input.schemaSource || m_input.schemaSource->isEmpty())
            return fields;
        // Parsed on first need and then kept for the other collections. A failed parse is kept as
        // a null root, so it is not tried again.
        if (!m_schema)
            m_schema = parsedOrNull(*m_input.schemaSource);
        if (!*m_schema)
            return fields;
        walkPreOrder(**m_schema, [&](const QuorlElement& element) {
            if (element.name() == u"Collection" && firstPositionalText(element) == collection) {
                for (const QuorlElementRef& child : element.childElements()) {
                    const QString field = firstPositionalText(*child);
                    if (child->name() == u"Field" && !field.isEmpty())
                        fields.append(field);
                }
            }
            // The walk never stops early, so the fields of repeated declarations of the same
            // collection are joined. Only direct Field children with a non-empty name are taken.
            return false;
        });
        return fields;
    }

    void auditCollections()
    {
        // This reads text, not the tree: "Records" must be a whole word with "collection:" after
        // it on the same line, and the name must be a quoted literal.
        static const QRegularExpression shown(
            QStringLiteral("\\bRecords\\b[^\\n]*\\bcollection:\\s*[\"']([^\"']+)[\"']"));
        QSet<QString> fixtures;
        for (const QString& path : m_input.fixtureFiles) {
            static const QString suffix = QStringLiteral(".fixture.json");
            // Only the file name counts, not its folder: "data/records/orders.fixture.json" stands
            // for the collection "orders".
            if (path.endsWith(suffix))
                fixtures.insert(path.mid(path.lastIndexOf(u'/') + 1).chopped(suffix.size()));
        }
        std::vector<const std::pair<QString, QString>*> sorted;
        for (const auto& file : m_input.files)
            sorted.push_back(&file);
        // Sorting by path makes the screen named in an advisory independent of the input order.
        // Pointers are sorted so that the file texts are not copied; they stay valid because the
        // input does not change during the audit.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto* a, const auto* b) { return a->first < b->first; });
        std::vector<std::pair<QString, QString>> firstShown;
        QSet<QString> seen;
        for (const auto* file : sorted) {
            QRegularExpressionMatchIterator matches = shown.globalMatch(file->second);
            while (matches.hasNext()) {
                const QString collection = matches.next().captured(1);
                // A collection is reported once, under the first screen by path that shows it,
                // however many screens use it.
                if (!seen.contains(collection)) {
                    seen.insert(collection);
                    firstShown.emplace_back(collection, file->first);
                }
            }
        }
        for (const auto& [collection, screen] : firstShown) {
            if (!fixtures.contains(collection))
                m_advisories.push_back(
                    collectionNoFixture(screen, collection, schemaFields(collection)));
        }
    }

    bool fileHasViewport(const QString& path, QSet<QString>& visiting)
    {
        // The memo is shared by all pages, so a macro file used by many of them is searched once.
        if (const auto found = m_viewportMemo.find(path); found != m_viewportMemo.end())
            return found->second;
        const QuorlRootElement* root = rootOf(path);
        // A file met again while its own search is still running counts as having no viewport, and
        // that answer is not memoised. Without this stop, two files using each other's macros
        // would recurse without end.
        if (visiting.contains(path) || !root)
            return false;
        visiting.insert(path);
        bool hit = false;
        std::vector<const QuorlElement*> stack;
        const std::vector<QuorlElementRef> top = topLevel(*root);
        for (auto it = top.rbegin(); it != top.rend(); ++it)
            stack.push_back(it->get());
        while (!stack.empty() && !hit) {
            const QuorlElement* element = stack.back();
            stack.pop_back();
            const QString& name = element->name();
            if (m_input.viewportNames.contains(name)) {
                // A use such as "$Card" leads to the file declaring "@Card", and that whole file
                // is searched, not just the one macro. If nothing is found there, the children
                // written under the use are still searched by the branch below.
                hit = true;
            } else if (name.startsWith(u'$') && m_macroFiles.contains(name.mid(1)) &&
                       fileHasViewport(m_macroFiles.value(name.mid(1)), visiting)) {
                hit = true;
            } else {
                const std::vector<QuorlElementRef> children = element->childElements();
                for (auto it = children.rbegin(); it != children.rend(); ++it)
                    stack.push_back(it->get());
            }
        }
        m_viewportMemo[path] = hit;
        return hit;
    }

    void auditPageScrollers()
    {
        // The macro index has to be complete before any page is searched, since a page may use a
        // macro whose file comes later in the input. For a name declared twice, the first file in
        // input order is kept.
        for (const auto& [path, text] : m_input.files) {
            const QuorlRootElement* root = rootOf(path);
            if (!root)
                continue;
            for (const QuorlElementRef& element : topLevel(*root)) {
                const QString& name = element->name();
                if (name.startsWith(u'@') && !m_macroFiles.contains(name.mid(1)))
                    m_macroFiles.insert(name.mid(1), path);
            }
        }
        QStringList paths;
        for (const auto& [path, root] : m_roots) {
            if (root)
                paths.append(path);
        }
        std::sort(paths.begin(), paths.end());
        for (const QString& path : paths) {
            const QuorlRootElement* root = rootOf(path);
            // Files that declare macros are not pages; they are searched only through uses of
            // their macros.
            if (declaresMacros(root) || !isRenderable(root))
                continue;
            // The set of files in progress belongs to one page's search, so it starts empty for
            // each page, unlike the memo.
            QSet<QString> visiting;
            if (!fileHasViewport(path, visiting))
                m_advisories.push_back(pageWithoutScroller(path));
        }
    }

    void auditRoutes()
    {
        QStringList routes;
        // Only direct children of the entry element count as routes; an AppRoute nested deeper is
        // not seen.
        for (const QuorlElementRef& child : m_app->childElements()) {
            const QString route = firstPositionalText(*child);
            if (child->name() == u"AppRoute" && !route.isEmpty())
                routes.append(route);
        }
        // Screen file to route, in first-seen order; a later route of the same file wins.
        std::vector<std::pair<QString, QString>> screens;
        for (const QString& route : routes) {
            const QString file = screenFileOf(m_entryFolder, route);
            // "/orders" and "/orders/:id" share one screen file, so they make a single entry here,
            // and a missing file gives one advisory naming the later route. A linear search keeps
            // the first-seen order, which a hash would lose.
            const auto found = std::find_if(screens.begin(), screens.end(),
                                            [&](const auto& entry) { return entry.first == file; });
            if (found != screens.end())
                found->second = route;
            else
                screens.emplace_back(file, route);
        }
        for (const auto& [file, route] : screens) {
            // Existence is judged by path alone, so a screen that fails to parse is not reported
            // as missing.
            if (!m_existing.contains(file))
                m_advisories.push_back(routeNoScreen(route, m_entry, file));
        }
        for (const auto& [path, text] : m_input.files) {
            if (!isScreen(path))
                continue;
            const bool routed =
                std::any_of(screens.begin(), screens.end(),
                            [&path = path](const auto& entry) { return entry.first == path; });
            if (!routed)
                m_advisories.push_back(
                    orphanScreen(path, m_entry, fileToRoute(m_entryFolder, path)));
        }
        // One navigation source anywhere in the project ends the reachability check for all
        // routes. The missing and orphan screens are already recorded by then and stay in the
        // result.
        if (usesNavigationSource())
            return;
        const QStringList targets = navigationTargets(m_input);
        const std::optional<QString> initial = initialViewPath(routes);
        // This goes over the routes and not the merged screens, so two routes sharing one file are
        // judged separately.
        for (const QString& route : routes) {
            const QString view = routeViewPath(route);
            const QString file = screenFileOf(m_entryFolder, route);
            // A missing screen has already been reported above, and the view the app starts on
            // needs no link to it.
            if (!m_existing.contains(file) || view == initial)
                continue;
            // The route differs from its view when it has parameters: "/orders/:id" gives
            // "/orders" and is reached by "/orders/42", whereas a plain "/orders" needs an exact
            // target.
            if (isReferenced(view, route != view, targets))
                continue;
            m_advisories.push_back(unreachableRoute(route, file));
        }
    }

    // A screen lies directly in the entry folder: with the entry in "app", "app/orders.quorl"
    // qualifies, but "app/parts/card.quorl" and "lib/orders.quorl" do not. Files in subfolders are
    // therefore never reported as orphans, even though a route with several segments can point to
    // one.
    bool isScreen(const QString& path) const
    {
        if (path == m_entry)
            return false;
        QString rest = path;
        if (!m_entryFolder.isEmpty()) {
            if (!path.startsWith(m_entryFolder + u'/'))
                return false;
            rest = path.mid(m_entryFolder.size() + 1);
        }
        const QuorlRootElement* root = rootOf(path);
        return !rest.contains(u'/') && !declaresMacros(root) && isRenderable(root);
    }

    bool usesNavigationSource() const
    {
        if (m_input.navigationSourceNames.isEmpty())
            return false;
        for (const auto& [path, root] : m_roots) {
            if (!root)
                continue;
            bool found = false;
            walkPreOrder(*root, [&](const QuorlElement& element) {
                // The walk stops at the first match, so the value left in `found` is the answer
                // for the whole tree.
                found = m_input.navigationSourceNames.contains(element.name());
                return found;
            });
            if (found)
                return true;
        }
        return false;
    }

    // A non-empty string in initialRoute wins; otherwise the first declared route is the start.
    // Both pass through routeViewPath so that the result can be compared with the views of the
    // routes.
    std::optional<QString> initialViewPath(const QStringList& routes) const
    {
        const Value initial = m_app->params().value(Value(QStringLiteral("initialRoute")));
        if (initial.isString() && !initial.toString().isEmpty())
            return routeViewPath(initial.toString());
        if (routes.isEmpty())
            return std::nullopt;
        return routeViewPath(routes.front());
    }

    // Held by reference, so the input must outlive this object; audit() meets that by finishing
    // within its own call.
    const ProjectAuditInput& m_input;
    // Owns the trees that m_app points into, so entries must not be removed or replaced once the
    // entry has been found.
    std::map<QString, Root> m_roots;
    QSet<QString> m_existing;
    const QuorlElement* m_app = nullptr;
    QString m_entry;
    QString m_entryFolder;
    // Has three states: not parsed yet, parsed to null after a failure, and a usable tree. Mutable
    // because the const schemaFields fills it.
    mutable std::optional<Root> m_schema;
    // Macro name without its "@", mapped to the declaring file; empty until auditPageScrollers
    // fills it.
    QHash<QString, QString> m_macroFiles;
    std::map<QString, bool> m_viewportMemo;
    std::vector<AdvisoryRecord> m_advisories;
};

} // namespace

QString advisoryWireCode(AdvisoryCode code)
{
    // There is no default case, so a compiler with switch warnings can point out a new code that
    // lacks its text. The empty return is reached only by a value outside the cases.
    switch (code) {
    case AdvisoryCode::orphanScreen:
        return QStringLiteral("orphan_screen");
    case AdvisoryCode::routeNoScreen:
        return QStringLiteral("route_no_screen");
    case AdvisoryCode::unreachableRoute:
        return QStringLiteral("unreachable_route");
    case AdvisoryCode::collectionNoFixture:
        return QStringLiteral("collection_no_fixture");
    case AdvisoryCode::pageWithoutScroller:
        return QStringLiteral("page_without_scroller");
    }
    return {};
}

// Drops parameters and empty segments: "/shop//orders/:id/" becomes "/shop/orders" and "/:id"
// becomes "/". The result starts with a slash in every case, which screenFileOf relies on when it
// cuts the first character.
QString routeViewPath(const QString& route)
{
    QStringList kept;
    for (const QString& segment : route.split(u'/', Qt::SkipEmptyParts)) {
        if (!segment.startsWith(u':'))
            kept.append(segment);
    }
    return u'/' + kept.join(u'/');
}

Value AdvisoryRecord::toJson() const
{
    auto map = std::make_shared<ValueMap>();
    map->insert(QStringLiteral("severity"), Value(severityName(severity)));
    map->insert(QStringLiteral("code"), Value(advisoryWireCode(code)));
    map->insert(QStringLiteral("message"), Value(message));
    // The "file" and "route" keys are left out when there is no value, rather than written as
    // null.
    if (file)
        map->insert(QStringLiteral("file"), Value(*file));
    if (route)
        map->insert(QStringLiteral("route"), Value(*route));
    map->insert(QStringLiteral("suggestion"), Value(suggestion));
    return Value(std::move(map));
}

const ProjectAuditor& ProjectAuditor::instance()
{
    static const ProjectAuditor auditor;
    return auditor;
}

std::vector<AdvisoryRecord> ProjectAuditor::audit(const ProjectAuditInput& input) const
{
    // All working state lives in this temporary, so the shared auditor itself stays unchanged
    // between calls.
    return Audit(input).run();
}

} // namespace quorl
