// Evaluating expressions: throughput on arithmetic, text and list-heavy expressions (evaluations,
// nodes and work units per second), and one variable with 10,000 listening expressions written
// once per iteration.
//
//   cmake --preset release -B build/release && cmake --build build/release --target
//   expression_bench && build/release/bench/expression_bench

#include "base/value_map.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_function.h"
#include "element_parser/expressions/expression_nodes.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/expressions/work_budget.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

// seq(n): the list 0 .. n-1. total(list): the sum of its numbers, charging one unit per item.
class SeqFunction final : public QuorlExpressionFunction {
public:
    QString name() const override { return QStringLiteral("seq"); }
    const QuorlFnSignature& signature() const override { return m_signature; }
    Result<Value> call(const ValueMap& args) const override
    {
        // Arguments are keyed by position, so Value(0) is the first one. The count must be zero or
        // more, as it is cast to an unsigned size for the reservation; zero gives an empty list.
        std::int64_t count = args.value(Value(0)).toInt();
        ValueList items;
        items.reserve(std::size_t(count));
        for (std::int64_t i = 0; i < count; ++i)
            items.emplace_back(i);
        return Value::list(std::move(items));
    }

private:
    QuorlFnSignature m_signature;
};

class TotalFunction final : public QuorlExpressionFunction {
public:
    QString name() const override { return QStringLiteral("total"); }
    const QuorlFnSignature& signature() const override { return m_signature; }
    Result<Value> call(const ValueMap& args) const override
    {
        Value list = args.value(Value(0));
        if (!list.isList())
            return Value();
        // Charged before the summing, so that a refused charge returns its error without walking
        // the list.
        TRY(QuorlWork::charge(std::int64_t(list.toList()->size())));
        std::int64_t sum = 0;
        // Items that are not integers add 0, so a list of 1, 2.5 and 3 sums to 4.
        for (const Value& item : *list.toList())
            sum += item.isInt() ? item.toInt() : 0;
        return Value(sum);
    }

private:
    QuorlFnSignature m_signature;
};

// A scope element with variables, and expressions prepared against its child.
class ExpressionFixture {
public:
    explicit ExpressionFixture(const QString& scopeParameters)
    {
        QuorlExpressionContext::registerFunction(std::make_shared<SeqFunction>());
        QuorlExpressionContext::registerFunction(std::make_shared<TotalFunction>());
        // The indented second line makes Probe a child of Scope, so expressions prepared against
        // the probe can read the variables declared on the scope.
        m_root = QuorlElementParser::fromString(QStringLiteral("Scope ") + scopeParameters +
                                                QStringLiteral("\n  Probe\n"));
        m_scope = m_root->children().at(0);
        (void)m_scope->setMountedToWidgetTree();
        m_probe = m_scope->childElements().at(0);
    }

    // The expression "{source}", prepared; it must read variables so that it stays an
    // expression.
    std::shared_ptr<QuorlExpressionContext> expression(const QString& source) const
    {
        // The source is parsed in a small document of its own, from which just the expression
        // context is kept. Its names are resolved by preparing it against m_probe, not against the
        // element it was parsed in.
        std::shared_ptr<QuorlRootElement> tokens = QuorlElementParser::fromString(
            QStringLiteral("Probe value:{") + source + QStringLiteral("}\n"));
        auto context = tokens->children().at(0)->expressionContext(Value(u"value"));
        Result<Value> prepared = context->prepare(*m_probe);
        // Stops the program if preparing fails or yields something other than an expression, since
        // the benchmark would then not measure evaluation.
        if (!prepared || !prepared->hostAs<QuorlExpressionContext>())
            std::abort();
        return context;
    }

    std::shared_ptr<QuorlSubscribeVariable> variable(const QString& name) const
    {
        // The name is given without the @ of the markup: "v" finds the variable declared as @v:0.
        return quorlVariableOf(m_scope->params().value(Value(name)));
    }

private:
    std::shared_ptr<QuorlRootElement> m_root;
    QuorlElementRef m_scope;
    QuorlElementRef m_probe;
};

// Walks the tree with an explicit stack instead of recursion and counts a node when it is popped.
// The root must not be null, as it is dereferenced at once.
std::int64_t nodeCount(const AlgorithmNode* root)
{
    std::int64_t count = 0;
    std::vector<const AlgorithmNode*> pending{root};
    while (!pending.empty()) {
        const AlgorithmNode* node = pending.back();
        pending.pop_back();
        ++count;
        for (const AlgorithmNode* child : childrenOf(*node))
            pending.push_back(child);
    }
    return count;
}

