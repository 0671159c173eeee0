#pragma once

// Shared pieces of the markup tests: an engine for the test, an observer that records what it
// hears, and the debug dump of a tree that golden files hold.

#include "base/value.h"
#include "element_parser/markup/parse_observer.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace quorl {

// Lets GoogleTest print values in failure messages: the type's name and the text form.
void PrintTo(const Value& value, std::ostream* os);

} // namespace quorl

namespace quorl::testing {

// An engine made current for the test.
class MarkupTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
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

} // namespace quorl::testing
