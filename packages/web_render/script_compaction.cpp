#include "web_render/script_compaction.h"

#include "web_render/action_script.h"

#include <QHash>
#include <QRegularExpression>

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

HoistedShapes hoistShapes(const QStringList& lines)
{
    static const QRegularExpression token(
        QStringLiteral("state\\.([A-Za-z_$][A-Za-z0-9_$]*)|('(?:[^'\\\\\\n]|\\\\.)*')|"
                       "(?<![A-Za-z0-9_$.])(\\d+(?:\\.\\d+)?)(?![A-Za-z0-9_$])"));
    struct Shaped {
        QString shape;
        QStringList arguments;
    };
    std::vector<std::optional<Shaped>> shaped(lines.size());
    QStringList order;
    QHash<QString, std::vector<qsizetype>> groups;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // Lines with breaks, double-quoted strings or templates are left as they are: a single
        // quote inside those would be misread as the start of a string.
        if (line.contains(u'\n') || line.contains(u'"') || line.contains(u'`'))
            continue;
        Shaped result;
        qsizetype last = 0;
        for (QRegularExpressionMatchIterator it = token.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            result.shape += line.mid(last, match.capturedStart() - last);
            if (match.capturedLength(1) > 0) {
                result.shape += QChar(1);
                result.arguments.append(scriptStringLiteral(match.captured(1)));
            } else {
                result.shape += QChar(0);
                result.arguments.append(match.captured(0));
            }
            last = match.capturedEnd();
        }
        if (result.arguments.isEmpty())
            continue;
        result.shape += line.mid(last);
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
            callsCost +=
                name.size() + shaped[member]->arguments.join(QStringLiteral(", ")).size() + 4;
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
