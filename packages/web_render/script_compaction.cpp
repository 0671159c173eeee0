#include "web_render/script_compaction.h"

#include "web_render/action_script.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <utility>

namespace quorl {

namespace {

// Values that must be computed once per element: each call gives another answer or acts.
bool isFannable(const ScriptEffect& effect)
{
    if (!effect.fan)
        return false;
    // Each of the calls below goes through the runtime table.
    if (!effect.fan->value.contains(u"R$."))
        return true;
    for (const char* call : {"R$.random(", "R$.now(", "R$.today(", "R$.action(", "R$.print("}) {
        if (effect.fan->value.contains(QLatin1String(call)))
            return false;
    }
    return true;
}

// "_on([" + the reads quoted and joined by ", " + "], () => { " + code + " });".
QString registrationLine(const QStringList& reads, const QString& code)
{
    QString line;
    line.reserve(code.size() + 24 + 8 * reads.size());
    line += QStringLiteral("_on([");
    for (qsizetype i = 0; i < reads.size(); ++i) {
        if (i > 0)
            line += QStringLiteral(", ");
        line += scriptStringLiteral(reads[i]);
    }
    line += QStringLiteral("], () => { ");
    line += code;
    line += QStringLiteral(" });");
    return line;
}

QString fannedEffect(const ScriptEffect& effect, const QStringList& ids)
{
    const EffectFan& fan = *effect.fan;
    const QString idList = scriptStringLiteral(ids.join(u' '));
    QString call;
    if (fan.property == u"text") {
        call = QStringLiteral("_textAll(") + idList + QStringLiteral(", ") + fan.value + u')';
    } else if (fan.property.startsWith(QLatin1String("attr:"))) {
        call = QStringLiteral("_attrAll(") + idList + QStringLiteral(", ") +
               scriptStringLiteral(fan.property.mid(5)) + QStringLiteral(", ") + fan.value + u')';
    } else {
        call = QStringLiteral("_styleAll(") + idList + QStringLiteral(", ") +
               scriptStringLiteral(fan.property.mid(6)) + QStringLiteral(", ") + fan.value + u')';
    }
    return registrationLine(effect.reads, call + u';');
}

// The key of a fannable effect's group: its reads, property and value.
QString fanGroupKey(const ScriptEffect& effect)
{
    QString key;
    key.reserve(effect.fan->property.size() + effect.fan->value.size() + 16 * effect.reads.size());
    for (qsizetype i = 0; i < effect.reads.size(); ++i) {
        if (i > 0)
            key += QStringLiteral(", ");
        key += effect.reads[i];
    }
    key += u' ';
    key += effect.fan->property;
    key += u' ';
    key += effect.fan->value;
    return key;
}

} // namespace

QString plainEffect(const ScriptEffect& effect)
{
    return registrationLine(effect.reads, effect.code);
}

FanOut fanOutEffects(const std::vector<ScriptEffect>& effects)
{
    // 1. How often each (element, property) pair is written.
    using Target = std::pair<QString, QString>;
    QHash<Target, int> pairCount;
    for (const ScriptEffect& effect : effects) {
        if (effect.fan)
            ++pairCount[Target(effect.fan->id, effect.fan->property)];
    }
    // 2. Groups of fannable effects by reads, property and value, members in effect order.
    QHash<QString, std::vector<std::size_t>> groups;
    std::vector<QString> groupOf(effects.size());
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const ScriptEffect& effect = effects[i];
        if (!isFannable(effect) ||
            pairCount.value(Target(effect.fan->id, effect.fan->property)) != 1)
            continue;
        groupOf[i] = fanGroupKey(effect);
        groups[groupOf[i]].push_back(i);
    }
    // Every effect's own line: written for the plain ones, measured for the fanned ones.
    std::vector<QString> plainLines(effects.size());
    for (std::size_t i = 0; i < effects.size(); ++i)
        plainLines[i] = plainEffect(effects[i]);
    // 3. A group is fanned when its one line is no longer than its members' lines.
    QHash<QString, QString> fannedLine;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        const std::vector<std::size_t>& members = group.value();
        if (members.size() < 2)
            continue;
        qsizetype plainCost = 0;
        QStringList ids;
        for (std::size_t member : members) {
            plainCost += plainLines[member].size() + 1;
            ids.append(effects[member].fan->id);
        }
        const QString line = fannedEffect(effects[members.front()], ids);
        if (plainCost >= line.size() + 1)
            fannedLine.insert(group.key(), line);
    }
    // 4. Effects in order; a fanned group stands where its first member stood.
    FanOut out;
    out.lines.reserve(qsizetype(effects.size()));
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const auto fanned =
            groupOf[i].isEmpty() ? fannedLine.constEnd() : fannedLine.constFind(groupOf[i]);
        if (fanned == fannedLine.constEnd()) {
            out.lines.append(std::move(plainLines[i]));
            continue;
        }
        if (groups.constFind(groupOf[i])->front() != i)
            continue;
        out.lines.append(*fanned);
        out.kinds.insert(effects[i].fan->property.section(u':', 0, 0));
    }
    return out;
}

