#pragma once

// Shared pieces of the markup tests: an engine with a small stand-in for the expression runtime,
// an observer that records what it hears, and the debug dump of a tree that golden files hold.

#include "base/value.h"
#include "element_parser/listenable.h"
#include "element_parser/parse_observer.h"
#include "element_parser/reactive_runtime.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quorl::testing {

// A reactive variable as the expression engine will make them: a value cell with listeners,
// whose changes are batched by QuorlDeferredNotify.
class FakeVariable : public HostObject,
                     public QuorlListenable,
                     public QuorlNotifiable,
                     public std::enable_shared_from_this<FakeVariable> {
public:
    explicit FakeVariable(Value value)
        : m_value(std::move(value))
    {}

    virtual Value value() const { return m_value; }
    void setValue(Value value);

    void addListener(const QuorlListener& listener) override;
    void removeListener(const QuorlListener& listener) override;
    void notifyListeners() override;
    std::size_t listenerCount() const { return m_listeners.size(); }

    QString typeName() const override { return QStringLiteral("QuorlSubscribeVariable"); }
    QString toText() const override;

private:
    Value m_value;
    std::vector<QuorlListener> m_listeners;
};

// A read-only member view into a variable's value.
class FakeMemberView : public FakeVariable {
public:
    FakeMemberView(std::shared_ptr<FakeVariable> base, QStringList path)
        : FakeVariable(Value())
        , base(std::move(base))
        , path(std::move(path))
    {}
    Value value() const override;
    QString toText() const override;

    std::shared_ptr<FakeVariable> base;
    QStringList path;
};

// Prepares an expression into a text: its tokens joined by blanks, each token that names a
// variable visible from the scope replaced by that variable's text. Tokens "fail" make preparing
// fail.
class FakeRuntime : public QuorlReactiveRuntime {
public:
    Value newVariable(Value initial) override;
    bool isVariable(const Value& value) const override;
    Value memberView(const Value& variable, QStringList path) override;
    Result<Value> prepare(QuorlExpressionContext& expression, const QuorlElement& scope) override;

    int prepared = 0;
};

// An engine made current for the test, with the fake runtime installed.
class MarkupTest : public ::testing::Test {
protected:
    MarkupTest();

    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    FakeRuntime* m_runtime = nullptr;
};

// Records every callback as one line of text, in order.
class RecordingObserver : public QuorlParseObserver {
public:
    void onSource(const QString& sourcePath, const QString& text) override;
    void onElementParsed(const std::shared_ptr<QuorlElement>& element, std::int64_t lineStart,
                         std::int64_t lineEnd) override;
    void onTabIndent(std::int64_t position) override;
    void onOddIndent(std::int64_t position, std::int64_t spaces) override;
    void onDetachedByIndent(std::int64_t lineStart, std::int64_t spaces) override;
    void onMissingImport(const QString& path) override;
    void onUnresolvedMacro(const QString& name) override;
    void onNestingTooDeep(std::int64_t lineStart, std::int64_t depthLimit) override;

    // The recorded lines whose text starts with the prefix.
    QStringList linesStartingWith(const QString& prefix) const;

    QStringList lines;
};

// The value a variable holds, or the value itself.
Value plainValue(const Value& value);

// The debug dump of a tree: one line per element (children indented by two spaces) with its
// kind, its debug text and its position, then one line per unprepared expression.
QString dumpTree(const QuorlElement& root, const QString& sourceText = QString());

// "line:column" of an offset: lines counted from 1, columns (UTF-16 units) from 0.
QString lineColumn(const QString& text, std::int64_t offset);

} // namespace quorl::testing
