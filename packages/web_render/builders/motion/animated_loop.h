#pragma once

// AnimatedLoopCompiler: `Animated loop:` whose value runs from 0 to 1 over and over. The elements
// inside that read the value are sampled at build time: each one's web builder is run at eleven
// points of the loop, and the CSS properties that change become a keyframe animation ("rk0",
// "rk1", ...) on its node, so the loop costs no script. When something reads the value where no
// style sheet can animate it (a text, a condition, a list of points, an element without a web
// builder), the whole loop runs on the page script's clock instead, with a warning.
//
// Made per loop element by the web compiler, on its engine's thread. Sampling sets the loop
// variable without notifying anyone and always gives it its value back, also when a builder
// throws.

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class QuorlElement;
class QuorlSubscribeVariable;
class WebCompiler;
class WebNode;

// "2s" for whole seconds, else "1500ms".
[[nodiscard]] QString cssSeconds(std::int64_t ms);

class AnimatedLoopCompiler {
public:
    // Keyframe blocks in percentage order: ("0%", "opacity: 0;"), ...
    using Blocks = std::vector<std::pair<QString, QString>>;

    explicit AnimatedLoopCompiler(WebCompiler& compiler);

    // The compiled first child of the loop element, animated; none when it compiles to nothing.
    WebNode* compile(QuorlElement& element);

private:
    using NodeMap = QHash<const QuorlElement*, WebNode*>;

    bool hasUnstyledRead(const QuorlElement& loop, const NodeMap& nodes);
    [[nodiscard]] bool readsLoopValue(const QuorlElement& element) const;
    // The keyframe blocks of an element, or none; each element is sampled once per loop.
    const std::optional<Blocks>& frames(const QuorlElement& element);
    std::optional<Blocks> sample(const QuorlElement& element);
    void attach(const QuorlElement& loop, WebNode& node, const Blocks& blocks);
    void bindPaused(const QuorlElement& loop, WebNode& node);
    void animateReads(const QuorlElement& loop, const NodeMap& nodes, const QuorlElement* skip);

    WebCompiler& m_compiler;
    std::shared_ptr<QuorlSubscribeVariable> m_variable;
    QString m_curve;
    QHash<const QuorlElement*, std::optional<Blocks>> m_frames;
};

} // namespace quorl
