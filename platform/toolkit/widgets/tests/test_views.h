/*
 * Gives tests a plain column view and a stateful view whose callbacks can be read back in order. A
 * Counter creates a CounterState, which reads the label, log and child through view() at each call
 * instead of keeping its own copies. Its lifecycle callbacks and build write to the shared log,
 * and the two that can throw on request do so after logging.
 */
#pragma once

// Views for the widgets tests: a vertical multi-child layout, a stateful view that logs its
// lifecycle, and a stateless view that counts its builds.

#include "toolkit/testing/boxes/test_column_box.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/render_object_view.h"

#include <QStringList>

#include <memory>
#include <stdexcept>

namespace tk::testing {

class TestColumn final : public MultiChildRenderObjectView {
public:
    // Bases are initialised before members, so the constructor copies the key for the base while
    // props is still whole, then moves it.
    struct Props {
        KeyPtr key{};
        std::vector<ViewPtr> children{};
    };
    TK_VIEW_CLASS(TestColumn)
    explicit TestColumn(Props props)
        : MultiChildRenderObjectView(props.key)
        , m_props(std::move(props))
    {}
    const std::vector<ViewPtr>& children() const override { return m_props.children; }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext&) const override
    {
        return std::make_unique<TestColumnBox>();
    }

private:
    Props m_props;
};

// Shared across the test: what the lifecycle callbacks did, in order.
struct LifecycleLog {
    QStringList entries;
    void add(const QString& label, const char* what)
    {
        // Label "a" with "init" gives the entry "a:init".
        entries << label + u':' + QString::fromLatin1(what);
    }
};

// A stateful view whose state remembers its label at creation and counts taps (setState).
class Counter final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        QString label{};
        std::shared_ptr<LifecycleLog> log{};
        ViewPtr child{};
        bool throwInInit = false;
        bool throwInDispose = false;
    };
    TK_VIEW_CLASS(Counter)
    explicit Counter(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

class CounterState final : public State<Counter> {
public:
    QString createdAs;
    int count = 0;
    int builds = 0;

    void initState() override
    {
        // Set just here, so after a label change it still tells which label the state started
        // with.
        createdAs = view().props().label;
        note("init");
        // Thrown after the note, so the log shows the attempt even when it fails.
        if (view().props().throwInInit)
            throw std::runtime_error("init failed");
    }
    void didChangeDependencies() override { note("deps"); }
    void didUpdateView(const View&) override { note("update"); }
    void deactivate() override { note("deactivate"); }
    void dispose() override
    {
        note("dispose");
        if (view().props().throwInDispose)
            throw std::runtime_error("dispose failed");
    }
    ViewPtr build(BuildContext&) override
    {
        ++builds;
        note("build");
        return view().props().child;
    }
    void increment()
    {
        setState([this] { ++count; });
    }

private:
    void note(const char* what)
    {
        // A null log turns recording off.
        if (view().props().log)
            view().props().log->add(view().props().label, what);
    }
};

// Placed after CounterState because make_unique needs the complete type; inline lets several
// sources include the header.
inline std::unique_ptr<StateBase> Counter::createState() const
{
    return std::make_unique<CounterState>();
}

} // namespace tk::testing
