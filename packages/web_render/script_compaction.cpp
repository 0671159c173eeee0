#include "web_render/script_compaction.h"

#include "web_render/action_script.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <utility>

namespace quorl {

namespace {

// Values that must be computed once per element: each call gives another answer or acts. Every
// such call goes through the runtime table ("R$." + name), so only the "$"s are looked at.
bool isFannable(const ScriptEffect& effect)
{
    if (!effect.fan)
        return false;
    const QStringView value(effect.fan->value);
    for (qsizetype dollar = value.indexOf(u'$'); dollar >= 0;
         dollar = value.indexOf(u'$', dollar + 1)) {
        if (dollar == 0 || value[dollar - 1] != u'R' || dollar + 1 >= value.size() ||
            value[dollar + 1] != u'.')
            continue;
        const QStringView call = value.sliced(dollar + 2);
        for (const char16_t* name : {u"random(", u"now(", u"today(", u"action(", u"print("}) {
            if (call.startsWith(name))
                return false;
        }
    }
    return true;
}

// "_on([" + the reads quoted and joined by ", " + "], () => { " + code + " });".
QString registrationLine(const QStringList& reads, const QString& code)
{
    static constexpr QStringView open = u"_on([";
    static constexpr QStringView separator = u", ";
    static constexpr QStringView middle = u"], () => { ";
    static constexpr QStringView close = u" });";
    // Measured, then written in place: one allocation per line.
    qsizetype length = open.size() + middle.size() + code.size() + close.size();
    for (qsizetype i = 0; i < reads.size(); ++i)
        length += scriptStringLiteralLength(reads[i]) + (i > 0 ? separator.size() : 0);
    QString line(length, Qt::Uninitialized);
    QChar* out = std::copy(open.begin(), open.end(), line.data());
    for (qsizetype i = 0; i < reads.size(); ++i) {
        if (i > 0)
            out = std::copy(separator.begin(), separator.end(), out);
        out = writeScriptStringLiteral(out, reads[i]);
    }
    out = std::copy(middle.begin(), middle.end(), out);
    out = std::copy(code.begin(), code.end(), out);
    std::copy(close.begin(), close.end(), out);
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
    pairCount.reserve(qsizetype(effects.size()));
    for (const ScriptEffect& effect : effects) {
        if (effect.fan)
            ++pairCount[Target(effect.fan->id, effect.fan->property)];
    }
    // 2. Groups of fannable effects by reads, property and value, members in effect order.
    QHash<QString, std::vector<std::size_t>> groups;
    groups.reserve(qsizetype(effects.size()));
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

// The first position from `at` on whose character the scanner must look at (any but
// ShapeChar::plain); `size` when there is none. Most of a statement is plain text: where SSE2 is
// there it is passed eight characters at a time.
qsizetype nextShapeCandidate(const QChar* line, qsizetype at, qsizetype size)
{
#if defined(__SSE2__)
    const __m128i stateStart = _mm_set1_epi16('s');
    const __m128i quote = _mm_set1_epi16('\'');
    const __m128i lineBreak = _mm_set1_epi16('\n');
    const __m128i doubleQuote = _mm_set1_epi16('"');
    const __m128i backtick = _mm_set1_epi16('`');
    const __m128i zero = _mm_set1_epi16('0');
    const __m128i nine = _mm_set1_epi16(9);
    for (; at + 8 <= size; at += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at));
        // A digit is at most 9 above "0", counted without sign.
        const __m128i digit =
            _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(chars, zero), nine), _mm_setzero_si128());
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chars, stateStart),
                                                   _mm_cmpeq_epi16(chars, quote)),
                                      _mm_or_si128(_mm_cmpeq_epi16(chars, lineBreak),
                                                   _mm_cmpeq_epi16(chars, doubleQuote))),
                         _mm_or_si128(_mm_cmpeq_epi16(chars, backtick), digit));
        if (const int mask = _mm_movemask_epi8(hit); mask != 0)
            return at + (__builtin_ctz(unsigned(mask)) >> 1);
    }
#endif
    while (at < size && shapeCharOf(line[at]) == ShapeChar::plain)
        ++at;
    return at;
}

