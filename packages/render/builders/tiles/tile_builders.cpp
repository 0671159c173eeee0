/*
 * Maps an element name to a new builder through a table of small factory functions, so a lookup
 * creates just the one builder that was asked for.
 */
#include "render/builders/tiles/tile_builders.h"

#include "render/builders/tiles/data_table_builder.h"
#include "render/builders/tiles/expansion_tile_builder.h"
#include "render/builders/tiles/list_tile_builders.h"
#include "render/builders/tiles/stepper_builder.h"

#include <QHash>

#include <functional>

namespace quorl {

QuorlElementBuilderRef makeTileBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    // The table is filled on the first call and kept for later ones. Keys match exactly, case
    // included, and an unknown name gives null, which makeBuiltBuilder() takes as a sign to ask
    // the next family.
    static const QHash<QString, Make> builders = {
        {u"CheckboxListTile"_qs, [] { return std::make_shared<QuorlCheckboxListTileBuilder>(); }},
        {u"DataTable"_qs, [] { return std::make_shared<QuorlDataTableBuilder>(); }},
        {u"ExpansionTile"_qs, [] { return std::make_shared<QuorlExpansionTileBuilder>(); }},
        {u"ListTile"_qs, [] { return std::make_shared<QuorlListTileBuilder>(); }},
        {u"RadioListTile"_qs, [] { return std::make_shared<QuorlRadioListTileBuilder>(); }},
        {u"Stepper"_qs, [] { return std::make_shared<QuorlStepperBuilder>(); }},
        {u"SwitchListTile"_qs, [] { return std::make_shared<QuorlSwitchListTileBuilder>(); }},
    };
    const auto found = builders.constFind(name);
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
