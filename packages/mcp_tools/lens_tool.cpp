/*
 * Routes a call to the lens that `category` names, and turns a lens's findings into the tool
 * result. The project is built anew for each call and handed to the chosen lens. A list of nodes
 * and optional extras passed to answer() become one payload map, which render() turns into
 * Markdown.
 */
#include "mcp_tools/lens_tool.h"

#include "base/value_map.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"
#include "mcp_tools/value_build.h"

#include <algorithm>

namespace quorl {

Value LensTool::call(const Value& args) const
{
    // A missing category becomes an empty string, which matches no lens and ends in the error
    // below. Surrounding blanks are dropped, but case must match.
    const QString category = tool_args::text(args, u"category").value_or(QString()).trimmed();
    const ProjectFiles project = m_settings.project();
    if (category == u"text-style")
        return lenses::textStyle(project, args);
    if (category == u"navigation")
        return lenses::navigation(project);
    if (category == u"refs")
        return lenses::refs(project, args);
    if (category == u"data")
        return lenses::data(project);
    if (category == u"strings")
        return lenses::strings(project);
    if (category == u"theme")
        return lenses::theme(project);
    return mdErrorResult(u"quorl_lens: `category` must be one of text-style, navigation, refs, "
                         u"data, strings, theme."_qs);
}

Value LensTool::answer(const QString& lens, ValueList nodes, const Value& extra)
{
    Value payload = Value::map();
    value_build::put(payload, u"lens"_qs, lens);
    if (extra.isMap()) {
        for (const auto& [key, value] : *extra.toMap())
            payload.toMap()->insert(key, value);
    }
    // The size has to be taken before the next line moves the nodes away.
    value_build::put(payload, u"count"_qs, std::int64_t(nodes.size()));
    value_build::put(payload, u"nodes"_qs, Value::list(std::move(nodes)));
    return mdResult(render(payload));
}

void lenses::sortByFileAndLine(ValueList& nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(), [](const Value& a, const Value& b) {
        const QString fileA = tool_args::fieldText(a, u"file");
        const QString fileB = tool_args::fieldText(b, u"file");
        if (fileA != fileB)
            return fileA < fileB;
        // Lines compare as numbers, so 9 comes before 10.
        return tool_args::field(a, u"line").toNumber() < tool_args::field(b, u"line").toNumber();
    });
}

} // namespace quorl