// Fills `shape` and appends the line's tokens to `tokens`; see scriptShapeOf. While `hoisting`,
// stops and returns false at the first sign that the line must stay as it is (what it appended
// is then the caller's to drop).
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
    qsizetype last = 0;
    qsizetype at = 0;
    while (at < line.size()) {
        at = nextShapeCandidate(line.data(), at, line.size());
        if (at >= line.size())
            break;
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

// "function <name>(_a0, _a1, ...) { <shape with its values as parameters> }": a value that is
// the same in every line of the shape (`fixed`, its text in `sample`) is written into the body,
// and is no parameter.
QString sharedFunction(const QString& name, const QString& shape, const QString& sample,
                       std::span<const ShapeToken> sampleTokens, const std::vector<bool>& fixed)
{
    QString parameters;
    QString body;
    body.reserve(shape.size() + 32);
    int j = 0;
    std::size_t t = 0;
    for (const QChar c : shape) {
        if (c != QChar(0) && c != QChar(1)) {
            body += c;
            continue;
        }
        const ShapeToken& token = sampleTokens[t];
        if (fixed[t++]) {
            if (token.stateKey)
                body += QStringLiteral("state.");
            body += QStringView(sample).sliced(token.at, token.length);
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

// The length of "name(arguments joined by ", ");": the values that differ between the lines.
qsizetype sharedCallLength(const QString& name, std::span<const ShapeToken> tokens,
                           const std::vector<bool>& fixed)
{
    qsizetype length = name.size() + 3;
    qsizetype arguments = 0;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        if (fixed[t])
            continue;
        length += argumentLength(tokens[t]);
        ++arguments;
    }
    return length + 2 * std::max<qsizetype>(arguments - 1, 0);
}

// "name(arguments joined by ", ");": the call that replaces a hoisted line, written in place.
QString sharedCall(const QString& name, const QString& line, std::span<const ShapeToken> tokens,
                   const std::vector<bool>& fixed)
{
    QString call(sharedCallLength(name, tokens, fixed), Qt::Uninitialized);
    QChar* out = std::copy(name.begin(), name.end(), call.data());
    *out++ = u'(';
    bool first = true;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        if (fixed[t])
            continue;
        if (!first) {
            *out++ = u',';
            *out++ = u' ';
        }
        first = false;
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
    // The line's tokens: a range of the one token list of all lines.
    std::size_t firstToken = 0;
    std::size_t tokenCount = 0;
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
    std::vector<ShapeToken> tokens;
    tokens.reserve(std::size_t(lines.size()) * 8);
    const auto tokensOf = [&](const ShapedLine& entry) {
        return std::span<const ShapeToken>(tokens).subspan(entry.firstToken, entry.tokenCount);
    };
    // Groups of lines by equal shape, in order of first appearance; each line's shape is written
    // into one buffer, and kept only when it starts a group.
    QHash<QString, int> groupOfShape;
    groupOfShape.reserve(lines.size());
    std::vector<std::vector<qsizetype>> groups;
    std::vector<QString> groupShapes;
    QString shape;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        ShapedLine& entry = shaped[std::size_t(i)];
        entry.firstToken = tokens.size();
        if (!shapeTokens(lines[i], shape, tokens, true) || tokens.size() == entry.firstToken) {
            tokens.resize(entry.firstToken);
            continue;
        }
        entry.tokenCount = tokens.size() - entry.firstToken;
        auto found = groupOfShape.constFind(shape);
        if (found == groupOfShape.constEnd()) {
            found = groupOfShape.insert(shape, int(groups.size()));
            groups.emplace_back();
            groupShapes.push_back(shape);
        }
        entry.group = *found;
        groups[std::size_t(entry.group)].push_back(i);
    }

    HoistedShapes out;
    // The shared function's name of each accepted group (empty for the others), and which of its
    // values are the same in all its lines.
    std::vector<QString> names(groups.size());
    std::vector<std::vector<bool>> fixedOf(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::vector<qsizetype>& members = groups[g];
        if (members.size() < 2)
            continue;
        const qsizetype firstLine = members.front();
        const std::span<const ShapeToken> firstTokens = tokensOf(shaped[std::size_t(firstLine)]);
        std::vector<bool> fixed(firstTokens.size(), true);
        for (qsizetype member : members) {
            const std::span<const ShapeToken> memberTokens = tokensOf(shaped[std::size_t(member)]);
            for (std::size_t t = 0; t < memberTokens.size(); ++t) {
                if (fixed[t] && QStringView(lines[member]).sliced(memberTokens[t].at,
                                                                  memberTokens[t].length) !=
                                    QStringView(lines[firstLine])
                                        .sliced(firstTokens[t].at, firstTokens[t].length))
                    fixed[t] = false;
            }
        }
        const QString name = QStringLiteral("_h") + QString::number(out.functions.size());
        const QString function =
            sharedFunction(name, groupShapes[g], lines[firstLine], firstTokens, fixed);
        qsizetype callsCost = 0;
        qsizetype plainCost = 0;
        for (qsizetype member : members) {
            // The call and its line break.
            callsCost += sharedCallLength(name, tokensOf(shaped[std::size_t(member)]), fixed) + 1;
            plainCost += lines[member].size() + 1;
        }
        if (function.size() + callsCost + 1 < plainCost) {
            names[g] = name;
            fixedOf[g] = std::move(fixed);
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
        out.lines.append(sharedCall(names[std::size_t(entry.group)], lines[i], tokensOf(entry),
                                    fixedOf[std::size_t(entry.group)]));
    }
    return out;
}

} // namespace quorl
