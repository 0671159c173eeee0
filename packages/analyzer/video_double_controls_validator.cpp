/*
 * Warns about a `Video` whose controls are not switched off while elements of its subtree mention
 * one of its command outputs. The outputs are first collected as bound variables and as names,
 * then the subtree is searched for either. Both forms are needed because a value may still be raw
 * text or already be parsed into a variable, expression or callback. Variables are compared by
 * address and text by a pattern built from the names.
 */
#include "analyzer/video_double_controls_validator.h"

#include "analyzer/analysis_result.h"
#include "analyzer/element_pass.h"
#include "analyzer/element_walk.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/expr_usage.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace quorl {

namespace {

// What the `play`, `pause` and `seek` outputs are bound to. The pointers are used for identity and
// never dereferenced here; they do not keep the variables alive.
struct Commands {
    QSet<const QuorlSubscribeVariable*> variables;
    QStringList names;

    [[nodiscard]] bool isEmpty() const { return variables.isEmpty() && names.isEmpty(); }
};

// The value under `key`: the parsed value, or the raw `@`/`$` text kept until mount.
Value valueOf(const QuorlElement& element, const Value& key, const Value& parsed)
{
    // A parsed value wins. When both lookups give nothing the result is null, which the callers
    // treat as no match.
    if (!parsed.isNull())
        return parsed;
    const Value* raw = element.mountInitializeParams().find(key);
    return raw ? *raw : parsed;
}

// An output can yield a name, a variable, or nothing when it is absent or holds some other value.
// Empty results for all three outputs mean the video is not driven by commands.
Commands commandsOf(const QuorlElement& video)
{
    Commands commands;
    for (const QString& output :
         {QStringLiteral("play"), QStringLiteral("pause"), QStringLiteral("seek")}) {
        const Value key(output);
        const Value* parsed = video.params().find(key);
        const Value value = valueOf(video, key, parsed ? *parsed : Value());
        if (value.isString() && value.toString().startsWith(u'@')) {
            // The `@` is cut off, so `play:@start` gives the name `start`, which is how an
            // expression would write it.
            commands.names.append(value.toString().mid(1));
        } else if (const auto variable = value.hostAs<QuorlSubscribeVariable>()) {
            commands.variables.insert(variable.get());
            // A bound variable is known by address, but text in the subtree can be matched by name
            // alone. Other parameters of the video holding the same variable supply that name
            // through their key: if `play` and `start` share a variable, `start` is added. The
            // output's own key is left out, or the plain word `play` would be searched for on its
            // account.
            for (const auto& [otherKey, otherValue] : video.params()) {
                if (otherKey != key && otherKey.isString() &&
                    otherValue.hostAs<QuorlSubscribeVariable>() == variable)
                    commands.names.append(otherKey.toString());
            }
        }
    }
    commands.names.removeDuplicates();
    return commands;
}

// For `start` and `stop` the pattern finds `start()` and `$stop` but not `restart` or `start2`,
// because a name character on either side rules a match out.
std::optional<QRegularExpression> namePattern(const QStringList& names)
{
    // An empty list would build an empty group, which matches almost any text, so no pattern is
    // returned and callers skip the text test.
    if (names.isEmpty())
        return std::nullopt;
    QStringList escaped;
    // Names are escaped so that they are matched literally.
    for (const QString& name : names)
        escaped.append(QRegularExpression::escape(name));
    return QRegularExpression(QStringLiteral("(?<![A-Za-z0-9_])\\$?(") + escaped.join(u'|') +
                              QStringLiteral(")(?![A-Za-z0-9_])"));
}

bool expressionMentions(const QuorlExpressionContext& expression, const Commands& commands,
                        const std::optional<QRegularExpression>& pattern)
{
    const ExprUsage usage = ExprUsage::of(expression);
    const bool reads = std::any_of(usage.reads.begin(), usage.reads.end(), [&](const auto& read) {
        return commands.variables.contains(read.get());
    });
    // Before mounting an expression's names are not bound to variables yet; its text tells.
    return reads || (pattern && pattern->match(expression.expressionText()).hasMatch());
}

// The form of the value picks the test. A bound variable is settled by identity alone, raw text
// needs the pattern, and an expression or a callback's expression is tried both ways. A callback
// without an expression, like any other kind of value, mentions nothing.
bool valueMentions(const Value& value, const Commands& commands,
                   const std::optional<QRegularExpression>& pattern)
{
    if (const auto variable = value.hostAs<QuorlSubscribeVariable>())
        return commands.variables.contains(variable.get());
    if (value.isString())
        return pattern && pattern->match(value.toString()).hasMatch();
    if (const auto expression = value.hostAs<QuorlExpressionContext>())
        return expressionMentions(*expression, commands, pattern);
    if (const auto callback = value.hostAs<QuorlCallbackVariable>())
        return callback->expression() &&
               expressionMentions(*callback->expression(), commands, pattern);
    return false;
}

bool elementMentions(const QuorlElement& element, const Commands& commands,
                     const std::optional<QRegularExpression>& pattern)
{
    for (const auto& [key, value] : element.params()) {
        // A parameter whose parsed value is null is looked up again as raw text, so a command
        // bound at mount time is still found.
        if (valueMentions(valueOf(element, key, value), commands, pattern))
            return true;
    }
    for (const Value& value : element.positionalParams()) {
        if (valueMentions(value, commands, pattern))
            return true;
    }
    for (const QuorlExpressionEntry& entry : element.expressionContexts()) {
        std::shared_ptr<QuorlExpressionContext> context = element.expressionContext(entry.key);
        // The lookup by key can give null, so it is tested before use.
        if (context && expressionMentions(*context, commands, pattern))
            return true;
    }
    return false;
}

bool subtreeCalls(const QuorlElement& video, const Commands& commands)
{
    // Built once for the whole walk and not per element.
    const std::optional<QRegularExpression> pattern = namePattern(commands.names);
    bool mentioned = false;
    forEachTreeElement(video, [&](const std::shared_ptr<QuorlElement>& element) {
        // The walk itself is not stopped at the first hit, but the short circuit skips the costly
        // search for the elements that remain.
        mentioned = mentioned || elementMentions(*element, commands, pattern);
    });
    return mentioned;
}

// Keeps a reference to the analysis result, which must therefore outlive the check.
class VideoDoubleControlsCheck final : public ElementCheck {
public:
    explicit VideoDoubleControlsCheck(const AnalysisResult& result)
        : m_result(result)
    {}

