// The project's element vocabulary: the built-in one, with the project's own descriptors merged
// over it, replaced whole at every load; an overtaken load publishes nothing.

#include "workspace_test_support.h"

#include "workspace/project_builder_registry.h"

#include "vocabulary/builder_registry.h"
#include "vocabulary/builder_registry_loader.h"

#include <QDir>
#include <QFile>

namespace quorl::workspace_test {
namespace {

// Loads a small built-in vocabulary from a folder of its own and hands it to the registry under
// test through a callback.
class ProjectBuilderRegistryTest : public EngineTest {
protected:
    ProjectBuilderRegistryTest()
    {
        // "Card" starts at since 1 so that a project descriptor with another number shows which
        // side won a merge.
        builtinFolder.write(u"text.quorl"_qs,
                            u"Builder \"Text\" since:1\nBuilder \"Card\" since:1\n"_qs);
        // A failed load leaves `builtin` null, and the first test asserts that this did not
        // happen.
        builtin = finish(*clock, BuilderRegistryLoader::loadFromDirectory(builtinFolder.root()))
                      .value_or(nullptr);
    }

    ProjectFolder builtinFolder;
    std::shared_ptr<const BuilderRegistry> builtin;
    // The callback reads `builtin` at each load and not when the registry is made, so it does not
    // matter that the constructor body fills the field later.
    ProjectBuilderRegistry registry{[this] { return builtin; }};
};

// Covers both ways to have no project descriptors: no path at all, and a project without the
// "analyzer" folder.
TEST_F(ProjectBuilderRegistryTest, WithoutAProjectFolderTheBuiltInRegistryIsPublished)
{
    ASSERT_TRUE(builtin);
    ProjectFolder project;
    int notified = 0;
    Subscription listening = registry.registry().addListener([&] { ++notified; });

    finish(*clock, registry.load(std::nullopt));
    EXPECT_EQ(registry.current(), builtin);
    finish(*clock, registry.load(project.root()));
    EXPECT_EQ(registry.current(), builtin) << "no analyzer folder";
    // The first load goes from null to the built-in registry and notifies. The second sets the
    // same pointer, so the count stays at 1.
    EXPECT_EQ(notified, 1) << "the same registry again does not notify";
    // The fallback passed in is null, so the answer must come from the project registry.
    EXPECT_EQ(effectiveRegistry(&registry, nullptr), builtin);
}

TEST_F(ProjectBuilderRegistryTest, TheProjectsDescriptorsWinAndEachLoadReplacesTheRegistryWhole)
{
    ProjectFolder project;
    // "Card" clashes with a built-in element and "BrandBadge" is new, so one file tests both
    // overriding and adding.
    project.write(u"analyzer/own.quorl"_qs,
                  u"Builder \"Card\" since:7\nBuilder \"BrandBadge\"\n"_qs);

    finish(*clock, registry.load(project.root()));
    // Holding this pointer keeps the first registry alive. Without it the next one could be
    // allocated at the same address, and the comparison after the second load would prove nothing.
    const auto first = registry.current();
    ASSERT_TRUE(first);
    EXPECT_NE(first, builtin);
    EXPECT_NE(first->getBuilder(u"Text"_qs), nullptr) << "the built-in elements stay";
    ASSERT_NE(first->getBuilder(u"BrandBadge"_qs), nullptr);
    EXPECT_EQ(first->getBuilder(u"Card"_qs)->since, 7) << "the project's descriptor wins";

    finish(*clock, registry.load(project.root()));
    EXPECT_NE(registry.current(), first) << "a new registry object, not an edited one";
    // The merge must build a new registry: if it changed its input, "Card" would read 7 here, and
    // that change would follow the user into the next project.
    EXPECT_EQ(builtin->getBuilder(u"Card"_qs)->since, 1) << "the built-in one is left as it was";
}

// The fallback covers the folder as a whole: the result is the built-in registry itself, not a
// merge with whatever could be read.
TEST_F(ProjectBuilderRegistryTest, ABrokenDescriptorFolderFallsBackToTheBuiltInRegistry)
{
    ProjectFolder project;
    // QFile::open creates no folders, so the directory has to exist first.
    QDir().mkpath(project.path(u"analyzer"_qs));
    QFile bad(project.path(u"analyzer/bad.quorl"_qs));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The bytes 0xFF and 0xFE never occur in valid UTF-8. They are written raw because a QString
    // holds UTF-16 text and could not carry them to the file unchanged.
    bad.write("Builder \"\xff\xfe\"\n");
    bad.close();
    project.write(u"analyzer/syntax.quorl"_qs, u"Builder \"Good\"\n  ((( not markup\n"_qs);

    finish(*clock, registry.load(project.root()));
    EXPECT_EQ(registry.current(), builtin);
}

TEST_F(ProjectBuilderRegistryTest, WithoutTheBuiltInVocabularyTheProjectsDescriptorsAloneAreNotUsed)
{
    ProjectFolder project;
    project.write(u"analyzer/own.quorl"_qs, u"Builder \"BrandBadge\"\n"_qs);
    // This callback answers null each time, so asking again after the folder has been read does
    // not help either, and the load publishes null.
    ProjectBuilderRegistry unloaded([] { return std::shared_ptr<const BuilderRegistry>(); });
    finish(*clock, unloaded.load(project.root()));
    EXPECT_EQ(unloaded.current(), nullptr) << "every standard element would be unknown";
}

// Forces the order first starts, second finishes, first finishes, which is the case the generation
// number exists for.
TEST_F(ProjectBuilderRegistryTest, ALoadOvertakenByALaterOnePublishesNothing)
{
    ProjectFolder first;
    ProjectFolder second;
    first.write(u"analyzer/a.quorl"_qs, u"Builder \"FromA\"\n"_qs);
    second.write(u"analyzer/b.quorl"_qs, u"Builder \"FromB\"\n"_qs);
    // The first project's folder is read slowly: it finishes after the second load.
    std::vector<std::function<void()>> pending;
    // Reads the folders with the real loader, but holds back the one under the first project until
    // the test releases it.
    ProjectBuilderRegistry slow(
        [this] { return builtin; },
        [&](QString folder) -> Task<Result<std::shared_ptr<const BuilderRegistry>>> {
            if (folder.startsWith(first.root())) {
                // The flag is shared between the waiting coroutine and the release function in
                // `pending`, so it lives as long as either needs it.
                auto released = std::make_shared<bool>(false);
                pending.push_back([released] { *released = true; });
                while (!*released) {
                    // Polls every 10 ms of the test clock, so the wait ends only when the test
                    // both sets the flag and advances the time.
                    auto waiting = delay(Duration::fromMilliseconds(10));
                    co_await std::move(waiting);
                }
            }
            auto loading = BuilderRegistryLoader::loadFromDirectory(folder);
            co_return co_await std::move(loading);
        });

    auto loadingFirst = slow.load(first.root());
    finish(*clock, slow.load(second.root()));
    ASSERT_TRUE(slow.current());
    EXPECT_NE(slow.current()->getBuilder(u"FromB"_qs), nullptr);
    // Proves that the first load really is waiting in the loader; otherwise the checks below would
    // pass without any overtaking.
    ASSERT_EQ(pending.size(), 1u);
    pending.front()();
    // 20 ms is more than one 10 ms poll, so the waiting loader wakes and sees its flag set.
    clock->advance(Duration::fromMilliseconds(20));
    finish(*clock, std::move(loadingFirst));
    // The first load resumes with generation 1 while the registry is at 2, so it returns before it
    // publishes.
    EXPECT_NE(slow.current()->getBuilder(u"FromB"_qs), nullptr) << "the later project stays";
    EXPECT_EQ(slow.current()->getBuilder(u"FromA"_qs), nullptr);
}

} // namespace
} // namespace quorl::workspace_test
