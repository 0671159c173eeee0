/*
 * Checks what the tool registry advertises, that the catalogue's names are dispatched, which names
 * get no answer, and how a composite of several tool sets reports its calls. An empty optional
 * means that a set does not know the name, and the tests use this to tell an unknown tool from one
 * that answered, even with an error. The fixture keeps an engine scope open on a fake clock. The
 * composite test joins the registry with a set that throws and collects the call events in a list.
 */
#include "mcp_tools/tool_registry.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "mcp_test_support.h"
#include "mcp_tools/composite_tool_set.h"
#include "mcp_tools/tool_args.h"
#include "mcp_tools/tool_catalogue.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::awaitTask;
using testing::json;
using testing::jsonText;
using testing::resultIsError;
using testing::resultText;

QString nameOf(const Value& definition)
{
    return tool_args::field(definition, u"name").toString();
}

// A tool set with one tool that throws.
class ThrowingSet : public McpToolSet {
public:
    // Advertises nothing, so adding this set leaves the composite's list at the registry's 86
    // tools.
    ValueList definitions() const override { return {}; }
    Task<std::optional<Value>> call(QString name, Value) override
    {
        // The body is a coroutine, so the error travels in the task and comes out where the task
        // is awaited.
        if (name == u"boom")
            throw ToolError("it broke");
        co_return std::nullopt;
    }
};

class ToolRegistryTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("registry")}};
    EngineContext::Scope scope{engine};
};

TEST_F(ToolRegistryTest, AdvertisesTheCatalogueInOrder)
{
    const ValueList tools = ToolRegistry(u"/p"_qs).definitions();
    // A tool added to the catalogue or taken from it changes this count and the one in the
    // composite test.
    ASSERT_EQ(tools.size(), 86u);
    EXPECT_EQ(nameOf(tools.front()), u"quorl_schema");
    EXPECT_EQ(nameOf(tools.back()), u"quorl_tokens");
    const QStringList& names = toolCatalogueNames();
    EXPECT_EQ(names.indexOf(u"quorl_cutout"_qs), names.indexOf(u"quorl_generate_audio"_qs) + 1);
    EXPECT_EQ(names.indexOf(u"quorl_cast_voice"_qs), names.indexOf(u"quorl_cutout"_qs) + 1);
    // Left out of the list but still answered when called by name, as
    // UnknownAndBrandKitNamesAnswerNothing shows.
    EXPECT_FALSE(names.contains(u"quorl_render"_qs));
    EXPECT_FALSE(names.contains(u"quorl_screen_check"_qs));
    QStringList unique = names;
    EXPECT_EQ(unique.removeDuplicates(), 0);

    // Looks a definition up by the position of its name in the catalogue, which holds only while
    // both lists share one order. The name has to be in the catalogue: indexOf gives -1 otherwise.
    const auto schemaOf = [&](const char16_t* name) {
        return jsonText(
            tool_args::field(tools[names.indexOf(QString::fromUtf16(name))], u"inputSchema"));
    };
    EXPECT_EQ(schemaOf(u"quorl_list_files"), u"{\"type\":\"object\",\"properties\":{}}");
    EXPECT_EQ(schemaOf(u"quorl_inspect_state"),
              u"{\"type\":\"object\",\"properties\":{},\"required\":[]}");
    EXPECT_EQ(schemaOf(u"quorl_browser_resize"),
              u"{\"type\":\"object\",\"properties\":{\"width\":{\"type\":\"integer\"},\"height\":"
              u"{\"type\":\"integer\"}},\"required\":[\"width\",\"height\"]}");
    EXPECT_TRUE(
        schemaOf(u"quorl_cutout").contains(u"\"subject\":{\"type\":[\"object\",\"string\"]"));
    EXPECT_TRUE(schemaOf(u"quorl_records").endsWith(u"\"required\":[]}"));
    EXPECT_TRUE(schemaOf(u"quorl_generate_image").endsWith(u"\"required\":[]}"));
    for (const Value& tool : tools) {
        EXPECT_FALSE(tool_args::field(tool, u"description").toString().isEmpty())
            << nameOf(tool).toStdString();
    }

    const ValueList browser = browserToolDefinitions();
    ASSERT_EQ(browser.size(), 8u);
    EXPECT_EQ(nameOf(browser.front()), u"quorl_browser_open");
    EXPECT_EQ(nameOf(browser.back()), u"quorl_browser_close");
}

