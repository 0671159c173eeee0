#pragma once

// The runtime table `R$`: the browser twins of the markup's expression functions, kept as one
// script object literal (web_scripts/runtime_table.js) and split into members once per process. A
// page receives only the members its script reaches, directly or through other members, in table
// order, each with the comment lines written above it. The operator table `R$op`
// (web_scripts/operators.js) is split and shipped the same way; the page data line lives here too.
//
// Pure functions over tables built on first use and never changed; safe from any thread.

#include <QSet>
#include <QString>
#include <QStringList>

namespace quorl {

// The line that reads the page's data island into `QUORL_DATA` (an empty object without one).
[[nodiscard]] const QString& runtimeDataHeader();

// Every member name of the table, in table order.
[[nodiscard]] const QStringList& runtimeMemberNames();
// A member's text: its comment lines, then its own lines; empty for an unknown name.
[[nodiscard]] QString runtimeMemberText(const QString& name);

// What a script names of the two tables, read in one pass: whether "R$." occurs at all, the
// names it calls as "R$." + name and as "R$op." + name (a prefix glued to a name or a point
// before it does not count; unknown names are kept).
struct RuntimeNames {
    bool mentionsRuntime = false;
    QSet<QString> members;
    QSet<QString> operators;
};
[[nodiscard]] RuntimeNames runtimeNamesIn(const QString& script);

// The members a script needs: every member it names as "R$." + name (not followed by an
// identifier character), and, transitively, those that these members name.
[[nodiscard]] QSet<QString> runtimeClosure(const QString& script);
// The same from the names already read; unknown names are dropped.
[[nodiscard]] QSet<QString> runtimeClosureOf(const QSet<QString>& named);
// "const R$ = {", the texts of the named members in table order, "};", joined by line feeds.
[[nodiscard]] QString runtimeTable(const QSet<QString>& names);

// The operator table `R$op`, with its comment lines.
[[nodiscard]] const QString& operatorTable();
// The operator members a script needs: those it names as "R$op." + name and, transitively, those
// that these members name.
[[nodiscard]] QSet<QString> operatorClosure(const QString& script);
[[nodiscard]] QSet<QString> operatorClosureOf(const QSet<QString>& named);
// "const R$op = {", the texts of the named members in table order, "};", joined by line feeds.
[[nodiscard]] QString operatorTableOf(const QSet<QString>& names);

} // namespace quorl
