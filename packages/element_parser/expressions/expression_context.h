#pragma once

// QuorlExpressionContext: one brace expression, interpolated string or callback body of a markup
// parameter. The parser fills its tokens; mounting the owning element prepares it (prepare):
// the tokens are compiled into one operator tree per statement against the variables of a
// QuorlVariableScope (the element's, see variable_scope.h),
// and the result is what the parameter holds from then on: null, a callback value, this
// expression (when it reads variables, arguments or the host, so it must be evaluated when
// needed), or a value folded at once. evaluate() computes the expression's value; it never fails
// to its caller except with the work limit inside an enclosing work scope, and reports problems
// through the engine's hooks instead.
//
// An expression is listenable: its listeners are attached to every variable it reads, directly
// or through the expressions it reads, so they hear every change that may change its value.
//
// The engine's function table (function_table.h), degrade and evaluation-error hooks and the
// current call context (expression_hooks.h) are per-engine state that the statics of this class
// reach.
//
// Ownership: always held by a shared pointer (callback values and cached variables keep weak or
// shared references to it). Owned by the element that holds it and shared with whoever keeps the
// prepared expression as a value; owns its tokens and node trees; variables and nested
// expressions are shared with the element tree. Used on its engine's thread only.

#include "base/result.h"
#include "base/value.h"
#include "element_parser/expressions/expression_nodes.h"
#include "element_parser/expressions/listenable.h"
#include "element_parser/expressions/quorl_limits.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class AlgorithmNode;
class QuorlArgumentScope;
class QuorlVariableScope;
class QuorlExpressionFunction;
class QuorlSubscribeVariable;
struct QuorlExpressionDegradeWarning;
struct QuorlExpressionEvalError;
template <class T> class ExpressionVisitor;

