// The Storage element and the ambient "storage" API over in-memory key-value storage.

#include "data_test_support.h"
#include "element_test_support.h"

#include "render/ambient_scope.h"
#include "render/builders/data/storage_element.h"
#include "render/data/records_controller.h"
#include "render/data/storage_controller.h"
#include "render/data/storage_tables.h"
#include "render/host_hooks.h"
#include "render/runtime_scope.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_reports.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/root_element.h"

#include "toolkit/widgets/layout_views.h"

namespace quorl::testing {
namespace {

// Tests change variables of the shown document and compare them with the raw contents of the
// in-memory store, which shows both directions of the binding.
class StorageElementTest : public ElementsTest {
protected:
    StorageElementTest()
    {
        // The controller and the builder get the same store object, so whatever either of them
        // writes can be read through the storage member.
        storage = std::make_shared<InMemoryKeyValues>();
        controller = QuorlStorageController::create(storage);
        auto builder = std::make_shared<QuorlStorageBuilder>(storage, controller);
        builder->setName(u"Storage"_qs);
        QuorlRegister::instance().addAllBuilders({builder});
        QuorlExpressionContext::setOnDegrade(
            [this](const QuorlExpressionDegradeWarning& warning) { degrades << warning.reason; });
    }
    // The handler set in the constructor captures this fixture and is set globally. Left in place,
    // a later expression would append to a destroyed list.
    ~StorageElementTest() override { QuorlExpressionContext::setOnDegrade(nullptr); }

    std::shared_ptr<QuorlSubscribeVariable> variable(const QString& name) const
    {
        // Looks the name up among the parameters of the document root, so a document must be
        // parsed first and the name must be one it declares.
        return quorlVariableOf(root->params().value(Value(name)));
    }
    // Counts notifications of the variable.
    std::shared_ptr<int> countCalls(const QString& name)
    {
        // The counter is shared with the lambda, so it stays valid after this method returns. Call
        // this between parse and pumpDocument to count notifications made while mounting as well.
        auto calls = std::make_shared<int>(0);
        auto listener = makeQuorlListener([calls] { ++*calls; });
        m_listeners.push_back(listener);
        variable(name)->addListener(listener);
        return calls;
    }
    // Evaluates an expression in a Text of its own page (replacing the shown page).
    void evaluate(const QString& expression)
    {
        // The braces turn the text into an expression that is evaluated when the Text is built.
        // The page shown before is replaced, along with its Storage elements.
        show(u"Text {"_qs + expression + u"}"_qs);
        tester.pump();
    }

