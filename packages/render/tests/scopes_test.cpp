/*
 * Checks how the renderer finds things by name, by id and by place in the view tree: ambient APIs,
 * runtime scopes and surfaces, the hooks of the current engine, and route data read from a build
 * context. The fixture first takes five APIs out of the default ambient scope, so a test can see
 * the resolver appear when it registers one and go when it removes it. Expression tests parse,
 * mark the element as mounted and then read "v"; the route test pumps a probe that writes what it
 * sees into local variables.
 */
#include "render_test_support.h"

#include "render/ambient_scope.h"
#include "render/host_hooks.h"
#include "render/runtime_scope.h"
#include "render/scope_views.h"

#include "element_parser/markup/ambient_resolver.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

class ScopesTest : public RenderTest {
protected:
    // The register's own APIs (the input, navigator and file controllers', the inert consent and
    // analytics ones) out of the way: these tests watch the default scope go from empty to
    // holding an API and back.
    ScopesTest()
    {
        for (const char16_t* api : {u"input", u"navigator", u"consent", u"analytics", u"file"})
            QuorlAmbient::scope().unregisterApi(QString::fromUtf16(api));
    }

    // The value the first top-level element's "v" expression gives.
    Value evaluateIn(const QString& text)
    {
        parse(text);
        mountQuorlElementForTest();
        // The result is dereferenced unchecked, so the markup passed in has to give its first
        // top-level element a "v" that yields a value.
        return *QuorlParams::fromElement(top())->get<Value>(Value(u"v"_qs));
    }

    void mountQuorlElementForTest() { EXPECT_TRUE(top()->setMountedToWidgetTree().has_value()); }
};

TEST_F(ScopesTest, ScopedKeys)
{
    // Without a scope id the key stays as it is; with one, the two parts are joined by a NUL
    // character. The 13 characters of editor-chrome, the NUL and the "a" make 15.
    EXPECT_EQ(quorlScopedKey({}, u"a"_qs), u"a");
    const QString scoped = quorlScopedKey(u"editor-chrome"_qs, u"a"_qs);
    EXPECT_EQ(scoped, u"editor-chrome"_qs + QChar(u'\0') + u"a"_qs);
    EXPECT_EQ(scoped.size(), 15);
}

TEST_F(ScopesTest, TheDefaultAmbientScopeAnswersNamesNoDocumentKnows)
{
    QuorlAmbient::scope().registerApi(u"navigator"_qs, Value(u"the navigator"_qs));
    EXPECT_EQ(evaluateIn(u"Box v:{navigator}"_qs), Value(u"the navigator"_qs));
    EXPECT_EQ(QuorlAmbient::peek(u"navigator"_qs), Value(u"the navigator"_qs));

    // A document's own resolver comes first.
    parse(u"Box v:{navigator}"_qs);
    // This resolver answers any name with 'own', so getting that value shows it was asked ahead of
    // the ambient scope, which still holds navigator.
    root->setVariableResolver([](const QString&) { return Value(u"own"_qs); });
    mountQuorlElementForTest();
    EXPECT_EQ(QuorlParams::fromElement(top())->get<Value>(Value(u"v"_qs)), Value(u"own"_qs));

    // The constructor removed the other APIs, so taking out this one empties the scope, and the
    // ambient resolver is unset with it.
    QuorlAmbient::scope().unregisterApi(u"navigator"_qs);
    EXPECT_FALSE(QuorlAmbientResolver::isSet());
    EXPECT_FALSE(QuorlParams::fromElement(top())->get<Value>(Value(u"other"_qs)).has_value());
}

TEST_F(ScopesTest, APlainScopeIsNotVisibleToDocumentsWithoutAResolver)
{
    auto runtimeAmbient = std::make_shared<QuorlAmbientScope>();
    runtimeAmbient->registerApi(u"chat"_qs, Value(1));
    QuorlRegister::hooks().runtimeAmbient = runtimeAmbient;
    // Holding an API in a scope set as the runtimeAmbient hook does not install the resolver that
    // documents use; that happens for the default scope.
    EXPECT_FALSE(QuorlAmbientResolver::isSet());
    EXPECT_NE(evaluateIn(u"Box v:{chat}"_qs), Value(1));
}