    void element(const std::shared_ptr<QuorlElement>& element, const SourceRange& range,
                 std::vector<Diagnostic>& found) override
    {
        // `controls` may be held as the text `false` or as a parsed bool, so it is tested here and
        // again below. A missing parameter counts as controls being drawn.
        if (element->name() != u"Video" ||
            paramText(*element, QStringLiteral("controls")) == QStringLiteral("false"))
            return;
        const Value* controls = element->params().find(Value(QStringLiteral("controls")));
        if (controls && controls->isBool() && !controls->toBool())
            return;
        const Commands commands = commandsOf(*element);
        const QuorlElement* video = placeInTree(m_result, *element);
        // The cheap tests come first, so the subtree is walked just for a video that has commands
        // and a place in the tree.
        if (commands.isEmpty() || !video || !subtreeCalls(*video, commands))
            return;
        found.push_back(Diagnostic{
            DiagnosticSeverity::warning, range,
            QStringLiteral("Video draws its own controls AND the overlay carries yours — two sets "
                           "over one picture. On a site the overlay covers the browser bar, so "
                           "one of the two stops answering the mouse whichever way it is "
                           "resolved. Add `controls:false`."),
            QStringLiteral("video_double_controls"),
            QStringLiteral("Video рисует свою панель, и в оверлее лежат ваши кнопки — два набора "
                           "поверх одной картинки. На сайте оверлей накрывает панель браузера, и "
                           "один из двух наборов перестаёт отвечать на мышь, как ни разреши. "
                           "Поставьте `controls:false`.")});
    }

private:
    const AnalysisResult& m_result;
};

} // namespace

void VideoDoubleControlsValidator::validate(AnalysisResult& result, const DocumentFacts&) const
{
    VideoDoubleControlsCheck check(result);
    runElementCheck(result, check);
}

std::unique_ptr<ElementCheck>
VideoDoubleControlsValidator::elementCheck(const AnalysisResult& result, const DocumentFacts&) const
{
    // The caller owns the check, but `result` is held by reference and must stay alive as long as
    // it.
    return std::make_unique<VideoDoubleControlsCheck>(result);
}

} // namespace quorl
