#pragma once

// The harness of the editor data element tests: a snippet of markup that binds an element's
// outputs ("title:@title") rendered headless on a fresh engine, with a host that records the
// action texts the screen sends, and counters of how often each declared variable notified.
//
//   registerBuilder(std::make_shared<CounterDataBuilder>([&] { return counter; }));
//   show(u"CounterData count:@count\n  Text {count}\n"_qs);
//   NotificationCount& count = notifications(u"count"_qs);
//   counter->increment();
//   tester.pump();
//   EXPECT_EQ(value(u"count"_qs), Value(1));
//   EXPECT_EQ(count.count, 1);

#include "render/builder_kinds.h"

#include "base/value.h"
#include "element_parser/expressions/listenable.h"
#include "element_parser/markup/root_element.h"

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/view.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>

namespace quorl {
class QuorlSubscribeVariable;
void PrintTo(const Value& value, std::ostream* os);
} // namespace quorl

namespace quorl::testing {

// How many times one variable told its listeners, from the moment it was asked for.
struct NotificationCount {
    int count = 0;
    QuorlListener listener;
};

class DataElementHarness : public ::testing::Test {
protected:
    DataElementHarness();
    ~DataElementHarness() override;

    // Adds (or replaces) the builder in the engine's default register.
    void registerBuilder(QuorlElementBuilderRef builder);

    // Parses the markup and shows it, wrapped by `wrap` (scopes the test provides) inside the
    // recording action host.
    void show(const QString& markup, tk::Size size = {400, 300});
    // Shows the document last parsed again (a new wrap, the same elements).
    void reshow(tk::Size size = {400, 300});

    // The variable the document declared under the name (on the root or on any element), or null.
    [[nodiscard]] std::shared_ptr<QuorlSubscribeVariable> variable(const QString& name) const;
    // Its current value (a test failure when there is no such variable).
    [[nodiscard]] Value value(const QString& name) const;
    // Counts the variable's notifications from now on.
    NotificationCount& notifications(const QString& name);
    // The texts of the shown paragraphs, in tree order.
    [[nodiscard]] QStringList shownTexts() const;
    // Calls the callback the document holds under the name on the root (page-level "@go:() {...}").
    void callRootCallback(const QString& name);

    // Puts views around the document (a scope of the test); identity by default.
    std::function<tk::ViewPtr(tk::ViewPtr document)> wrap;
    // What the host heard, in order.
    QStringList heardActions;
    // The host handles the texts this accepts (all of them by default).
    std::function<bool(const QString&)> hostHandles;

    tk::ViewTester tester;
    std::shared_ptr<QuorlRootElement> root;

private:
    std::map<QString, NotificationCount> m_counts;
};

} // namespace quorl::testing
