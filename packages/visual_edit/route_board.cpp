/*
 * Turns an app's main source into the list of artboards on the edit board. buildRouteBoard
 * collects the usable routes from the parsed source, reads their files one after another and
 * passes each text to routeSpecs. That gives one artboard for a plain screen, or one for each
 * variant of its screen state containers. When the routes yield no artboard, the main file itself
 * becomes the board.
 */
#include "visual_edit/route_board.h"

#include "assets/paths.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "fs/path_guard.h"

namespace quorl {

namespace {

std::shared_ptr<QuorlRootElement> parse(const QString& source, const QString& path)
{
    QuorlParseOptions options;
    options.sourcePath = path;
    return QuorlElementParser::fromString(source, options);
}

// Searches depth first and tests an element before its children, so the first match in document
// order wins. The result points into the tree and is valid only while the root is held.
const QuorlElement* findByName(const QuorlElement& element, const QString& name)
{
    if (element.name() == name)
        return &element;
    for (const QuorlElementRef& child : element.childElements())
        if (const QuorlElement* found = findByName(*child, name))
            return found;
    return nullptr;
}

std::vector<ArtboardSpec> mainAlone(const QString& source, const QString& path)
{
    return routeSpecs(source, path, paths::lastSegment(path), path, 0);
}

} // namespace

std::optional<QString> routeViewFile(const QString& route)
{
    QStringList kept;
    // Parameter segments are left out: /user/:id/edit becomes user/edit.quorl. A route such as /
    // or /:id keeps no segment and so has no file.
    for (const QString& segment : route.split(u'/', Qt::SkipEmptyParts))
        if (!segment.startsWith(u':'))
            kept << segment;
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(u'/') + QStringLiteral(".quorl");
}

std::vector<ArtboardSpec> routeSpecs(const QString& source, const QString& id,
                                     const QString& title, const QString& path, int group)
{
    // Stays empty when the source cannot be parsed, so a broken screen still gets its single
    // unpinned artboard.
    std::vector<SwitcherInfo> containers;
    if (std::shared_ptr<QuorlRootElement> root = parse(source, path))
        containers = findScreenStateContainers(*root, source);
    if (containers.empty())
        return {ArtboardSpec{id, source, path, title, group, 0, std::nullopt}};
    std::vector<ArtboardSpec> specs;
    // Runs on across all containers. Variants are listed, not combined: containers with two and
    // three variants give five artboards, ordered 0 to 4.
    int order = 0;
    for (int i = 0; i < int(containers.size()); ++i) {
        const SwitcherInfo& container = containers[std::size_t(i)];
        const QString state = container.stateArgument.isEmpty()
                                  ? container.name
                                  : container.name + u' ' + container.stateArgument;
        for (const ScreenVariant& variant : containerVariants(*container.element)) {
            // Starts from the pins of the enclosing containers, so that a nested container is
            // itself visible, and then adds the pin that selects this variant.
            ArtboardPin pin{container.enclosingPins};
            pin.pins.push_back(SwitcherPin{container.offset, variant.childIndex});
            // The id combines the container's index with the variant's child index: the second
            // container and child 2 of /home give /home#sw1v2.
            specs.push_back(ArtboardSpec{
                id + QStringLiteral("#sw") + QString::number(i) + u'v' +
                    QString::number(variant.childIndex),
                source, path,
                title + QStringLiteral(" · ") + state + QStringLiteral(" (") + variant.variantId +
                    u')',
                group, order++, std::move(pin)});
        }
    }
    return specs;
}

Task<std::vector<ArtboardSpec>> buildRouteBoard(QString mainSource, QString mainPath,
                                                BoardFileReader readFile,
                                                std::optional<QString> projectRoot)
{
    std::shared_ptr<QuorlRootElement> root = parse(mainSource, mainPath);
    if (!root)
        co_return mainAlone(mainSource, mainPath);
    struct Route {
        QString route;
        QString file;
    };
    std::vector<Route> routes;
    if (const QuorlElement* builder = findByName(*root, QStringLiteral("AppMainBuilder"))) {
        const QString dir = paths::parentOf(mainPath);
        for (const QuorlElementRef& child : builder->childElements()) {
            if (child->name() != QLatin1String("AppRoute") || child->positionalParams().empty())
                continue;
            const Value& first = child->positionalParams().front();
            // A route whose first argument is not a non-empty string is passed over.
            if (!first.isString() || first.toString().isEmpty())
                continue;
            const std::optional<QString> view = routeViewFile(first.toString());
            if (!view)
                continue;
            // The view file is looked up relative to the directory of the main file, not to the
            // project root.
            QString file = paths::absoluteFrom(*view, dir.isEmpty() ? std::nullopt
                                                                    : std::optional<QString>(dir));
            // With a known root, a route that leads out of the project, for instance through ..
            // segments, gets no artboard.
            if (projectRoot && !resolveInside(*projectRoot, file))
                continue;
            routes.push_back(Route{first.toString(), std::move(file)});
        }
    }
    std::vector<ArtboardSpec> specs;
    int group = 0;
    for (const Route& route : routes) {
        if (!readFile)
            break;
        auto reading = readFile(route.file);
        std::optional<QString> text = co_await std::move(reading);
        // A file that cannot be read uses up no group number: of three routes with the second
        // unreadable, the others get groups 0 and 1.
        if (!text)
            continue;
        for (ArtboardSpec& spec : routeSpecs(*text, route.route, route.route, route.file, group))
            specs.push_back(std::move(spec));
        ++group;
    }
    // Covers a source without usable routes, a missing reader and the case where no route file
    // could be read.
    if (specs.empty())
        co_return mainAlone(mainSource, mainPath);
    co_return specs;
}

} // namespace quorl
