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
    // The members each member names, read once when the table is split.
    QHash<QString, QStringList> calls;
};

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Calls `found` with every name that the text calls as "R$" + `infix` + "." + name (`infix`
// is empty for the runtime table, "op" for the operators), and `anyRuntime` once per "R$."
// that occurs at all. Every such name holds a "$": the scan jumps from one to the next.
template <class Found, class Runtime>
void scanRuntimeNames(QStringView text, Found found, Runtime anyRuntime)
{
    const auto nameEnd = [&](qsizetype from) {
        while (from < text.size() && isIdentifierChar(text[from]))
            ++from;
        return from;
    };
    for (qsizetype dollar = text.indexOf(u'$', 1); dollar >= 0;
         dollar = text.indexOf(u'$', dollar + 1)) {
        const qsizetype at = dollar - 1;
        if (text[at] != u'R' || dollar + 1 >= text.size())
            continue;
        qsizetype nameStart = -1;
        bool operators = false;
        if (text[dollar + 1] == u'.') {
            anyRuntime();
            nameStart = dollar + 2;
        } else if (text.sliced(dollar + 1).startsWith(u"op.")) {
            nameStart = dollar + 4;
            operators = true;
        } else {
            continue;
        }
        if (at > 0 && (isIdentifierChar(text[at - 1]) || text[at - 1] == u'.'))
            continue;
        const qsizetype end = nameEnd(nameStart);
        if (end > nameStart)
            found(operators, text.sliced(nameStart, end - nameStart));
    }
}

// The names the text calls through the table's prefix.
QStringList namesCalled(const QString& text, bool operators)
{
    QStringList names;
    scanRuntimeNames(
        text,
        [&](bool isOperator, QStringView name) {
            if (isOperator == operators && !names.contains(name))
                names.append(name.toString());
        },
        [] {});
    return names;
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
        const QString text = (comments + body).join(u'\n');
        members.texts.insert(name, text);
        members.calls.insert(name, namesCalled(text, prefix == u"R$op."));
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

// The named members the table holds, and, transitively, those that these members name.
QSet<QString> memberClosure(const RuntimeMembers& table, const QSet<QString>& named)
{
    QSet<QString> used;
    std::vector<QString> work;
    const auto visit = [&](const QString& name) {
        if (table.texts.contains(name) && !used.contains(name)) {
            used.insert(name);
            work.push_back(name);
        }
    };
    for (const QString& name : named)
        visit(name);
    while (!work.empty()) {
        const QString name = work.back();
        work.pop_back();
        for (const QString& called : table.calls.value(name))
            visit(called);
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

RuntimeNames runtimeNamesIn(const QString& script)
{
    RuntimeNames names;
    // A script calls the same few names over and over: a repeat of the last one costs no text.
    QString lastMember;
    QString lastOperator;
    scanRuntimeNames(
        script,
        [&](bool isOperator, QStringView name) {
            QString& last = isOperator ? lastOperator : lastMember;
            if (name == last)
                return;
            last = name.toString();
            (isOperator ? names.operators : names.members).insert(last);
        },
        [&] { names.mentionsRuntime = true; });
    return names;
}

QSet<QString> runtimeClosure(const QString& script)
{
    return runtimeClosureOf(runtimeNamesIn(script).members);
}

QSet<QString> runtimeClosureOf(const QSet<QString>& named)
{
    return memberClosure(members(), named);
}

QString runtimeTable(const QSet<QString>& names)
{
    return memberTable(members(), names);
}

QSet<QString> operatorClosure(const QString& script)
{
    return operatorClosureOf(runtimeNamesIn(script).operators);
}

QSet<QString> operatorClosureOf(const QSet<QString>& named)
{
    return memberClosure(operatorMembers(), named);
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