QString fanRuntime(const QSet<QString>& kinds)
{
    QStringList lines = {QStringLiteral(
        "function _all(_ids, _fn) { _ids.split(' ').forEach(function (_id) { var _e = "
        "document.getElementById(_id); if (_e) _fn(_e); }); }")};
    if (kinds.contains(QStringLiteral("style")))
        lines.append(QStringLiteral("function _styleAll(_ids, _p, _v) { _all(_ids, function (_e) { "
                                    "_e.style.setProperty(_p, _v); }); }"));
    if (kinds.contains(QStringLiteral("text")))
        lines.append(QStringLiteral("function _textAll(_ids, _v) { _all(_ids, function (_e) { "
                                    "_e.textContent = _v; }); }"));
    if (kinds.contains(QStringLiteral("attr")))
        lines.append(QStringLiteral("function _attrAll(_ids, _n, _v) { _all(_ids, function (_e) { "
                                    "_e.setAttribute(_n, _v); }); }"));
    return lines.join(u'\n');
}

namespace {

bool isShapeDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isNameStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$';
}

bool isNamePart(QChar c)
{
    return isNameStart(c) || isShapeDigit(c);
}

// The end of the state key read at `at` ("state." and a name), or -1.
qsizetype stateKeyEnd(QStringView line, qsizetype at)
{
    if (line[at] != u's' || at + 6 >= line.size() || !isNameStart(line[at + 6]) ||
        line.sliced(at, 6) != u"state.")
        return -1;
    qsizetype end = at + 7;
    while (end < line.size() && isNamePart(line[end]))
        ++end;
    return end;
}

// What quotedEnd finds inside a quoted text that rules the whole line out of hoisting.
constexpr qsizetype kUnhoistable = -2;

// The end of the single-quoted text that starts at `at` (escapes skipped, no line break), or -1
// when it is not closed. While `hoisting`, a double quote or backtick inside gives kUnhoistable.
qsizetype quotedEnd(QStringView line, qsizetype at, bool hoisting)
{
    if (line[at] != u'\'')
        return -1;
    for (qsizetype i = at + 1; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'\'')
            return i + 1;
        if (c == u'\n')
            return -1;
        if (hoisting && (c == u'"' || c == u'`'))
            return kUnhoistable;
        if (c == u'\\') {
            if (i + 1 >= line.size() || line[i + 1] == u'\n')
                return -1;
            ++i;
        }
    }
    return -1;
}

// The end of the number literal that starts at `at`, or -1: digits with an optional fraction,
// not glued to a name, a point before it or a name character after it. With a fraction that is
// glued to what follows, the whole part alone still counts (it is followed by its point).
qsizetype numberEnd(QStringView line, qsizetype at)
{
    if (!isShapeDigit(line[at]))
        return -1;
    if (at > 0 && (isNamePart(line[at - 1]) || line[at - 1] == u'.'))
        return -1;
    qsizetype whole = at;
    while (whole < line.size() && isShapeDigit(line[whole]))
        ++whole;
    const auto free = [&](qsizetype end) { return end >= line.size() || !isNamePart(line[end]); };
    if (whole + 1 < line.size() && line[whole] == u'.' && isShapeDigit(line[whole + 1])) {
        qsizetype fraction = whole + 1;
        while (fraction < line.size() && isShapeDigit(line[fraction]))
            ++fraction;
        if (free(fraction))
            return fraction;
    }
    return free(whole) ? whole : -1;
}

} // namespace

