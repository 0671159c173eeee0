#include "render/builders/observers/clock_elements.h"

#include "render/builders/builder_reads.h"
#include "render/builders/element_outputs.h"
#include "render/quorl_params.h"
#include "render/value_notifier.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "engine/engine_context.h"
#include "engine/timer.h"

#include <QDate>
#include <QTime>

namespace quorl {

using namespace builderReads;

namespace {

using Output = std::shared_ptr<QuorlSubscribeVariable>;

const QStringList kTimeOutputs = {u"hour"_qs, u"minute"_qs, u"second"_qs, u"weekday"_qs,
                                  u"day"_qs,  u"month"_qs,  u"year"_qs,   u"timestamp"_qs};

// The period under the key, raised to the shortest one (and reported) when below it.
Duration periodOf(const QuorlParams& params, const QString& key, Duration absent)
{
    const Duration period = params.get<Duration>(Value(key)).value_or(absent);
    if (period >= kQuorlShortestTick)
        return period;
    params.reportCoercion(Value(key), Value(period), u"Duration of at least 16 ms"_qs);
    return kQuorlShortestTick;
}

QDateTime localNow()
{
    return QDateTime::fromMSecsSinceEpoch(EngineContext::current()->clock().wallClockMillis());
}

// ---- TimeData

class QuorlTimeDataWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::vector<std::pair<QString, Output>> outputs{};
        Duration tick{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlTimeDataWidget)
    explicit QuorlTimeDataWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Holds at most one periodic timer.
class Scheduler {
public:
    void run(std::function<void()> callback, Duration period)
    {
        m_timer = Timer::periodic(period, std::move(callback));
    }
    void cancel() { m_timer.cancel(); }

private:
    Timer m_timer;
};

class TimeDataState final : public tk::State<QuorlTimeDataWidget> {
public:
    void initState() override { restart(); }
    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const QuorlTimeDataWidget&>(oldView).props();
        if (old.tick == view().props().tick && old.outputs == view().props().outputs)
            return;
        restart();
    }
    void dispose() override { m_scheduler.cancel(); }
    tk::ViewPtr build(tk::BuildContext&) override { return view().props().child; }

private:
    void restart()
    {
        apply(false);
        m_scheduler.run([this] { apply(true); }, view().props().tick);
    }

    void apply(bool notify)
    {
        if (!mounted())
            return;
        const std::vector<std::pair<QString, Value>> values = quorlTimeValues(localNow());
        for (const auto& [name, value] : values) {
            for (const auto& [outputName, output] : view().props().outputs) {
                if (outputName != name || output->value() == value)
                    continue;
                if (notify)
                    quorlWriteNotifying(output, value);
                else
                    quorlWriteSilently(output, value);
            }
        }
    }

    Scheduler m_scheduler;
};

std::unique_ptr<tk::StateBase> QuorlTimeDataWidget::createState() const
{
    return std::make_unique<TimeDataState>();
}

// ---- Ticker

class QuorlTickerWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        tk::ViewPtr child{};
        std::shared_ptr<QuorlCallbackVariable> onTick{};
        std::shared_ptr<QuorlValueNotifier> notifier{};
        Duration duration{};
    };
    TK_VIEW_CLASS(QuorlTickerWidget)
    explicit QuorlTickerWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class TickerState final : public tk::State<QuorlTickerWidget> {
public:
    void initState() override { listen(view().props().notifier); }
    void didUpdateView(const tk::View&) override
    {
        // A new duration waits for the next start; each tick calls the handler current then.
        if (variableOf(view().props().notifier) != variableOf(m_listened))
            listen(view().props().notifier);
    }
    void dispose() override
    {
        m_timer.cancel();
        listen(nullptr);
    }
    tk::ViewPtr build(tk::BuildContext&) override { return view().props().child; }

private:
    static QuorlSubscribeVariable* variableOf(const std::shared_ptr<QuorlValueNotifier>& notifier)
    {
        return notifier ? notifier->variable().get() : nullptr;
    }

    void listen(std::shared_ptr<QuorlValueNotifier> notifier)
    {
        if (m_listened)
            m_listened->removeListener(m_listener);
        m_listened = std::move(notifier);
        if (m_listened)
            m_listened->addListener(m_listener);
    }

    void onChange()
    {
        if (!mounted())
            return;
        m_timer = Timer::periodic(view().props().duration, [this] { onTick(); });
    }

    void onTick()
    {
        const auto& handler = view().props().onTick;
        Value result;
        if (handler) {
            if (Result<Value> called = handler->call())
                result = *called;
        }
        if (result != Value(true))
            m_timer.cancel();
    }

    QuorlListener m_listener = makeQuorlListener([this] { onChange(); });
    std::shared_ptr<QuorlValueNotifier> m_listened;
    Timer m_timer;
};

std::unique_ptr<tk::StateBase> QuorlTickerWidget::createState() const
{
    return std::make_unique<TickerState>();
}

} // namespace

std::vector<std::pair<QString, Value>> quorlTimeValues(const QDateTime& local)
{
    const QDate date = local.date();
    const QTime time = local.time();
    return {
        {u"hour"_qs, Value(time.hour())},
        {u"minute"_qs, Value(time.minute())},
        {u"second"_qs, Value(time.second())},
        {u"weekday"_qs, Value(date.dayOfWeek())},
        {u"day"_qs, Value(date.day())},
        {u"month"_qs, Value(date.month())},
        {u"year"_qs, Value(date.year())},
        {u"timestamp"_qs, Value(std::int64_t(local.toMSecsSinceEpoch()))},
    };
}

tk::ViewPtr QuorlTimeDataBuilder::build(const QuorlParamsRef& params,
                                        const tk::ViewPtr& child) const
{
    std::vector<std::pair<QString, Output>> outputs;
    for (const QString& name : kTimeOutputs) {
        if (Output output = quorlOutputVariable(*params, name))
            outputs.emplace_back(name, std::move(output));
    }
    return tk::make<QuorlTimeDataWidget>({
        .key = params->getWidgetKey(),
        .outputs = std::move(outputs),
        .tick = periodOf(*params, u"tick"_qs, Duration::fromSeconds(60)),
        .child = childOrEmptyBox(child),
    });
}

tk::ViewPtr QuorlTickerBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    return tk::make<QuorlTickerWidget>({
        .key = params->getWidgetKey(),
        .child = childOrEmptyBox(child),
        .onTick = params->getCallbackVariable(Value(u"onTick"_qs)),
        .notifier = params->getValueNotifier(Value(u"notifier"_qs)),
        .duration = periodOf(*params, u"duration"_qs, Duration::fromSeconds(1)),
    });
}

QuorlElementBuilderRef makeClockBuilder(const QString& name)
{
    if (name == u"TimeData")
        return std::make_shared<QuorlTimeDataBuilder>();
    if (name == u"Ticker")
        return std::make_shared<QuorlTickerBuilder>();
    return nullptr;
}

} // namespace quorl
