/*
 * Finds embedded scripts by file name and shrinks script text by plain line and character
 * matching, without parsing JavaScript. The functions share no state and hand back a text,
 * unchanged where nothing applies. withoutBlock and withMembersNamed find their places by exact
 * indentation, so they have to run before withoutIndentation removes it. withMembersNamed uses
 * namesCalledAs to follow calls from the surrounding text into members and from one member to the
 * next.
 */
#include "web_render/web_scripts.h"

#include <QStringList>
#include <QStringMatcher>

#include <vector>

namespace quorl {

QString webScript(const QString& fileName)
{
    for (const EmbeddedWebScript& script : embeddedWebScripts()) {
        if (script.fileName == fileName)
            return script.text;
    }
    return {};
}

QString leanScript(const QString& text)
{
    QStringList kept;
    // Only whole comment lines go; a comment after code on the same line stays.
    for (const QString& line : text.split(u'\n')) {
        if (!line.trimmed().startsWith(QLatin1String("//")))
            kept.append(line);
    }
    return kept.join(u'\n');
}

QString withoutIndentation(const QString& script)
{
    if (script.contains(u'`'))
        return script;
    QString out;
    out.reserve(script.size());
    bool lineStart = true;
    for (const QChar c : script) {
        // lineStart stays true while blanks are skipped, so a whole run goes. The newline itself
        // is kept, because a statement may end there without a semicolon.
        if (lineStart && (c == u' ' || c == u'\t'))
            continue;
        lineStart = c == u'\n';
        out += c;
    }
    return out;
}

namespace {

bool isFragmentNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

qsizetype indentOf(QStringView line)
{
    qsizetype indent = 0;
    while (indent < line.size() && line[indent] == u' ')
        ++indent;
    return indent;
}

// The member name a line at member depth starts with ("set" of "    set: function"), or empty.
QStringView memberNameOf(QStringView line, qsizetype depth)
{
    // A deeper line, such as a property inside a member's body, must not count as a member. At
    // depth 4, "    set: function" stops at index 7 and gives the three characters "set".
    if (indentOf(line) != depth)
        return {};
    qsizetype end = depth;
    while (end < line.size() && isFragmentNameChar(line[end]))
        ++end;
    if (end == depth || end >= line.size() || line[end] != u':')
        return {};
    return line.sliced(depth, end - depth);
}

} // namespace

QString withoutBlock(const QString& text, QStringView opening)
{
    const QStringList lines = text.split(u'\n');
    const qsizetype start = lines.indexOf(opening);
    if (start < 0)
        return text;
    const qsizetype depth = indentOf(opening);
    qsizetype end = start + 1;
    // Without a closing line end reaches lines.size(), and everything from the opening line on is
    // dropped.
    while (end < lines.size() &&
           !(indentOf(lines[end]) == depth && lines[end].sliced(depth).startsWith(u'}')))
        ++end;
    QStringList kept = lines.mid(0, start);
    kept.append(lines.mid(end + 1));
    return kept.join(u'\n');
}

QString withMembersNamed(const QString& text, QStringView objectLine, QStringView innerPrefix,
                         const QSet<QString>& named)
{
    const QStringList lines = text.split(u'\n');
    const qsizetype open = lines.indexOf(objectLine);
    if (open < 0)
        return text;
    const qsizetype depth = indentOf(objectLine);
    const QString closing = QString(depth, u' ') + QStringLiteral("};");
    // The closing line must match whole: for an object line indented by two it is "  };". Without
    // it every member stays.
    const qsizetype close = lines.indexOf(closing, open + 1);
    if (close < 0)
        return text;

    // The members in order, each the range of its lines (comment lines above it included).
    struct Member {
        QString name;
        qsizetype first = 0;
        qsizetype last = 0;
    };
    std::vector<Member> members;
    // The first line of a comment run waiting for its member, or -1. If a body line follows
    // instead, the run stays with the member before it, whose range grows past it.
    qsizetype pendingComments = -1;
    for (qsizetype i = open + 1; i < close; ++i) {
        const QStringView line = lines[i];
        if (indentOf(line) == depth + 2 && line.sliced(depth + 2).startsWith(u"//")) {
            if (pendingComments < 0)
                pendingComments = i;
            continue;
        }
        if (const QStringView name = memberNameOf(line, depth + 2); !name.isEmpty()) {
            members.push_back(
                Member{name.toString(), pendingComments < 0 ? i : pendingComments, i});
            pendingComments = -1;
            continue;
        }
        if (!members.empty())
            members.back().last = i;
        pendingComments = -1;
    }
    if (!members.empty())
        members.back().last = std::max(members.back().last, close - 1);

    const auto textOf = [&](qsizetype first, qsizetype last) {
        return lines.mid(first, last - first + 1).join(u'\n');
    };
    // What stays whatever is named: the lines around the object.
    const QString fixed = textOf(0, open) + u'\n' + textOf(close, lines.size() - 1);
    QSet<QString> kept;
    std::vector<QString> work;
    // Names that are no member are ignored. A name enters kept before its text is scanned, so
    // members that call each other are queued once and the loop below ends.
    const auto keep = [&](const QString& name) {
        if (kept.contains(name))
            return;
        for (const Member& member : members) {
            if (member.name == name) {
                kept.insert(name);
                work.push_back(name);
                return;
            }
        }
    };
    for (const QString& name : named)
        keep(name);
    for (const QString& name : namesCalledAs(fixed, innerPrefix))
        keep(name);
    while (!work.empty()) {
        const QString name = work.back();
        work.pop_back();
        for (const Member& member : members) {
            if (member.name == name) {
                for (const QString& called :
                     namesCalledAs(textOf(member.first, member.last), innerPrefix))
                    keep(called);
            }
        }
    }

    // Members are copied in source order, whatever order the worklist found them in.
    QStringList out = lines.mid(0, open + 1);
    for (const Member& member : members) {
        if (kept.contains(member.name))
            out.append(lines.mid(member.first, member.last - member.first + 1));
    }
    out.append(lines.mid(close));
    return out.join(u'\n');
}

QSet<QString> namesCalledAs(QStringView text, QStringView prefix)
{
    QSet<QString> names;
    const QStringMatcher matcher(prefix);
    for (qsizetype at = matcher.indexIn(text); at >= 0; at = matcher.indexIn(text, at + 1)) {
        // With the prefix "api.", both "myapi.set" and "x.api.set" are skipped, while "(api.set"
        // gives "set". No parenthesis is required after the name, so a mere reference counts too.
        if (at > 0 && (isFragmentNameChar(text[at - 1]) || text[at - 1] == u'.'))
            continue;
        qsizetype end = at + prefix.size();
        while (end < text.size() && isFragmentNameChar(text[end]))
            ++end;
        if (end > at + prefix.size())
            names.insert(text.sliced(at + prefix.size(), end - at - prefix.size()).toString());
    }
    return names;
}

} // namespace quorl
