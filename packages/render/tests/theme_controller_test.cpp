/*
 * Drives the theme controller through its whole life: choosing a mode, publishing the theme as a
 * map, switching modes, scaling for the view width, loading layer files and disposing. Each
 * controller is built from JSON documents, an in-memory storage and a loader that answers after a
 * delay, so loaded layers show up only once the test pumps the clock. Most checks read the
 * published map, as an expression in a document would. Controllers register globally and the
 * storage is shared within a test, so controllers are disposed between rows and when the fixture
 * is destroyed.
 */
#include "render_test_support.h"

#include "render/ambient_scope.h"
#include "render/host_interfaces.h"
#include "render/theme_controller.h"

#include "async/task.h"
#include "base/json.h"
#include "base/value_text.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_reports.h"
#include "element_parser/expressions/invocable.h"
#include "element_parser/expressions/subscribe_variable.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorl::testing {
namespace {

// Key-value storage in memory.
class MemoryStorage final : public QuorlStorageInterface {
public:
    Value getValue(const QString& key) override { return values.value(Value(key)); }
    void setValue(const QString& key, const Value& value) override
    {
        values.insert(Value(key), value);
    }
    // Public so that tests can ask whether a key was written at all, which a null result from
    // getValue would not show as plainly.
    ValueMap values;
};

// Serves texts after a delay on the engine's fake clock; the text is taken when the load starts.
class FakeLoader final : public QuorlDataLoaderInterface {
public:
    Task<std::optional<QString>> loadString(QString path) override
    {
        // Counts each load that starts, also one for a path without a file.
        ++loads;
        // A path that is not in files gives an empty optional, and like any other answer it
        // arrives only after the delay.
        const std::optional<QString> text =
            files.contains(path) ? std::optional<QString>(files.value(path)) : std::nullopt;
        // A path without its own entry waits 10 ms. Different delays let a test choose which of
        // two loads ends first.
        auto waiting = delay(Duration::fromMilliseconds(delays.value(path, 10)));
        co_await std::move(waiting);
        co_return text;
    }
    QHash<QString, QString> files;
    QHash<QString, std::int64_t> delays;
    int loads = 0;
};

// Text that does not decode fails the test and gives an empty map. Valid JSON that is not an
// object also gives an empty map, but without a failure.
ValueMap json(const QString& text)
{
    Result<Value> decoded = decodeJson(text);
    EXPECT_TRUE(decoded.has_value()) << text.toStdString();
    return decoded && decoded->isMap() ? *decoded->toMap() : ValueMap();
}

// A member of the published map, by dotted path.
Value published(const QuorlThemeController& controller, const QString& path)
{
    return walkMemberPath(controller.variable()->value(), path.split(u'.'));
}

// The members are public because the rows of EdgeCases are lambdas without captures that reach the
// fixture through the reference they are given.
class ThemeControllerTest : public RenderTest {
public:
    ThemeControllerTest()
    {
        // The handler is a global hook that captures this fixture, so the destructor has to remove
        // it before the fixture is gone.
        QuorlExpressionContext::setOnDegrade([this](const QuorlExpressionDegradeWarning& warning) {
            reports.push_back(warning.reason);
        });
    }
    ~ThemeControllerTest() override
    {
        // Controllers are disposed while the hook is still in place and the fixture's storage and
        // loader still exist.
        for (const auto& controller : QuorlThemeController::all())
            controller->dispose();
        QuorlExpressionContext::setOnDegrade({});
    }

    std::shared_ptr<QuorlThemeController>
    make(const QString& documents, std::optional<QString> requested = QStringLiteral("system"),
         QuorlThemeLayers layers = {})
    {
        // The storage is the same for each call in a test, so a mode stored by one controller is
        // seen by the next. The top-level keys of the documents are the modes the project
        // declares.
        return QuorlThemeController::create(
            std::move(requested), loader, json(documents),
            {.sourceLayers = std::move(layers), .storage = storage});
    }

    void pump(std::int64_t milliseconds) { tester.pump(Duration::fromMilliseconds(milliseconds)); }

    // Calls a published operation ("set" or "toggle") as an expression would.
    Value call(QuorlThemeController& controller, const QString& operation, ValueList positional,
               ValueMap named = {})
    {
        auto invocable = published(controller, operation).hostAs<QuorlInvocable>();
        EXPECT_TRUE(invocable);
        Result<Value> result = invocable->invoke(positional, named);
        // A failed invocation becomes a null Value, which then shows up as a mismatch in the
        // caller's comparison.
        return result ? *result : Value();
    }