    std::shared_ptr<InMemoryKeyValues> storage;
    std::shared_ptr<QuorlStorageController> controller;
    QStringList degrades;

private:
    std::vector<QuorlListener> m_listeners;
};

TEST_F(StorageElementTest, MountsWithTheStoredValueWithoutNotifying)
{
    storage->values.insert(u"draft"_qs, Value(u"kept"_qs));
    // Parsing and mounting are separate steps here, where show would do both, so that the listener
    // is in place before the element reads the store.
    parse(u"@draft:''\nStorage draft:$draft\n  Text {draft}"_qs);
    auto calls = countCalls(u"draft"_qs);
    pumpDocument();
    EXPECT_EQ(variable(u"draft"_qs)->value(), Value(u"kept"_qs));
    EXPECT_EQ(*calls, 0);
    // The registry of declared keys is itself an entry in the store, kept as JSON text and not as
    // a list value.
    EXPECT_EQ(storage->values.value(kQuorlStorageKeysKey), Value(u"[\"draft\"]"_qs));
}

TEST_F(StorageElementTest, ChangesAreWrittenOncePerTurnAndShared)
{
    // Both elements bind the same storage key "n", each to its own variable, so a write through
    // "a" has to reach "b" too.
    show(u"@a:0\n@b:0\nColumn\n  Storage n:$a\n    Text 'one'\n  Storage n:$b\n    Text 'two'"_qs);
    // Mounting may already have written to the store, so the test counts from here. The three
    // changes that follow happen before one pump and must end in a single write of the last value,
    // 3.
    const int before = storage->writes;
    variable(u"a"_qs)->setValue(Value(1));
    variable(u"a"_qs)->setValue(Value(2));
    variable(u"a"_qs)->setValue(Value(3));
    tester.pump();
    EXPECT_EQ(storage->values.value(u"n"_qs), Value(3));
    EXPECT_EQ(storage->writes - before, 1);
    // The other element bound to the key follows.
    EXPECT_EQ(variable(u"b"_qs)->value(), Value(3));
}

TEST_F(StorageElementTest, AListComesBackAsAListAfterARestart)
{
    show(u"@tabs:[]\nStorage tabs:$tabs"_qs);
    variable(u"tabs"_qs)->setValue(Value::list({Value(u"a"_qs), Value(2)}));
    tester.pump();
    // The list is stored as JSON text. The steps below rely on this form when they read it back
    // and when they put in a text that cannot be parsed.
    EXPECT_EQ(storage->values.value(u"tabs"_qs), Value(u"[\"a\",2]"_qs));

    // A new engine's tables: the value is read from the store again.
    QuorlStorageTables::current() = QuorlStorageTables();
    show(u"@tabs:[]\nStorage tabs:$tabs"_qs);
    const Value tabs = variable(u"tabs"_qs)->value();
    // This has to stop the test on failure, because the next line dereferences the list.
    ASSERT_TRUE(tabs.isList());
    EXPECT_EQ(*tabs.toList(), (ValueList{Value(u"a"_qs), Value(2)}));

    // A stored text that is no JSON reaches a list variable as the text.
    QuorlStorageTables::current() = QuorlStorageTables();
    // The entry is changed directly in the store, behind the back of the tables. It is picked up
    // because they were replaced just before.
    storage->values.insert(u"tabs"_qs, Value(u"[broken"_qs));
    show(u"@tabs:[]\nStorage tabs:$tabs"_qs);
    EXPECT_EQ(variable(u"tabs"_qs)->value(), Value(u"[broken"_qs));
}

TEST_F(StorageElementTest, SessionScopeKeepsValuesOutOfTheStorageHost)
{
    show(u"@token:''\nStorage scope:'session' token:$token"_qs);
    variable(u"token"_qs)->setValue(Value(u"secret"_qs));
    tester.pump();
    EXPECT_FALSE(storage->values.contains(u"token"_qs));
    EXPECT_EQ(QuorlSessionStorage::instance()->getValue(u"token"_qs), Value(u"secret"_qs));
    // The session value stays out of the host, but its key name does not: the registry lists
    // session keys as well.
    EXPECT_EQ(storage->values.value(kQuorlStorageKeysKey), Value(u"[\"token\"]"_qs));
}

TEST_F(StorageElementTest, ResetPutsDeclaredKeysBackAndLeavesOtherSettings)
{
    // "themeMode" is neither declared by an element nor listed in the registry, so reset must
    // leave it alone. "old" is listed there but no shown element declares it, as if an earlier
    // page had done so.
    storage->values.insert(u"themeMode"_qs, Value(u"dark"_qs));
    storage->values.insert(kQuorlStorageKeysKey, Value(u"[\"old\"]"_qs));
    storage->values.insert(u"old"_qs, Value(u"gone soon"_qs));
    show(u"@count:5\n@name:'x'\nColumn\n  Storage count:$count name:$name\n"
         "  Text {storage.reset()}"_qs);
    variable(u"count"_qs)->setValue(Value(9));
    tester.pump();
    // Makes sure that 9 really was stored; otherwise the check that reset removes the entry would
    // prove nothing.
    EXPECT_EQ(storage->values.value(u"count"_qs), Value(9));

    // The result matches the three registered keys: "old" from the prepared registry, and "count"
    // and "name" from the element.
    EXPECT_EQ(controller->reset(), 3);
    tester.pump();
    // The variable goes back to its declared 5, not to null, while the stored entry is removed and
    // not overwritten with the default.
    EXPECT_EQ(variable(u"count"_qs)->value(), Value(5));
    EXPECT_FALSE(storage->values.contains(u"count"_qs));
    EXPECT_FALSE(storage->values.contains(u"old"_qs));
    EXPECT_EQ(storage->values.value(u"themeMode"_qs), Value(u"dark"_qs));
}

TEST_F(StorageElementTest, ClearReportsUnusableKeysAndRemovesUndeclaredOnes)
{
    // No element declares "other" and the registry does not list it, yet clearing it by name
    // removes it.
    storage->values.insert(u"other"_qs, Value(1));
    evaluate(u"storage.clear('other')"_qs);
    EXPECT_FALSE(storage->values.contains(u"other"_qs));

    struct Case {
        const char* expression;
        const char* report;
    };
    // An empty string and a number are both refused, with different wording for what was received.
    // A call without an argument is valid, which its empty report text stands for.
    const Case cases[] = {
        {"storage.clear('')",
         "storage.clear: the key must be a non-empty name, got an empty string — nothing was "
         "reset"},
        {"storage.clear(3)",
         "storage.clear: the key must be a non-empty name, got int — nothing was reset"},
        {"storage.clear()", ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.expression);
        degrades.clear();
        evaluate(QString::fromUtf8(row.expression));
        const QString report = QString::fromUtf8(row.report);
        // An empty report means an empty list. Comparing with a list that holds one empty string
        // would fail.
        EXPECT_EQ(degrades, report.isEmpty() ? QStringList() : QStringList{report});
    }
}

TEST_F(StorageElementTest, AnUnusableRegistryStartsAFreshOne)
{
    // The registry text cannot be parsed as JSON. Mounting must still succeed and replace it with
    // a list of the keys now declared.
    storage->values.insert(kQuorlStorageKeysKey, Value(u"{not json"_qs));
    show(u"@a:1\nStorage a:$a"_qs);
    EXPECT_EQ(storage->values.value(kQuorlStorageKeysKey), Value(u"[\"a\"]"_qs));
}

TEST_F(StorageElementTest, ContentOfAnotherRuntimeScopeWritesScopedKeys)
{
    auto scope = std::make_shared<QuorlRuntimeScope>();
    scope->id = u"preview"_qs;
    // The scope is registered under its id before the document that refers to it is mounted.
    QuorlRegister::scopes().insert(scope->id, scope);
    parse(u"@n:0\nStorage n:$n"_qs);
    // The scope is set after parsing and before mounting, so the element already has it when it
    // first reads and writes its key.
    root->setScopeId(u"preview"_qs);
    pumpDocument();
    variable(u"n"_qs)->setValue(Value(4));
    tester.pump();
    // The stored name combines the scope id with the key, so the same key outside the scope
    // remains a separate entry.
    EXPECT_EQ(storage->values.value(quorlScopedKey(u"preview"_qs, u"n"_qs)), Value(4));
    EXPECT_FALSE(storage->values.contains(u"n"_qs));
    // The registry keeps the plain key.
    EXPECT_EQ(storage->values.value(kQuorlStorageKeysKey), Value(u"[\"n\"]"_qs));
}

TEST_F(StorageElementTest, WithoutAChildTakesTheSmallestSize)
{
    show(u"@a:1\nStorage a:$a"_qs);
    const auto boxes = viewsOf<tk::SizedBox>();
    // The last box found is taken as the one the Storage element builds. Its width and height must
    // be unset, which is not the same as a fixed size of 0.
    ASSERT_FALSE(boxes.empty());
    EXPECT_FALSE(boxes.back()->props().width.has_value());
    EXPECT_FALSE(boxes.back()->props().height.has_value());
}

} // namespace
} // namespace quorl::testing

