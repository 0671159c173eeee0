/*
 * Decodes the compiled-in JSON table once and derives the name list and the browser subset from
 * it, both in table order.
 */
#include "mcp_tools/tool_catalogue.h"

#include "base/checks.h"
#include "base/json.h"
#include "base/value_map.h"

#include <QStringList>

namespace quorl {

const ValueList& toolCatalogue()
{
    static const ValueList catalogue = [] {
        auto decoded = decodeJsonUtf8(QByteArrayView(toolCatalogueJson()));
        // Must hold before the dereference below; a broken table shows up on first use.
        HARD_CHECK(decoded && decoded->isList(), u"the tool catalogue table is not a JSON list");
        return *decoded->toList();
    }();
    return catalogue;
}

const QStringList& toolCatalogueNames()
{
    static const QStringList names = [] {
        // Relies on each entry being a map with a text under "name".
        QStringList all;
        for (const Value& definition : toolCatalogue())
            all.append(definition.toMap()->value(Value(u"name")).toString());
        return all;
    }();
    return names;
}

// Filtered anew at each call, unlike the two kept lists.
ValueList browserToolDefinitions()
{
    ValueList browser;
    for (const Value& definition : toolCatalogue()) {
        if (definition.toMap()->value(Value(u"name")).toString().startsWith(u"quorl_browser_"))
            browser.push_back(definition);
    }
    return browser;
}

} // namespace quorl
