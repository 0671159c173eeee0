/*
 * Maps element names to the functions that compile them into page nodes. Nothing here runs a
 * compiler: a caller looks a name up in the returned table and calls the pointer it finds with the
 * WebCompiler and the element. Related elements share one function, which then has only the
 * element it is given to tell them apart. A view compiler can be reached through this table only
 * once its name is entered here.
 */
#include "web_render/builders/view_compilers.h"

#include "web_render/builders/composites/composite_compilers.h"
#include "web_render/builders/frame/page_frame_compilers.h"
#include "web_render/builders/lists/tile_compilers.h"
#include "web_render/builders/scroll/scroll_compilers.h"

namespace quorl {

// The reference stays valid until static objects are destroyed at exit, as the table is a
// function-local static. QHash::value() gives a null pointer for a name without an entry, so a
// caller has to check the result before calling it.
const QHash<QString, ViewCompiler>& viewCompilers()
{
    using namespace view;
    // Built on the first call, which the language lets only one thread run, and only read after
    // that. Keys match exactly, case and suffix included: "ListView.builder" has an entry while
    // "ListView" has none, and "SliverList" needs its own beside "SliverList.builder". Entry order
    // means nothing to a QHash, and a name entered twice would keep the later function.
    static const QHash<QString, ViewCompiler> table = {
        // Page frames and bars.
        {QStringLiteral("Scaffold"), &compileScaffold},
        {QStringLiteral("CupertinoPageScaffold"), &compileCupertinoPageScaffold},
        {QStringLiteral("AppBar"), &compileAppBar},
        {QStringLiteral("SliverAppBar"), &compileSliverAppBar},
        {QStringLiteral("FlexibleSpaceBar"), &compileFlexibleSpaceBar},
        {QStringLiteral("PinnedHeaderSliver"), &compilePinnedHeader},
        {QStringLiteral("SliverPersistentHeader"), &compilePinnedHeader},
        {QStringLiteral("CupertinoNavigationBar"), &compileCupertinoNavBar},
        {QStringLiteral("BottomNavigationBar"), &compileBottomNav},
        {QStringLiteral("NavigationBar"), &compileBottomNav},
        // Scroll views and lists.
        {QStringLiteral("CustomScrollView"), &compileScrollView},
        {QStringLiteral("QuorlScroll"), &compileQuorlScroll},
        {QStringLiteral("ListView.builder"), &compileListViewBuilder},
        {QStringLiteral("GridView.builder"), &compileGridViewBuilder},
        {QStringLiteral("SliverList"), &compileSliverList},
        {QStringLiteral("SliverList.builder"), &compileSliverList},
        {QStringLiteral("SliverGrid"), &compileSliverGrid},
        {QStringLiteral("SliverGrid.builder"), &compileSliverGrid},
        {QStringLiteral("SliverCrossAxisGroup"), &compileSliverCrossAxisGroup},
        {QStringLiteral("PageView"), &compilePageView},
        // List tiles, chips and rows.
        {QStringLiteral("ListTile"), &compileListTile},
        {QStringLiteral("SwitchListTile"), &compileListTileControl},
        {QStringLiteral("CheckboxListTile"), &compileListTileControl},
        {QStringLiteral("RadioListTile"), &compileListTileControl},
        {QStringLiteral("Chip"), &compileChip},
        {QStringLiteral("ActionChip"), &compileChip},
        {QStringLiteral("ChoiceChip"), &compileChip},
        {QStringLiteral("FilterChip"), &compileChip},
        {QStringLiteral("InputChip"), &compileChip},
        {QStringLiteral("Dismissible"), &compileDismissible},
        {QStringLiteral("CupertinoListTile"), &compileCupertinoTile},
        {QStringLiteral("CupertinoListSection"), &compileCupertinoSection},
        // Composites.
        {QStringLiteral("Popover"), &compilePopover},
        {QStringLiteral("AlertDialog"), &compileDialog},
        {QStringLiteral("SimpleDialog"), &compileDialog},
        {QStringLiteral("CupertinoAlertDialog"), &compileCupertinoDialog},
        {QStringLiteral("CupertinoActionSheet"), &compileCupertinoDialog},
        {QStringLiteral("MaterialBanner"), &compileMaterialBanner},
        {QStringLiteral("SnackBar"), &compileSnackBar},
        {QStringLiteral("SegmentedButton"), &compileSegmented},
        {QStringLiteral("ToggleButtons"), &compileSegmented},
        {QStringLiteral("DropdownButton"), &compileDropdown},
        {QStringLiteral("DropdownMenu"), &compileDropdown},
        {QStringLiteral("CupertinoPicker"), &compileCupertinoPicker},
        {QStringLiteral("CupertinoDatePicker"), &compileCupertinoPicker},
        {QStringLiteral("Stepper"), &compileStepper},
        {QStringLiteral("ExpansionTile"), &compileExpansionTile},
        {QStringLiteral("TabBar"), &compileTabBar},
        {QStringLiteral("TabBarView"), &compileTabBarView},
        {QStringLiteral("DataTable"), &compileDataTable},
    };
    return table;
}

} // namespace quorl
