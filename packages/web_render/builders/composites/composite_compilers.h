#pragma once

// Composites of the page: the popover with its bound panel, Material dialogs, Cupertino alerts
// and action sheets, banners and snack bars, segmented and toggle buttons, dropdowns, pickers and
// date wheels, steppers, expansion tiles, tab bars and views, and data tables. All static HTML
// showing the state read at build time; only a popover's panel follows its `open` value and its
// dismiss handler in the browser.

#include <QString>
#include <QStringList>

namespace quorl {

class QuorlElement;
class WebCompiler;
class WebNode;

namespace view {

WebNode* compilePopover(WebCompiler& compiler, QuorlElement& element);
// "100%" for 0, else "calc(100% + <n>px)".
[[nodiscard]] QString popoverEdge(double offset);

// AlertDialog and SimpleDialog.
WebNode* compileDialog(WebCompiler& compiler, QuorlElement& element);
// CupertinoAlertDialog and CupertinoActionSheet.
WebNode* compileCupertinoDialog(WebCompiler& compiler, QuorlElement& element);
WebNode* compileMaterialBanner(WebCompiler& compiler, QuorlElement& element);
WebNode* compileSnackBar(WebCompiler& compiler, QuorlElement& element);

// SegmentedButton and ToggleButtons.
WebNode* compileSegmented(WebCompiler& compiler, QuorlElement& element);
// DropdownButton and DropdownMenu.
WebNode* compileDropdown(WebCompiler& compiler, QuorlElement& element);
// CupertinoPicker and CupertinoDatePicker.
WebNode* compileCupertinoPicker(WebCompiler& compiler, QuorlElement& element);
WebNode* compileDateWheel(WebCompiler& compiler, QuorlElement& element, double extent);
WebNode* wheelColumn(WebCompiler& compiler, const QStringList& labels, int selected, double extent,
                     const QString& flex);

WebNode* compileStepper(WebCompiler& compiler, QuorlElement& element);
WebNode* compileExpansionTile(WebCompiler& compiler, QuorlElement& element);
WebNode* compileTabBar(WebCompiler& compiler, QuorlElement& element);
WebNode* compileTabBarView(WebCompiler& compiler, QuorlElement& element);
WebNode* compileDataTable(WebCompiler& compiler, QuorlElement& element);

} // namespace view
} // namespace quorl
