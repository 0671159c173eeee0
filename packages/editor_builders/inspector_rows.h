#pragma once

// The inspector's rows for one picked element, read from the element's source text: one row per
// parameter the vocabulary describes or the source writes, and one per parameter group (a block
// line "#padding" or a described object parameter), each with the action texts with which the
// inspector screen edits, previews, clears or folds it. A group row shows what its block line
// writes after the name ("#padding all 32" shows "all 32"), and a parameter the source writes only
// as its block has that group row alone. A filter query keeps the rows whose name
// or value contains it, with their enclosing groups, and whole groups that match.
//
// Pure functions; engine thread only (the values they build belong to the engine).

#include "base/result.h"
#include "base/value.h"

#include <QSet>
#include <QString>

#include <utility>
#include <vector>

namespace quorl {

class BuilderRegistry;

// Theme colours in the catalogue's order: name (without "colors.") and value text.
using InspectorThemeColours = std::vector<std::pair<QString, QString>>;

struct InspectorRowsInput {
    // The source text the preview renders for the element's file.
    QString text{};
    // The element's source line (from 1) and column.
    int line = 1;
    int column = 0;
    QString elementName{};
    // None: no descriptors, every row without one.
    const BuilderRegistry* registry = nullptr;
    // Group paths the user toggled.
    QSet<QString> toggledGroups{};
    InspectorThemeColours themeColours{};
    // The language the documentation is shown in ("en", "ru").
    QString language = QStringLiteral("en");
    // The filter as typed; trimmed and compared in lower case.
    QString filter{};
};

// The rows in screen order; an error when the source no longer holds an element at the place.
[[nodiscard]] Result<ValueList> buildInspectorRows(const InspectorRowsInput& input);

// The swatch of a colour value: a theme reference ("$theme.colors.accent", "{theme.accent}")
// gives the theme colour's value (empty when unknown), any other value itself without one pair of
// surrounding double quotes.
[[nodiscard]] QString inspectorSwatch(const QString& value, const InspectorThemeColours& colours);

} // namespace quorl
