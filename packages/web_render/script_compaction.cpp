#include "web_render/script_compaction.h"

#include "web_render/action_script.h"

#include <QHash>

namespace quorl {

namespace {

// Values that must be computed once per element: each call gives another answer or acts.
bool isFannable(const ScriptEffect& effect)
{
    if (!effect.fan)
        return false;
    for (const char* call : {"R$.random(", "R$.now(", "R$.today(", "R$.action(", "R$.print("}) {
        if (effect.fan->value.contains(QLatin1String(call)))
            return false;
    }
    return true;
}

QString readsList(const QStringList& reads)
{
    QStringList quoted;
    for (const QString& key : reads)
        quoted.append(scriptStringLiteral(key));
    return quoted.join(QStringLiteral(", "));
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
    return QStringLiteral("_on([") + readsList(effect.reads) + QStringLiteral("], () => { ") +
           call + QStringLiteral("; });");
}

} // namespace

QString plainEffect(const ScriptEffect& effect)
{
    return QStringLiteral("_on([") + readsList(effect.reads) + QStringLiteral("], () => { ") +
           effect.code + QStringLiteral(" });");
}

FanOut fanOutEffects(const std::vector<ScriptEffect>& effects)
{
    // 1. How often each (element, property) pair is written.
    QHash<QString, int> pairCount;
    for (const ScriptEffect& effect : effects) {
        if (effect.fan)
            ++pairCount[effect.fan->id + u' ' + effect.fan->property];
    }
    // 2. Groups of fannable effects by reads, property and value, members in effect order.
    QHash<QString, std::vector<std::size_t>> groups;
    std::vector<QString> groupOf(effects.size());
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const ScriptEffect& effect = effects[i];
        if (!isFannable(effect) ||
            pairCount.value(effect.fan->id + u' ' + effect.fan->property) != 1)
            continue;
        groupOf[i] = effect.reads.join(QStringLiteral(", ")) + u' ' + effect.fan->property + u' ' +
                     effect.fan->value;
        groups[groupOf[i]].push_back(i);
    }
    // 3. A group is fanned when its one line is no longer than its members' lines.
    QHash<QString, QString> fannedLine;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        const std::vector<std::size_t>& members = group.value();
        if (members.size() < 2)
            continue;
        qsizetype plainCost = 0;
        QStringList ids;
        for (std::size_t member : members) {
            plainCost += plainEffect(effects[member]).size() + 1;
            ids.append(effects[member].fan->id);
        }
        const QString line = fannedEffect(effects[members.front()], ids);
        if (plainCost >= line.size() + 1)
            fannedLine.insert(group.key(), line);
    }
    // 4. Effects in order; a fanned group stands where its first member stood.
    FanOut out;
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const auto fanned = fannedLine.constFind(groupOf[i]);
        if (groupOf[i].isEmpty() || fanned == fannedLine.constEnd()) {
            out.lines.append(plainEffect(effects[i]));
            continue;
        }
        if (groups.value(groupOf[i]).front() != i)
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
qsizetype stateKeyEnd(const QString& line, qsizetype at)
{
    if (line[at] != u's' || at + 6 >= line.size() || !isNameStart(line[at + 6]) ||
        QStringView(line).sliced(at, 6) != u"state.")
        return -1;
    qsizetype end = at + 7;
    while (end < line.size() && isNamePart(line[end]))
        ++end;
    return end;
}

// The end of the single-quoted text that starts at `at` (escapes skipped, no line break), or -1
// when it is not closed.
qsizetype quotedEnd(const QString& line, qsizetype at)
{
    if (line[at] != u'\'')
        return -1;
    for (qsizetype i = at + 1; i < line.size(); ++i) {
        if (line[i] == u'\'')
            return i + 1;
        if (line[i] == u'\n')
            return -1;
        if (line[i] == u'\\') {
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
qsizetype numberEnd(const QString& line, qsizetype at)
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

ScriptShape scriptShapeOf(const QString& line)
{
    ScriptShape result;
    qsizetype last = 0;
    qsizetype at = 0;
    while (at < line.size()) {
        if (const qsizetype end = stateKeyEnd(line, at); end >= 0) {
            result.shape += QStringView(line).sliced(last, at - last);
            result.shape += QChar(1);
            result.arguments.append(scriptStringLiteral(line.sliced(at + 6, end - at - 6)));
            last = at = end;
            continue;
        }
        qsizetype end = quotedEnd(line, at);
        if (end < 0)
            end = numberEnd(line, at);
        if (end >= 0) {
            result.shape += QStringView(line).sliced(last, at - last);
            result.shape += QChar(0);
            result.arguments.append(line.sliced(at, end - at));
            last = at = end;
            continue;
        }
        ++at;
    }
    result.shape += QStringView(line).sliced(last);
    return result;
}

HoistedShapes hoistShapes(const QStringList& lines)
{
    using Shaped = ScriptShape;
    std::vector<std::optional<Shaped>> shaped(lines.size());
    QStringList order;
    QHash<QString, std::vector<qsizetype>> groups;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // Lines with breaks, double-quoted strings or templates are left as they are: a single
        // quote inside those would be misread as the start of a string.
        if (line.contains(u'\n') || line.contains(u'"') || line.contains(u'`'))
            continue;
        Shaped result = scriptShapeOf(line);
        if (result.arguments.isEmpty())
            continue;
        if (!groups.contains(result.shape))
            order.append(result.shape);
        groups[result.shape].push_back(i);
        shaped[i] = std::move(result);
    }

    HoistedShapes out;
    QHash<QString, QString> accepted;
    for (const QString& shape : order) {
        const std::vector<qsizetype>& members = groups.value(shape);
        if (members.size() < 2)
            continue;
        const QString name = QStringLiteral("_h") + QString::number(out.functions.size());
        QStringList parameters;
        QString body;
        int j = 0;
        for (const QChar c : shape) {
            if (c == QChar(0) || c == QChar(1)) {
                const QString parameter = QStringLiteral("_a") + QString::number(j++);
                parameters.append(parameter);
                body += c == QChar(1) ? QStringLiteral("state[") + parameter + u']' : parameter;
            } else {
                body += c;
            }
        }
        const QString function = QStringLiteral("function ") + name + u'(' +
                                 parameters.join(QStringLiteral(", ")) + QStringLiteral(") { ") +
                                 body + QStringLiteral(" }");
        qsizetype callsCost = 0;
        qsizetype plainCost = 0;
        for (qsizetype member : members) {
            // The call "name(a, b);" and its line break: the arguments and their separators.
            const QStringList& arguments = shaped[member]->arguments;
            qsizetype argumentsSize = 2 * (arguments.size() - 1);
            for (const QString& argument : arguments)
                argumentsSize += argument.size();
            callsCost += name.size() + argumentsSize + 4;
            plainCost += lines[member].size() + 1;
        }
        if (function.size() + callsCost + 1 < plainCost) {
            accepted.insert(shape, name);
            out.functions.append(function);
        }
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = shaped[i] ? accepted.constFind(shaped[i]->shape) : accepted.constEnd();
        if (name == accepted.constEnd()) {
            out.lines.append(lines[i]);
            continue;
        }
        out.lines.append(*name + u'(' + shaped[i]->arguments.join(QStringLiteral(", ")) +
                         QStringLiteral(");"));
    }
    return out;
}

} // namespace quorl