TEST_F(ToolRegistryTest, EveryAdvertisedNameIsDispatched)
{
    ToolRegistry registry(u"/p"_qs);
    for (const QString& name : toolCatalogueNames()) {
        // One argument map serves every tool. An error result is as good as any other here, since
        // it still shows that the name was recognised.
        auto calling =
            registry.call(name, json("{\"questions\":[{\"question\":\"q\"}],\"line\":1}"));
        std::optional<Value> result;
        try {
            result = awaitTask(std::move(calling));
        } catch (const ToolError&) {
            // A ToolError also proves the dispatch: a name nobody knows gives an empty optional,
            // not a throw.
            continue;
        }
        EXPECT_TRUE(result.has_value()) << name.toStdString();
    }
}

TEST_F(ToolRegistryTest, UnknownAndBrandKitNamesAnswerNothing)
{
    ToolRegistry registry(u"/p"_qs);
    for (const char16_t* name : {u"quorl_apply_brand_kit", u"quorl_list_brand_kits", u"nope"}) {
        auto calling = registry.call(QString::fromUtf16(name), Value::map());
        EXPECT_FALSE(awaitTask(std::move(calling)).has_value());
    }
    auto rendering = registry.call(u"quorl_render"_qs, Value::map());
    const std::optional<Value> rendered = awaitTask(std::move(rendering));
    ASSERT_TRUE(rendered.has_value());
    EXPECT_FALSE(resultIsError(*rendered));
}

TEST_F(ToolRegistryTest, WorkspaceIgnoresEmptyAndSamePaths)
{
    ToolRegistry registry(u"/p"_qs);
    registry.setWorkspace(QString());
    EXPECT_EQ(registry.workspace(), u"/p");
    registry.setWorkspace(u"/q"_qs);
    EXPECT_EQ(registry.workspace(), u"/q");
}

TEST_F(ToolRegistryTest, CompositeAnnouncesEveryCallAndPassesAThrowOn)
{
    auto registry = std::make_shared<ToolRegistry>(u"/p"_qs);
    // Synchronous delivery puts the events into seen while the call runs, so they can be counted
    // as soon as awaitTask returns.
    auto events = std::make_shared<StreamController<ToolCallEvent>>(Delivery::Sync);
    CompositeToolSet composite({registry, std::make_shared<ThrowingSet>()}, events);
    std::vector<ToolCallEvent> seen;
    const Subscription listening = composite.toolCallStream().listen(
        [&](const ToolCallEvent& event) { seen.push_back(event); });

    EXPECT_EQ(composite.definitions().size(), 86u);

    auto unknown = composite.call(u"quorl_apply_brand_kit"_qs, Value::map());
    EXPECT_FALSE(awaitTask(std::move(unknown)).has_value());
    // Even a name that no set knows brings a pair of events: one that opens the call and one that
    // closes it as unknown.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].isCompleted());
    EXPECT_TRUE(seen[1].isUnknownTool());

    seen.clear();
    auto known = composite.call(u"quorl_git_status"_qs, Value::map());
    const std::optional<Value> answer = awaitTask(std::move(known));
    ASSERT_TRUE(answer.has_value());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[1].isUnknownTool());
    EXPECT_EQ(seen[1].startedAt, seen[0].startedAt);

    seen.clear();
    auto throwing = composite.call(u"boom"_qs, Value::map());
    // The throw reaches the caller and is reported as well: the closing event carries an error
    // result made from the exception's message.
    EXPECT_THROW((void)awaitTask(std::move(throwing)), ToolError);
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_TRUE(seen[1].result.has_value());
    EXPECT_EQ(resultText(*seen[1].result), u"The tool threw: it broke");
    EXPECT_TRUE(resultIsError(*seen[1].result));
}

} // namespace
} // namespace quorl