namespace {

// One value taken out of a statement: a state key (`at` and `length` cover the key after
// "state."), or a quoted text or number (they cover the literal itself).
struct ShapeToken {
    qsizetype at = 0;
    qsizetype length = 0;
    bool stateKey = false;
};

// The length of a token's argument: a key is written quoted (a name needs no escapes).
qsizetype argumentLength(const ShapeToken& token)
{
    return token.stateKey ? token.length + 2 : token.length;
}

void appendArgument(QString& out, const QString& line, const ShapeToken& token)
{
    if (token.stateKey)
        out += u'\'';
    out += QStringView(line).sliced(token.at, token.length);
    if (token.stateKey)
        out += u'\'';
}

// Characters of a statement as its scanner sees them: most are copied as they are; a few may
// start a value; while hoisting, a line break, double quote or backtick rule the line out (a
// single quote inside those would be misread as the start of a text).
enum class ShapeChar : unsigned char { plain, stateStart, quote, digit, unhoistable };

constexpr std::array<ShapeChar, 128> shapeCharTable()
{
    std::array<ShapeChar, 128> table{};
    table[std::size_t('s')] = ShapeChar::stateStart;
    table[std::size_t('\'')] = ShapeChar::quote;
    for (char c = '0'; c <= '9'; ++c)
        table[std::size_t(c)] = ShapeChar::digit;
    table[std::size_t('\n')] = ShapeChar::unhoistable;
    table[std::size_t('"')] = ShapeChar::unhoistable;
    table[std::size_t('`')] = ShapeChar::unhoistable;
    return table;
}

ShapeChar shapeCharOf(QChar c)
{
    static constexpr std::array<ShapeChar, 128> table = shapeCharTable();
    return c.unicode() < 128 ? table[c.unicode()] : ShapeChar::plain;
}

// Fills `shape` and `tokens` for one line; see scriptShapeOf. While `hoisting`, stops and
// returns false at the first sign that the line must stay as it is.
bool shapeTokens(const QString& text, QString& shape, std::vector<ShapeToken>& tokens,
                 bool hoisting)
{
    const QStringView line(text);
    // A shape is never longer than its line: it is written in place, then cut to its length.
    shape.resize(line.size());
    QChar* out = shape.data();
    const auto copyText = [&](qsizetype from, qsizetype to) {
        out = std::copy(line.begin() + from, line.begin() + to, out);
    };
    tokens.reserve(8);
    qsizetype last = 0;
    qsizetype at = 0;
    while (at < line.size()) {
        const ShapeChar kind = shapeCharOf(line[at]);
        if (kind == ShapeChar::plain || (kind == ShapeChar::unhoistable && !hoisting)) {
            ++at;
            continue;
        }
        if (kind == ShapeChar::unhoistable)
            return false;
        if (const qsizetype end = kind == ShapeChar::stateStart ? stateKeyEnd(line, at) : -1;
            end >= 0) {
            copyText(last, at);
            *out++ = QChar(1);
            tokens.push_back(ShapeToken{at + 6, end - at - 6, true});
            last = at = end;
            continue;
        }
        qsizetype end = kind == ShapeChar::quote ? quotedEnd(line, at, hoisting) : -1;
        if (end == kUnhoistable)
            return false;
        if (end < 0 && kind == ShapeChar::digit)
            end = numberEnd(line, at);
        if (end >= 0) {
            copyText(last, at);
            *out++ = QChar(0);
            tokens.push_back(ShapeToken{at, end - at, false});
            last = at = end;
            continue;
        }
        ++at;
    }
    copyText(last, line.size());
    shape.truncate(out - shape.constData());
    return true;
}

// "function <name>(_a0, _a1, ...) { <shape with its values as parameters> }".
QString sharedFunction(const QString& name, const QString& shape)
{
    QString parameters;
    QString body;
    body.reserve(shape.size() + 32);
    int j = 0;
    for (const QChar c : shape) {
        if (c != QChar(0) && c != QChar(1)) {
            body += c;
            continue;
        }
        const QString parameter = QStringLiteral("_a") + QString::number(j++);
        if (!parameters.isEmpty())
            parameters += QStringLiteral(", ");
        parameters += parameter;
        if (c == QChar(1))
            body += QStringLiteral("state[") + parameter + u']';
        else
            body += parameter;
    }
    return QStringLiteral("function ") + name + u'(' + parameters + QStringLiteral(") { ") + body +
           QStringLiteral(" }");
}

// "name(arguments joined by ", ");": the call that replaces a hoisted line, written in place.
QString sharedCall(const QString& name, const QString& line, const std::vector<ShapeToken>& tokens)
{
    qsizetype length = name.size() + 3 + 2 * (qsizetype(tokens.size()) - 1);
    for (const ShapeToken& token : tokens)
        length += argumentLength(token);
    QString call(length, Qt::Uninitialized);
    QChar* out = std::copy(name.begin(), name.end(), call.data());
    *out++ = u'(';
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        if (t > 0) {
            *out++ = u',';
            *out++ = u' ';
        }
        const ShapeToken& token = tokens[t];
        if (token.stateKey)
            *out++ = u'\'';
        out = std::copy(line.begin() + token.at, line.begin() + token.at + token.length, out);
        if (token.stateKey)
            *out++ = u'\'';
    }
    *out++ = u')';
    *out = u';';
    return call;
}