    std::shared_ptr<MemoryStorage> storage = std::make_shared<MemoryStorage>();
    std::shared_ptr<FakeLoader> loader = std::make_shared<FakeLoader>();
    QStringList reports;
};

// The modes differ in one colour, so reading colors.primary tells which is published: white for
// light, black for dark.
const QString kLightDark =
    uR"({"light": {"colors": {"primary": "#FFFFFF"}}, "dark": {"colors": {"primary": "#000000"}}})"_qs;

// The edge cases of the controller, each a named row with its own steps and checks.
TEST_F(ThemeControllerTest, EdgeCases)
{
    struct Case {
        const char* name;
        std::function<void(ThemeControllerTest&)> run;
    };
    const std::vector<Case> cases = {
        {"no documents: light when asked for nothing declared, the system brightness under system",
         [](ThemeControllerTest& t) {
             // An empty document set declares no mode, so the requested "dark" is not available
             // and light is used instead.
             auto asked = t.make(u"{}"_qs, u"dark"_qs);
             EXPECT_EQ(asked->mode(), u"light");
             asked->dispose();
             auto system = t.make(u"{}"_qs);
             EXPECT_EQ(system->mode(), u"system");
             EXPECT_EQ(system->effectiveMode(), u"dark");
             EXPECT_EQ(published(*system, u"brightness"_qs), Value(u"dark"_qs));
             // The published mode keeps the selection, "system", while brightness holds what it
             // resolves to.
             EXPECT_EQ(published(*system, u"mode"_qs), Value(u"system"_qs));
         }},
        {"a stored system wins over a requested mode; a stored undeclared mode is ignored",
         [](ThemeControllerTest& t) {
             // Storage is filled before the controller is made, because the stored mode is looked
             // at when the starting mode is chosen. Here it beats the requested "dark".
             t.storage->setValue(u"themeMode"_qs, Value(u"system"_qs));
             EXPECT_EQ(t.make(kLightDark, u"dark"_qs)->mode(), u"system");
             // The controller above was not kept in a variable, so it is reached through the
             // registry and disposed before the next one is made.
             for (auto& controller : QuorlThemeController::all())
                 controller->dispose();
             // "sepia" is not among light and dark, so the stored value is passed over and the
             // requested mode applies.
             t.storage->setValue(u"themeMode"_qs, Value(u"sepia"_qs));
             EXPECT_EQ(t.make(kLightDark, u"dark"_qs)->mode(), u"dark");
         }},
        {"two named modes: system is the first, toggle does nothing, set dark reports",
         [](ThemeControllerTest& t) {
             // Neither name is light or dark, so the system brightness has nothing to match and
             // the first declared mode, ocean, takes effect.
             auto c = t.make(uR"({"ocean": {}, "forest": {}})"_qs);
             EXPECT_EQ(c->effectiveMode(), u"ocean");
             EXPECT_EQ(t.call(*c, u"toggle"_qs, {}), Value(u"system"_qs));
             // A refused set returns the mode that is still selected, so the caller sees "system"
             // and not the name it passed.
             EXPECT_EQ(t.call(*c, u"set"_qs, {Value(u"dark"_qs)}), Value(u"system"_qs));
             EXPECT_EQ(c->mode(), u"system");
             // One report after two calls: the toggle without effect was silent, and only the
             // undeclared name was reported.
             ASSERT_EQ(t.reports.size(), 1);
             EXPECT_EQ(t.reports[0],
                       u"theme.set: \"dark\" is not a theme this project declares (system, "
                       u"ocean, forest) — the theme did not change");
             // An argument of the wrong type has its own message. The reports add up within a row,
             // so this one is at index 1.
             t.call(*c, u"set"_qs, {Value(std::int64_t(3))});
             ASSERT_EQ(t.reports.size(), 2);
             EXPECT_EQ(t.reports[1],
                       u"theme.set: the mode must be text, got int — the theme did not change");
         }},
        {"set with the selected mode reports nothing and changes nothing",
         [](ThemeControllerTest& t) {
             auto c = t.make(kLightDark, u"light"_qs);
             const Value before = c->variable()->value();
             EXPECT_EQ(t.call(*c, u"set"_qs, {Value(u"light"_qs)}), Value(u"light"_qs));
             EXPECT_TRUE(t.reports.isEmpty());
             EXPECT_EQ(c->variable()->value(), before);
             // Neither starting with a requested mode nor setting that same mode writes to
             // storage; the first real change, to dark below, does.
             EXPECT_FALSE(t.storage->values.contains(Value(u"themeMode"_qs)));
             t.call(*c, u"set"_qs, {Value(u"dark"_qs)});
             EXPECT_EQ(t.storage->getValue(u"themeMode"_qs), Value(u"dark"_qs));
         }},
        {"set takes the named mode argument; without an argument it does nothing",
         [](ThemeControllerTest& t) {
             auto c = t.make(kLightDark, u"light"_qs);
             ValueMap named;
             named.insert(Value(u"mode"_qs), Value(u"dark"_qs));
             EXPECT_EQ(t.call(*c, u"set"_qs, {}, named), Value(u"dark"_qs));
             // Without an argument the call returns the current mode, still dark from the line
             // above, and the toggle then goes from dark to light.
             EXPECT_EQ(t.call(*c, u"set"_qs, {}), Value(u"dark"_qs));
             EXPECT_EQ(t.call(*c, u"toggle"_qs, {}), Value(u"light"_qs));
             EXPECT_TRUE(t.reports.isEmpty());
         }},
        {"width lookup with the default breakpoints and with a shared threshold",
         [](ThemeControllerTest&) {
             const ValueMap defaults;
             // Each threshold belongs to the class it opens: 599.9 is still compact and 600 is
             // already medium. A width below all thresholds falls back to compact.
             EXPECT_EQ(QuorlThemeController::sizeClassFor(defaults, 599.9), u"compact");
             EXPECT_EQ(QuorlThemeController::sizeClassFor(defaults, 600), u"medium");
             EXPECT_EQ(QuorlThemeController::sizeClassFor(defaults, 1240), u"expanded");
             EXPECT_EQ(QuorlThemeController::sizeClassFor(defaults, -10), u"compact");
             // Phone and watch both start at 0, and the one listed later, watch, is chosen.
             const ValueMap shared = json(uR"({"phone": 0, "watch": 0, "tablet": 700})"_qs);
             EXPECT_EQ(QuorlThemeController::sizeClassFor(shared, 0), u"watch");
         }},
        {"default typography factors: medium scales by 0.95, expanded not at all",
         [](ThemeControllerTest& t) {
             auto c =
                 t.make(uR"({"light": {"textStyle": {"body": {"fontSize": 20}}}})"_qs, u"light"_qs);
             // A width of 700 falls in medium, so the size 20 becomes 20 × 0.95 = 19.
             c->setViewWidth(700);
             EXPECT_EQ(c->sizeClass(), u"medium");
             EXPECT_EQ(published(*c, u"textStyle.body.fontSize"_qs).toNumber(), 19.0);
             c->setViewWidth(1300);
             // At 1300 the class is expanded and the size is the integer 20 again: scaling starts
             // from the declared value, not from the 19 published before.
             EXPECT_EQ(published(*c, u"textStyle.body.fontSize"_qs), Value(std::int64_t(20)));
         }},
        {"a responsive section that names only compact scales only compact",
         [](ThemeControllerTest& t) {
             auto c = t.make(uR"({"light": {"responsive": {"compact": 0.9},
                      "textStyle": {"body": {"fontSize": 20, "letterSpacing": 1}}}})"_qs,
                             u"light"_qs);
             c->setSizeClass(u"compact"_qs);
             // With the factor 0.9 the size 20 gives 18 and the letter spacing 1 gives 0.9. The
             // comparison allows for floating-point rounding.
             EXPECT_DOUBLE_EQ(published(*c, u"textStyle.body.fontSize"_qs).toNumber(), 18.0);
             EXPECT_DOUBLE_EQ(published(*c, u"textStyle.body.letterSpacing"_qs).toNumber(), 0.9);
             c->setSizeClass(u"medium"_qs);
             // The section replaces the default factors as a whole. Medium is not named in it, so
             // the size stays 20 instead of becoming 19.
             EXPECT_EQ(published(*c, u"textStyle.body.fontSize"_qs), Value(std::int64_t(20)));
         }},
        {"per-class spacing tokens resolve for the class",
         [](ThemeControllerTest& t) {
             auto c = t.make(uR"({"light": {"spacing": {"gap": {"compact": 4, "expanded": 16},
                                   "only": {"wide": 9}, "plain": 2}}})"_qs,
                             u"light"_qs);
             c->setSizeClass(u"medium"_qs);
             // The gap has no value for medium and the expanded one, 16, is used rather than the
             // compact 4. A token whose only class is unknown here still gives its single value,
             // and a plain number passes through.
             EXPECT_EQ(published(*c, u"spacing.gap"_qs), Value(std::int64_t(16)));
             EXPECT_EQ(published(*c, u"spacing.only"_qs), Value(std::int64_t(9)));
             EXPECT_EQ(published(*c, u"spacing.plain"_qs), Value(std::int64_t(2)));
             c->setSizeClass(u"compact"_qs);
             EXPECT_EQ(published(*c, u"spacing.gap"_qs), Value(std::int64_t(4)));
         }},
        {"top-level text entries are colour tokens; brightness is not and is replaced",
         [](ThemeControllerTest& t) {
             auto c = t.make(uR"({"light": {"accent": "#FF0000", "brightness": "dark",
                                   "colors": {"primary": "#00FF00"}}})"_qs,
                             u"light"_qs);
             EXPECT_EQ(published(*c, u"accent"_qs), Value(u"#FF0000"_qs));
             // The top-level accent is readable at its own place and also among the colours, next
             // to those declared there.
             EXPECT_EQ(published(*c, u"colors.accent"_qs), Value(u"#FF0000"_qs));
             EXPECT_EQ(published(*c, u"colors.primary"_qs), Value(u"#00FF00"_qs));
             EXPECT_TRUE(published(*c, u"colors.brightness"_qs).isNull());
             // The document says "dark", but the published brightness is that of the light mode.
             EXPECT_EQ(published(*c, u"brightness"_qs), Value(u"light"_qs));
         }},
        {"two layer files: the second's token wins, the first's others stay",
         [](ThemeControllerTest& t) {
             t.loader->files.insert(
                 u"one.json"_qs, uR"({"colors": {"primary": "#111111", "accent": "#222222"}})"_qs);
             t.loader->files.insert(u"two.json"_qs, uR"({"colors": {"primary": "#333333"}})"_qs);
             // This text is cut off and does not decode. It stands between the two good files to
             // show that a bad layer does not stop the ones after it.
             t.loader->files.insert(u"bad.json"_qs, u"[1, 2"_qs);
             auto c = t.make(kLightDark, u"light"_qs,
                             {{u"light"_qs, {u"one.json"_qs, u"bad.json"_qs, u"two.json"_qs}}});
             // Until the files arrive, the declared document is published on its own.
             EXPECT_EQ(published(*c, u"colors.primary"_qs), Value(u"#FFFFFF"_qs));
             // 50 ms is enough for three loads of 10 ms, even if they run one after another.
             t.pump(50);
             EXPECT_EQ(published(*c, u"colors.primary"_qs), Value(u"#333333"_qs));
             EXPECT_EQ(published(*c, u"colors.accent"_qs), Value(u"#222222"_qs));
         }},
        {"a local theme of an undeclared mode reports and follows the effective mode",
         [](ThemeControllerTest& t) {
             auto c = t.make(kLightDark, u"light"_qs);
             // The call still returns a usable variable after reporting; it shows the theme in
             // effect instead of the unknown one.
             auto local = c->localTheme(u"sepia"_qs);
             ASSERT_EQ(t.reports.size(), 1);
             EXPECT_EQ(t.reports[0], u"Theme.mode: \"sepia\" is not a theme this project "
                                     u"declares (light, dark) — the surrounding theme is kept");
             EXPECT_EQ(walkMemberPath(local->value(), {u"brightness"_qs}), Value(u"light"_qs));
             // The variable taken earlier is kept and read again, which shows that it follows
             // later mode changes.
             c->setMode(u"dark"_qs);
             EXPECT_EQ(walkMemberPath(local->value(), {u"brightness"_qs}), Value(u"dark"_qs));
             EXPECT_EQ(walkMemberPath(local->value(), {u"mode"_qs}), Value(u"dark"_qs));
         }},
        {"after dispose the name no longer resolves; publishing and all still find it",
         [](ThemeControllerTest& t) {
             auto c = t.make(kLightDark);
             EXPECT_EQ(QuorlThemeController::current(), c);
             // Taken before dispose, because afterwards the name gives null and there would be no
             // value left to pass to publishing.
             const Value registered = QuorlAmbient::peek(u"theme"_qs);
             EXPECT_EQ(quorlVariableOf(registered), c->variable());
             c->dispose();
             EXPECT_TRUE(QuorlAmbient::peek(u"theme"_qs).isNull());
             EXPECT_EQ(QuorlAmbient::scope().themeController, nullptr);
             EXPECT_EQ(QuorlThemeController::current(), nullptr);
             EXPECT_EQ(QuorlThemeController::publishing(registered), c);
             EXPECT_EQ(QuorlThemeController::all().back(), c);
         }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A failed assertion returns only from the row's own function, so the clean-up below and
        // the remaining rows still run.
        row.run(*this);
        for (const auto& controller : QuorlThemeController::all())
            controller->dispose();
        // The rows share one fixture. A stored mode would otherwise decide the next row's starting
        // mode, and old reports would upset its counts.
        storage->values.clear();
        reports.clear();
    }
}

// A layer list replaced while its files load: the slow load of the old list completes last and
// must not replace the new list's content.
TEST_F(ThemeControllerTest, ALoadOfAReplacedLayerListPublishesNothing)
{
    loader->files.insert(u"old.json"_qs, uR"({"colors": {"primary": "#AAAAAA"}})"_qs);
    loader->delays.insert(u"old.json"_qs, 200);
    loader->files.insert(u"new.json"_qs, uR"({"colors": {"primary": "#BBBBBB"}})"_qs);
    loader->delays.insert(u"new.json"_qs, 20);
    // The old file would be ready at 200 ms. The list is replaced at 10 ms and the new file needs
    // only 20 ms more, so it is published by the first check at 60 ms.
    auto c = make(kLightDark, u"light"_qs, {{u"light"_qs, {u"old.json"_qs}}});
    tester.pump(Duration::fromMilliseconds(10));
    c->setSourceLayers({{u"light"_qs, {u"new.json"_qs}}});
    tester.pump(Duration::fromMilliseconds(50));
    EXPECT_EQ(published(*c, u"colors.primary"_qs), Value(u"#BBBBBB"_qs));
    // The clock is now at 360 ms, well past the end of the old load, and the colour must still be
    // the new one.
    tester.pump(Duration::fromMilliseconds(300));
    EXPECT_EQ(published(*c, u"colors.primary"_qs), Value(u"#BBBBBB"_qs));
    // One load for each file: the late end of the old load does not start another.
    EXPECT_EQ(loader->loads, 2);
}

TEST_F(ThemeControllerTest, AnUnchangedThemeIsNotPublishedAgain)
{
    auto c = make(kLightDark);
    int notifications = 0;
    const QuorlListener listener = makeQuorlListener([&] { ++notifications; });
    c->variable()->addListener(listener);
    // The system brightness is dark at first: the same brightness, and a width in the same
    // class, change nothing.
    c->setSystemBrightness(u"dark"_qs);
    c->setViewWidth(2000);
    // The controller was made without layers, so an empty list is no change either.
    c->setSourceLayers({});
    EXPECT_EQ(notifications, 0);
    // The mode is system by default, so a new system brightness switches the published theme from
    // dark to light, with a single notification for the whole change.
    c->setSystemBrightness(u"light"_qs);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(published(*c, u"colors.primary"_qs), Value(u"#FFFFFF"_qs));
    // The listener writes to a local of this test, while the controller is disposed only later, in
    // the fixture's destructor.
    c->variable()->removeListener(listener);
}

TEST_F(ThemeControllerTest, SourceLayersThatDropTheSelectedModeFallBackAndStoreIt)
{
    // There are no documents here, so the modes come from the keys of the layer lists alone, in
    // the order given.
    auto c = QuorlThemeController::create(
        u"sepia"_qs, loader, ValueMap(),
        {.sourceLayers = {{u"sepia"_qs, {u"s.json"_qs}}, {u"night"_qs, {u"n.json"_qs}}},
         .storage = storage});
    EXPECT_EQ(c->modes(), (QStringList{u"sepia"_qs, u"night"_qs}));
    EXPECT_EQ(c->mode(), u"sepia");
    // The new list no longer has the selected sepia. The remaining mode is selected at once,
    // before any file has loaded, and is written to storage as a set would do.
    c->setSourceLayers({{u"night"_qs, {u"n.json"_qs}}});
    EXPECT_EQ(c->mode(), u"night");
    EXPECT_EQ(storage->getValue(u"themeMode"_qs), Value(u"night"_qs));
    // The loads of files the loader does not have end with nothing.
    pump(50);
    // The late ends of the loads, including that of the dropped sepia, must not bring a mode back.
    EXPECT_EQ(c->modes(), QStringList{u"night"_qs});
}

// "Text {theme}" prints the published map: its operations show as functions, never as the name
// of a type of the code.
TEST_F(ThemeControllerTest, ThePublishedThemePrintsItsOperationsAsFunctions)
{
    auto c = make(kLightDark, u"light"_qs);
    const QString text = valueToText(c->variable()->value());
    EXPECT_TRUE(text.contains(u"set: <function>"_qs)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"toggle: <function>"_qs)) << text.toStdString();
    // Either text would mean that an operation was printed by its type instead of as a function.
    EXPECT_FALSE(text.contains(u"Quorl"_qs)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Instance of"_qs)) << text.toStdString();
}

} // namespace
} // namespace quorl::testing
