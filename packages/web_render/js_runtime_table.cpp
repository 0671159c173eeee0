#include "web_render/js_runtime_table.h"

#include "web_render/web_scripts.h"

#include <QHash>
#include <QRegularExpression>

#include <vector>

namespace quorl {

namespace {

// An object literal of named members split into its members: the runtime table `R$` or the
// operator table `R$op`. A script names a member as `prefix` + name.
struct RuntimeMembers {
    QString header;
    QString prefix;
    QStringList names;
    QHash<QString, QString> texts;
};

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Splits the table into members. A member starts on a line of two spaces, an identifier and a
// colon; deeper lines continue it; comment lines at member depth belong to the member after them.
// `header` is the object's first line ("const R$ = {").
RuntimeMembers splitMembers(const QString& table, const QString& header, const QString& prefix)
{
    static const QRegularExpression memberStart(QStringLiteral("^  ([A-Za-z_$][A-Za-z0-9_$]*):"));
    RuntimeMembers members;
    members.header = header;
    members.prefix = prefix;
    QStringList lines = table.split(u'\n');
    // The object's own first and last lines.
    while (!lines.isEmpty() && !lines.front().startsWith(header))
        lines.removeFirst();
    while (!lines.isEmpty() && lines.back() != u"};")
        lines.removeLast();
    if (lines.size() < 2)
        return members;
    lines.removeFirst();
    lines.removeLast();

    QString name;
    QStringList comments;
    QStringList body;
    const auto flush = [&] {
        if (name.isEmpty())
            return;
        members.names.append(name);
        members.texts.insert(name, (comments + body).join(u'\n'));
        comments.clear();
        body.clear();
    };
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("  //"))) {
            if (!body.isEmpty() || name.isEmpty()) {
                flush();
                name.clear();
            }
            comments.append(line);
            continue;
        }
        if (const QRegularExpressionMatch match = memberStart.match(line); match.hasMatch()) {
            flush();
            name = match.captured(1);
        }
        body.append(line);
    }
    flush();
    return members;
}

const RuntimeMembers& members()
{
    static const RuntimeMembers table =
        splitMembers(webScript(QStringLiteral("runtime_table.js")), QStringLiteral("const R$ = {"),
                     QStringLiteral("R$."));
    return table;
}

const RuntimeMembers& operatorMembers()
{
    static const RuntimeMembers table =
        splitMembers(webScript(QStringLiteral("operators.js")), QStringLiteral("const R$op = {"),
                     QStringLiteral("R$op."));
    return table;
}

// Calls `found` for every member name the text names as `prefix` + name.
template <class Found> void scanNames(const QString& text, const QString& prefix, Found found)
{
    for (qsizetype at = text.indexOf(prefix); at >= 0; at = text.indexOf(prefix, at + 1)) {
        if (at > 0 && (isIdentifierChar(text[at - 1]) || text[at - 1] == u'.'))
            continue;
        qsizetype end = at + prefix.size();
        while (end < text.size() && isIdentifierChar(text[end]))
            ++end;
        if (end > at + prefix.size())
            found(text.mid(at + prefix.size(), end - at - prefix.size()));
    }
}

// The members a script names, and, transitively, those that these members name.
QSet<QString> memberClosure(const RuntimeMembers& table, const QString& script)
{
    QSet<QString> used;
    std::vector<QString> work;
    const auto visit = [&](const QString& name) {
        if (table.texts.contains(name) && !used.contains(name)) {
            used.insert(name);
            work.push_back(name);
        }
    };
    scanNames(script, table.prefix, visit);
    while (!work.empty()) {
        const QString name = work.back();
        work.pop_back();
        scanNames(table.texts.value(name), table.prefix, visit);
    }
    return used;
}

// The header line, the texts of the named members in table order, "};", joined by line feeds.
QString memberTable(const RuntimeMembers& table, const QSet<QString>& names)
{
    QStringList lines = {table.header};
    for (const QString& name : table.names) {
        if (names.contains(name))
            lines.append(table.texts.value(name));
    }
    lines.append(QStringLiteral("};"));
    return lines.join(u'\n');
}

} // namespace

const QString& runtimeDataHeader()
{
    static const QString header = QStringLiteral(
        "const QUORL_DATA = JSON.parse((document.getElementById('quorl-data') || {textContent: "
        "'{}'}).textContent);");
    return header;
}

const QStringList& runtimeMemberNames()
{
    return members().names;
}

QString runtimeMemberText(const QString& name)
{
    return members().texts.value(name);
}

QSet<QString> runtimeClosure(const QString& script)
{
    return memberClosure(members(), script);
}

QString runtimeTable(const QSet<QString>& names)
{
    return memberTable(members(), names);
}

QSet<QString> operatorClosure(const QString& script)
{
    return memberClosure(operatorMembers(), script);
}

QString operatorTableOf(const QSet<QString>& names)
{
    return memberTable(operatorMembers(), names);
}

const QString& operatorTable()
{
    static const QString table = webScript(QStringLiteral("operators.js"));
    return table;
}

} // namespace quorl
