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