namespace quorl::testing {
namespace {

TEST(DataControllersRegisterTest, TheDefaultRegisterCreatesTheControllersOverTheirHosts)
{
    tk::ViewTester tester;
    // The hosts must be in the hooks before registerDefault() runs, since the controllers are
    // created over them there.
    QuorlRegister::hooks().storage = std::make_shared<InMemoryKeyValues>();
    QuorlRegister::hooks().recordStore = std::make_shared<InMemoryRecordStore>();
    const std::shared_ptr<QuorlRegister> reg = QuorlRegister::registerDefault();
    ASSERT_NE(QuorlRecordsController::current(), nullptr);
    ASSERT_NE(QuorlStorageController::current(), nullptr);
    EXPECT_TRUE(QuorlAmbient::peek(u"records"_qs).isMap());
    EXPECT_TRUE(QuorlAmbient::peek(u"storage"_qs).isMap());
    for (const QString& name : {u"Records"_qs, u"Storage"_qs}) {
        ASSERT_NE(reg->getBuilder(name), nullptr) << name.toStdString();
        // A name can also be registered with a placeholder, so finding a builder is not enough to
        // show that the element is really available.
        EXPECT_FALSE(reg->getBuilder(name)->isPlaceholder()) << name.toStdString();
    }
    // A second register keeps the engine's controllers.
    const auto records = QuorlRecordsController::current();
    (void)QuorlRegister::registerDefault();
    // This compares pointers: the second call must leave the very same controller in place, not
    // build an equal one.
    EXPECT_EQ(QuorlRecordsController::current(), records);
}

} // namespace
} // namespace quorl::testing