void runEvaluations(benchmark::State& state, const QString& scope, const QString& source)
{
    EngineContext engine;
    // The engine is entered before the fixture is made, and the fixture is declared before the
    // expression prepared against its probe, so it also outlives that expression.
    EngineContext::Scope inEngine(engine);
    ExpressionFixture fixture(scope);
    std::shared_ptr<QuorlExpressionContext> expression = fixture.expression(source);
    std::int64_t units = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(expression->evaluate());
        // Read straight after the evaluation and added up, so units() is taken as the cost of that
        // one evaluation.
        units += QuorlWork::units();
    }
    const double evaluations = double(state.iterations());
    state.counters["evaluations"] = benchmark::Counter(evaluations, benchmark::Counter::kIsRate);
    // The tree's size times the evaluations, so both branches of a conditional are counted
    // whichever one is chosen.
    state.counters["nodes"] = benchmark::Counter(
        evaluations * double(nodeCount(expression->rootNode())), benchmark::Counter::kIsRate);
    state.counters["work_units"] = benchmark::Counter(double(units), benchmark::Counter::kIsRate);
}

// With these values (a * 3 + b) % 7 is 56 % 7, or 0; a > b picks a, which is 17; and the last
// conditional gives 1.
void BM_EvaluateArithmetic(benchmark::State& state)
{
    runEvaluations(state, QStringLiteral("@a:17 @b:5 @c:2.5"),
                   QStringLiteral("(a * 3 + b) % 7 - a / 2 + (b ~/ 3) * (a - b) + c * c - "
                                  "(a > b ? a : b) + (a == 17 && b != 4 ? 1 : 0)"));
}
BENCHMARK(BM_EvaluateArithmetic);

// Mixes interpolation, including the integer n, with concatenation. The result is "Ada Lovelace (3
// items) lives in London, Ada Lovelace / London / AdaLovelace".
void BM_EvaluateText(benchmark::State& state)
{
    runEvaluations(state, QStringLiteral("@first:'Ada' @last:'Lovelace' @n:3 @city:'London'"),
                   QStringLiteral("$'${first} ${last} (${n} items) lives in ${city}, ' + first + "
                                  "' ' + last + ' / ' + city + ' / ' + first + last"));
}
BENCHMARK(BM_EvaluateText);

// The terms are 499500 for the sum of 0 to 999, 3 for item k of a second list of 1,000, 3 for the
// nested index, and 1009 for the last total, which makes 500515. The two total calls charge 1,000
// and 5 units.
void BM_EvaluateListHeavy(benchmark::State& state)
{
    runEvaluations(state, QStringLiteral("@n:1000 @k:3"),
                   QStringLiteral("total(seq(n)) + seq(n)[k] + [k, [k, n], [key: n]][1][0] + "
                                  "total([1, 2, 3, k, n])"));
}
BENCHMARK(BM_EvaluateListHeavy);

// One variable read by 10,000 expressions, each mirrored by asVariable (a listener that evaluates
// the expression again and stores the result); each iteration writes the variable once.
void BM_OneWriteToTenThousandListeningExpressions(benchmark::State& state)
{
    constexpr int kListeners = 10000;
    EngineContext engine;
    EngineContext::Scope inEngine(engine);
    ExpressionFixture fixture(QStringLiteral("@v:0"));
    std::vector<std::shared_ptr<QuorlExpressionContext>> expressions;
    std::vector<std::shared_ptr<QuorlSubscribeVariable>> mirrors;
    for (int i = 0; i < kListeners; ++i) {
        // Expression i is v * 2 + i, so the sources all differ and a mirror's value shows which
        // expression it follows.
        expressions.push_back(fixture.expression(QStringLiteral("v * 2 + ") + QString::number(i)));
        mirrors.push_back(expressions.back()->asVariable());
    }
    std::shared_ptr<QuorlSubscribeVariable> v = fixture.variable(QStringLiteral("v"));
    std::int64_t written = 0;
    for (auto _ : state)
        v->setValue(Value(++written));
    // Checks the last mirror, whose i is 9,999: after 3 writes it must hold 3 * 2 + 9999 = 10005.
    // This runs after the loop and is not timed.
    if (mirrors.back()->value() != Value(written * 2 + kListeners - 1))
        state.SkipWithError("the mirrors did not follow the variable");
    state.counters["listeners"] = kListeners;
    // Counts one evaluation per listener and write, so 10 iterations stand for 100,000
    // evaluations.
    state.counters["evaluations"] =
        benchmark::Counter(double(state.iterations()) * kListeners, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OneWriteToTenThousandListeningExpressions)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
