/*
 * Runs the website preview back-end against a real `WebPreviewServer` started on the site folder,
 * with a fake clock for its timeouts. `SetUp` starts the server, registers the built-in factories
 * and then asks the registry for the back-end, in that order, since creation needs both. No page
 * is ever opened, so the tests cover what the back-end answers by itself: refusals, empty results,
 * the overrides it hands to the server, and a question that times out.
 */
#include "preview/web_backend.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "web_preview/web_preview_server.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

namespace quorl {
namespace {
using namespace value_fields;

const QString kSite = QStringLiteral(WEB_PREVIEW_SITE);

// Drives a task to its end from plain test code. The inner coroutine stores the result in `out`,
// while the loop takes turns between Qt events and callbacks due on the fake clock, as the task
// may wait on either. It gives up after 100 rounds, so a task that never ends fails the test
// instead of hanging it.
template <class T> T await(Task<T> task, FakeClock& clock)
{
    std::optional<T> out;
    auto run = [&]() -> Task<> {
        out = co_await std::move(task);
    };
    (void)run();
    for (int i = 0; i < 100 && !out; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        clock.flush();
    }
    EXPECT_TRUE(out.has_value());
    return std::move(*out);
}

class WebBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start(kSite, QStringLiteral("site")).has_value());
        registerBuiltInPreviewBackends();
        BackendBuildContext context;
        context.projectRoot = kSite;
        context.server = &server;
        backend = BackendRegistry::instance().create(QStringLiteral("website"), context);
        ASSERT_NE(backend, nullptr);
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("web-backend")}};
    EngineContext::Scope scope{engine};
    // Declared before `backend` so that it is destroyed after it: the back-end is built from a
    // context holding a plain pointer to this server.
    WebPreviewServer server;
    std::unique_ptr<LivePreviewBackend> backend;
};

TEST_F(WebBackendTest, RegistersWebsiteOnceAndLeavesOtherKindsToTheGuest)
{
    int made = 0;
    // A registry of its own, separate from `instance()`, so the built-in factories cannot affect
    // the lookups of "website" and "app".
    BackendRegistry registry;
    registry.registerFactory(u"website"_qs, [&](const BackendBuildContext&) {
        ++made;
        return std::unique_ptr<LivePreviewBackend>();
    });
    EXPECT_TRUE(registry.isRegistered(u"website"_qs));
    EXPECT_FALSE(registry.isRegistered(u"app"_qs));
    EXPECT_EQ(registry.create(u"app"_qs, {}), nullptr);
    registerBuiltInPreviewBackends();
    // Repeated on purpose, after `SetUp` has already registered once: registering again must be
    // harmless.
    registerBuiltInPreviewBackends();
    EXPECT_TRUE(BackendRegistry::instance().isRegistered(u"website"_qs));
    EXPECT_FALSE(backend->capabilities().filmRender);
}

TEST_F(WebBackendTest, AnswersWhatAWebPageCannotDo)
{
    // The refusal comes as a successful `Result` whose map has an "error" field, so a caller that
    // checks just the `Result` would miss it.
    const Result<Value> film = await(backend->renderRange(FilmRange()), *clock);
    EXPECT_EQ(field(*film->toMap(), u"error"), Value(WebBackend::kNoFilmError));
    const Result<Value> audio = await(backend->sceneAudio(u"a"_qs, 0, 1), *clock);
    EXPECT_EQ(field(*audio->toMap(), u"error"), Value(WebBackend::kNoSceneAudioError));
    const Result<std::optional<Value>> none = await(backend->selection(), *clock);
    EXPECT_EQ(*none, std::nullopt) << "nothing selected before a page reports a click";
    const Result<std::optional<QByteArray>> shot = await(backend->screenshot(1), *clock);
    EXPECT_EQ(*shot, std::nullopt) << "no page view, no picture";
}

TEST_F(WebBackendTest, RendersTheBuffersIntoTheSite)
{
    const QString main = kSite + u"/quorl/main.quorl"_qs;
    ASSERT_TRUE(await(backend->render(main, {{main, u"Column\n  Text 'From the buffer'\n"_qs}}),
                      *clock)
                    .has_value());
    // The buffer text has to arrive at the server unchanged, as the one override for this site.
    const std::map<QString, QString> merged = server.mergedOverrides(kSite);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged.begin()->second, u"Column\n  Text 'From the buffer'\n"_qs);
}

// A preview that closes while a page has not answered (its browser never started) ends the
// back-end first; the question runs out later and its answer must not reach the back-end.
TEST_F(WebBackendTest, AQuestionThatRunsOutAfterTheBackEndIsGoneEndsWithoutIt)
{
    // The outer optional tells whether the coroutine has finished, the inner `Result` how it
    // ended.
    std::optional<Result<PreviewTree>> tree;
    auto asking = [](LivePreviewBackend& backend,
                     std::optional<Result<PreviewTree>>& into) -> Task<> {
        // The question is asked while the back-end still exists; after this line the coroutine no
        // longer uses the `backend` reference, which will dangle once the test resets it.
        auto inspecting = backend.inspectTree();
        into = co_await std::move(inspecting);
    };
    (void)asking(*backend, tree);
    // Runs what is due without moving time forward, so the question is under way but has not run
    // out.
    clock->flush();
    ASSERT_FALSE(tree) << "no page is open to answer";
    backend.reset();
    clock->advance(Duration::fromMilliseconds(60'000));
    ASSERT_TRUE(tree) << "the question ran out";
    // Running out of time counts as a tree without nodes, not as an error.
    ASSERT_TRUE(tree->has_value());
    EXPECT_TRUE((*tree)->nodes.empty());
}

} // namespace
} // namespace quorl