struct ShapedLine {
    QString shape;
    std::vector<ShapeToken> tokens;
    // Index of the line's shape group; -1 for a line left alone.
    int group = -1;
};

} // namespace

ScriptShape scriptShapeOf(const QString& line)
{
    ScriptShape result;
    std::vector<ShapeToken> tokens;
    shapeTokens(line, result.shape, tokens, false);
    result.arguments.reserve(qsizetype(tokens.size()));
    for (const ShapeToken& token : tokens) {
        QString argument;
        argument.reserve(argumentLength(token));
        appendArgument(argument, line, token);
        result.arguments.append(std::move(argument));
    }
    return result;
}

HoistedShapes hoistShapes(const QStringList& lines)
{
    std::vector<ShapedLine> shaped(std::size_t(lines.size()));
    // Groups of lines by equal shape, in order of first appearance.
    QHash<QString, int> groupOfShape;
    std::vector<std::vector<qsizetype>> groups;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        ShapedLine& entry = shaped[std::size_t(i)];
        if (!shapeTokens(lines[i], entry.shape, entry.tokens, true) || entry.tokens.empty())
            continue;
        auto found = groupOfShape.constFind(entry.shape);
        if (found == groupOfShape.constEnd()) {
            found = groupOfShape.insert(entry.shape, int(groups.size()));
            groups.emplace_back();
        }
        entry.group = *found;
        groups[std::size_t(entry.group)].push_back(i);
    }

    HoistedShapes out;
    // The shared function's name of each accepted group; empty for the others.
    std::vector<QString> names(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::vector<qsizetype>& members = groups[g];
        if (members.size() < 2)
            continue;
        const QString name = QStringLiteral("_h") + QString::number(out.functions.size());
        const QString function = sharedFunction(name, shaped[std::size_t(members.front())].shape);
        qsizetype callsCost = 0;
        qsizetype plainCost = 0;
        for (qsizetype member : members) {
            // The call "name(a, b);" and its line break: the arguments and their separators.
            const std::vector<ShapeToken>& tokens = shaped[std::size_t(member)].tokens;
            qsizetype argumentsSize = 2 * (qsizetype(tokens.size()) - 1);
            for (const ShapeToken& token : tokens)
                argumentsSize += argumentLength(token);
            callsCost += name.size() + argumentsSize + 4;
            plainCost += lines[member].size() + 1;
        }
        if (function.size() + callsCost + 1 < plainCost) {
            names[g] = name;
            out.functions.append(function);
        }
    }
    out.lines.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ShapedLine& entry = shaped[std::size_t(i)];
        if (entry.group < 0 || names[std::size_t(entry.group)].isEmpty()) {
            out.lines.append(lines[i]);
            continue;
        }
        const QString& name = names[std::size_t(entry.group)];
        out.lines.append(sharedCall(name, lines[i], entry.tokens));
    }
    return out;
}

} // namespace quorl
