#pragma once

// Compaction of a page script's two long lists of lines, each pass applied only where it makes
// the text shorter: fan-out merges effects that differ only in the element they write into one
// effect that writes all of them; shape hoisting turns statements of one shape into calls of one
// shared function.
//
// Pure functions.

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorl {

// What an effect writes: the element id ("r" + number), the property ("text", "style:" + CSS
// property or "attr:" + attribute name) and the value expression.
struct EffectFan {
    QString id;
    QString property;
    QString value;
};

// One reactive statement of a page script and the state keys whose change re-runs it.
struct ScriptEffect {
    QString code;
    QStringList reads;
    std::optional<EffectFan> fan;
};

struct FanOut {
    // The property kinds of the fanned effects: "text", "style", "attr".
    QSet<QString> kinds;
    // One registration line per plain effect or fanned group, in effect order.
    QStringList lines;
};

// A statement with its values taken out: in `shape` each value stands as one character, U+0001
// for a state key (`state.<key>`, whose argument is the key as a quoted text) and U+0000 for a
// single-quoted text or a number literal (whose argument is the literal itself).
struct ScriptShape {
    QString shape;
    QStringList arguments;
};

// The shape of one statement. A number counts only as a whole literal: not inside a name or
// after a point, nor followed by a letter, digit, "_" or "$".
[[nodiscard]] ScriptShape scriptShapeOf(const QString& line);

struct HoistedShapes {
    QStringList functions;
    QStringList lines;
};

// "_on([" + the reads quoted + "], () => { " + code + " });".
[[nodiscard]] QString plainEffect(const ScriptEffect& effect);
[[nodiscard]] FanOut fanOutEffects(const std::vector<ScriptEffect>& effects);
// The helper functions the fanned effects call: `_all` and one writer per kind.
[[nodiscard]] QString fanRuntime(const QSet<QString>& kinds);
[[nodiscard]] HoistedShapes hoistShapes(const QStringList& lines);

} // namespace quorl