class QuorlExpressionContext : public HostObject,
                               public QuorlListenable,
                               public std::enable_shared_from_this<QuorlExpressionContext> {
public:
    using DegradeHook = std::function<void(const QuorlExpressionDegradeWarning&)>;
    using EvalErrorHook = std::function<void(const QuorlExpressionEvalError&)>;

    QuorlExpressionContext(QStringList argumentNames, bool isCallback, bool isTemplate);
    QuorlExpressionContext(QStringList argumentNames, bool isCallback, bool isTemplate,
                           QStringList ownArgumentNames);
    ~QuorlExpressionContext() override;

    // ---- What the parser collected

    // The tokens in order: words, one-character punctuation tokens, the quote token ("\"" for
    // both quote characters) and text pieces of interpolated strings.
    QStringList tokens;
    // Names read as callback arguments, including those of enclosing callback literals.
    QStringList argumentNames;
    // Arguments declared by this callback itself; by default the argument names.
    QStringList ownArgumentNames;
    // The expression is a callback body ("(a, b) {...}", or "() {...}").
    bool isCallback = false;
    // The whole token list is template text (a quoted parameter value with interpolations).
    bool isTemplate = false;
    // Document path and offset of the owning element's line; set by the parser when still unset.
    QString sourcePath;
    std::int64_t sourceOffset = -1;
    // The expression's own text in its document: from its opening "{" (or the "$" of an
    // interpolated string) to just after its closing "}" (or quote); -1 when unknown.
    std::int64_t textStart = -1;
    std::int64_t textEnd = -1;

    // The element whose parameter holds this expression, while it lives.
    std::shared_ptr<QuorlVariableScope> owner() const { return m_owner.lock(); }
    void setOwner(const std::shared_ptr<QuorlVariableScope>& owner) { m_owner = owner; }

    // ---- Compiled form, filled by prepare

    // Every variable the expression reads, in first-read order, without repeats.
    using Subscriptions = std::vector<std::shared_ptr<QuorlSubscribeVariable>>;
    const Subscriptions& subscriptions() const;
    Subscriptions& subscriptions() { return preparedState().subscriptions; }
    // Other expressions it reads, and the bodies of its callback literals, without repeats.
    using NestedContexts = std::vector<std::shared_ptr<QuorlExpressionContext>>;
    const NestedContexts& nestedContexts() const;
    NestedContexts& nestedContexts() { return preparedState().nestedContexts; }
    // The tree of the single statement of a value expression; null otherwise.
    const AlgorithmNode* rootNode() const { return m_prepared ? m_prepared->rootNode : nullptr; }
    // Every statement's tree, in order.
    const std::vector<const AlgorithmNode*>& statements() const;
    // The limits of the document root the expression was prepared in; none without a root (or
    // before prepare).
    const std::optional<QuorlLimits>& limits() const;

    // Compiles the tokens in `scope` (variable lookup, literals and the document's limits come
    // from it) and returns what the parameter holds: null (no statement), a
    // QuorlCallbackVariable (a callback body, several statements, or an assignment or
    // increment), this expression (it reads variables, arguments or the host), or its value
    // evaluated once. Fails when the tokens do not form a tree or nest too deeply.
    [[nodiscard]] Result<Value> prepare(const QuorlVariableScope& scope);

    // ---- Evaluation

    // The value of the root tree, or null. Failures are reported (onEvalError, else a degrade
    // report) and give null; only the work limit inside an enclosing work scope is returned as an
    // error, so that the outermost scope abandons the whole evaluation.
    [[nodiscard]] Result<Value> evaluate();
    // Argument map of the handler that is running now; null outside one.
    MapRef activeArguments;
    // Argument scope of a repeat copy, shared with the bodies of callback literals.
    std::shared_ptr<const QuorlArgumentScope> argumentScope;
    // For a callback literal body, the expression that contains it.
    std::weak_ptr<QuorlExpressionContext> parentContext;

    // ---- Reports

    // Reports the reason to the engine's degrade hook, once per reason until the next prepare;
    // nothing without a hook.
    void reportDegrade(const QString& reason);
    // Reasons reported since the last prepare; absent until the first report.
    const std::optional<QSet<QString>>& degradeReasons() const;
    // The tokens joined by single blanks, as reports show the expression.
    QString expressionText() const;

    // ---- Reactivity

    // Whether the expression reads a variable, directly or through a nested expression.
    [[nodiscard]] bool isReactive() const;
    // Attaches the listener to every subscription, then (recursively) to every nested context.
    void addListener(const QuorlListener& listener) override;
    void removeListener(const QuorlListener& listener) override;
    // A variable that mirrors the expression's value: created on the first call holding the
    // value, and updated (notifying only on real changes) whenever a variable the expression
    // reads changes. The same variable on every call; it lives as long as the expression.
    [[nodiscard]] std::shared_ptr<QuorlSubscribeVariable> asVariable();
    const std::shared_ptr<QuorlSubscribeVariable>& cachedVariable() const;

    // ---- Visiting

    // Whether any statement calls into the host (an action, a namespace method, an invocation, an
    // assignment): such an expression is never folded, and hosts do not evaluate it ahead of time.
    [[nodiscard]] bool reachesHost() const;
    // The visitor's results for each statement, in order (defined in expression_visitor.h).
    template <class T> std::vector<T> acceptStatements(ExpressionVisitor<T>& visitor) const;
    // The visitor's result for the root tree; nothing without one (defined in
    // expression_visitor.h).
    template <class T> std::optional<T> acceptRoot(ExpressionVisitor<T>& visitor) const;

    // ---- Copies

    // A new, unprepared context with the same argument names, flags, tokens and positions; the
    // copy is prepared again on its new element.
    [[nodiscard]] std::shared_ptr<QuorlExpressionContext> deepClone() const;

    // ---- Function table (per engine)

    // Stores the function under its name; one registered earlier under the name is replaced and
    // the name keeps its place in the order.
    static void registerFunction(std::shared_ptr<const QuorlExpressionFunction> function);
    [[nodiscard]] static bool hasFunction(const QString& name);
    // Null when absent.
    [[nodiscard]] static std::shared_ptr<const QuorlExpressionFunction>
    getFunction(const QString& name);
    // The names in table order; the list follows later registrations.
    [[nodiscard]] static const QStringList& functionNames();

    // ---- Hooks and the running call (per engine)

    // While a named function or a host invocation runs, reports on its expression the degrade
    // "<what>: <why>"; otherwise nothing.
    static void reportArgumentDegraded(const QString& what, const QString& why);
    [[nodiscard]] static const DegradeHook& onDegrade();
    static void setOnDegrade(DegradeHook hook);
    [[nodiscard]] static const EvalErrorHook& onEvalError();
    static void setOnEvalError(EvalErrorHook hook);
    // The expression whose named-function call or host invocation is running; null otherwise.
    [[nodiscard]] static QuorlExpressionContext* currentCallContext();
    static void setCurrentCallContext(QuorlExpressionContext* context);

    // ---- HostObject

    QString typeName() const override;
    QString toText() const override { return QStringLiteral("<context>"); }

private:
    friend class ExpressionTokenMapper;

    // prepare, inside `outerNesting` levels of brackets of the expressions that contain this one.
    [[nodiscard]] Result<Value> prepareAt(const QuorlVariableScope& scope,
                                          std::int64_t outerNesting);
    [[nodiscard]] Result<Value> foldOnce();
    [[nodiscard]] Value callbackFromStatements();
    void addSubscription(std::shared_ptr<QuorlSubscribeVariable> variable);
    void addNestedContext(std::shared_ptr<QuorlExpressionContext> context);
    void reportEvaluationFailure(const Error& error);
    // A shared pointer to this context; a non-owning one when it is not held by a shared
    // pointer (then callbacks and listeners must not outlive it).
    std::shared_ptr<QuorlExpressionContext> self();

    // What preparing (the compiled form above), reports and the mirror variable add to an
    // expression. Made on first use, in the context's own room: a context is made from the parsed
    // form when something asks for it, mostly to prepare it, and a parsed document's expressions
    // have no context until then.
    struct PreparedState {
        // Declared, so that clang sees the state as constructible inside this class already.
        PreparedState();
        Subscriptions subscriptions;
        NestedContexts nestedContexts;
        const AlgorithmNode* rootNode = nullptr;
        std::vector<const AlgorithmNode*> statements;
        ExpressionNodePool nodes;
        std::optional<QuorlLimits> limits;
        std::optional<QSet<QString>> degradeReasons;
        std::shared_ptr<QuorlSubscribeVariable> cachedVariable;
    };
    PreparedState& preparedState();

    std::weak_ptr<QuorlVariableScope> m_owner;
    std::optional<PreparedState> m_prepared;
};

} // namespace quorl