TEST_F(ScopesTest, RuntimeScopesAreFoundByIdOnly)
{
    auto scope = std::make_shared<QuorlRuntimeScope>();
    scope->id = u"git-snap:log"_qs;
    QuorlRegister::scopes().insert(scope->id, scope);
    EXPECT_EQ(quorlScopeOf(u"git-snap:log"_qs), scope);
    EXPECT_EQ(quorlScopeOf(u"git-snap:other"_qs), nullptr);
    // An empty id finds no scope, yet it does have a surface: the shared unscoped one. An unknown
    // id gets nullptr and does not fall back to that surface.
    EXPECT_EQ(quorlScopeOf({}), nullptr);
    EXPECT_EQ(quorlSurfaceOf({}), &quorlUnscopedSurface());
    EXPECT_EQ(quorlSurfaceOf(u"unknown"_qs), nullptr);

    parse(u"Box"_qs);
    // The id is set on the root alone, and the params of an element below it report it.
    root->setScopeId(scope->id);
    EXPECT_EQ(QuorlParams::fromElement(top())->scopeId(), u"git-snap:log");
}

TEST_F(ScopesTest, EachEngineHasItsOwnHooksAndScopes)
{
    QuorlRegister::hooks().mediaProjectRoot = u"/project"_qs;
    QuorlRegister::scopes().insert(u"a"_qs, std::make_shared<QuorlRuntimeScope>());
    quorlUnscopedSurface().passThroughUnknownElements = true;
    {
        EngineContext other({std::make_shared<FakeClock>(), u"other"_qs});
        // Makes the other engine current until the end of the block. It is declared after the
        // engine, so it is destroyed first and the fixture's engine is current again for the last
        // check.
        EngineContext::Scope current(other);
        EXPECT_TRUE(QuorlRegister::hooks().mediaProjectRoot.isEmpty());
        EXPECT_TRUE(QuorlRegister::scopes().isEmpty());
        EXPECT_FALSE(quorlUnscopedSurface().passThroughUnknownElements);
    }
    EXPECT_EQ(QuorlRegister::hooks().mediaProjectRoot, u"/project");
}

TEST_F(ScopesTest, RoutePathScopeAndDesignSurface)
{
    // Each variable starts with the opposite of what the first pump should give, so a probe that
    // never ran would fail the checks.
    std::optional<QString> path = u"unset"_qs;
    bool fullscreen = true;
    bool design = true;
    auto probe = tk::make<tk::Builder>({.builder = [&](tk::BuildContext& context) {
        path = RoutePathScope::of(context);
        fullscreen = RoutePathScope::fullscreenOf(context);
        design = QuorlDesignSurface::of(context);
        return tk::SizedBox::shrink();
    }});
    tester.pumpView(probe);
    EXPECT_EQ(path, std::nullopt);
    EXPECT_FALSE(fullscreen);
    EXPECT_FALSE(design);

    tester.pumpView(tk::make<QuorlDesignSurface>(
        {.child = tk::make<RoutePathScope>({.path = u"/home"_qs, .child = probe})}));
    EXPECT_EQ(path, u"/home"_qs);
    EXPECT_FALSE(fullscreen);
    EXPECT_TRUE(design);

    // Only fullscreen differs from the pump before, and the same probe is reused, so the new value
    // shows that the probe ran again.
    tester.pumpView(tk::make<QuorlDesignSurface>(
        {.child =
             tk::make<RoutePathScope>({.path = u"/home"_qs, .fullscreen = true, .child = probe})}));
    EXPECT_TRUE(fullscreen);
}

} // namespace
} // namespace quorl::testing
