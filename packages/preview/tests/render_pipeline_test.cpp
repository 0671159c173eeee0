/*
 * Checks the decisions around a preview render: which buffer texts are sent as overrides, whether
 * a new set differs from the last one, whether a file was written since, and how two requests
 * share one outcome. The fixture builds its engine on a fake clock and serves file text from
 * memory, and `finishNow` runs the asynchronous answers to their end on that clock.
 * `DiskNewerBuffers` keeps state from one call to the next, so the order of the steps in its test
 * matters.
 */
#include "guest_view_test_support.h"

#include "preview/pending_render.h"
#include "preview/preview_overrides.h"

#include "editor_core/in_memory_editor_file_system.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::finishNow;

class RenderPipelineTest : public ::testing::Test {
protected:
    // Captures `this`, so the returned reader must not outlive the fixture.
    FileReader reader()
    {
        return [this](QString path) { return files.readFile(std::move(path)); };
    }
    bool equal(PreviewOverrides next, std::optional<PreviewOverrides> previous)
    {
        return finishNow(*clock,
                         overridesEffectivelyEqual(std::move(next), std::move(previous), reader()));
    }

    // Declared before the engine, and the engine before its scope, because the later initialisers
    // use the earlier members.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    InMemoryEditorFileSystem files;
};

TEST_F(RenderPipelineTest, PendingRenderSharesOneOutcomeUntilSettled)
{
    PendingRender pending;
    EXPECT_FALSE(pending.isPending());
    SharedOutcome<bool> first = pending.scheduled();
    SharedOutcome<bool> second = pending.scheduled();
    EXPECT_TRUE(pending.isPending());
    pending.settled();
    EXPECT_TRUE(first.isSet());
    EXPECT_TRUE(second.isSet());
    EXPECT_FALSE(pending.isPending());
    EXPECT_FALSE(pending.scheduled().isSet()) << "the next render gets a fresh outcome";
}

TEST_F(RenderPipelineTest, ADiskNewerBufferIsOmittedUntilThePanelTextChanges)
{
    const QString path = u"/p/quorl/main.quorl"_qs;
    DiskNewerBuffers diskNewer;
    // Captures `diskNewer` by reference, so a mark dropped during one call stays dropped for the
    // calls that follow.
    const auto overrides = [&](const QString& panelText) {
        return previewOverrides(path, panelText, {}, diskNewer, {}, std::nullopt);
    };
    EXPECT_EQ(overrides(u"old"_qs).at(path), u"old"_qs);
    diskNewer.diskChanged(path, u"old"_qs, false);
    EXPECT_FALSE(overrides(u"old"_qs).contains(path)) << "the guest reads the newer disk copy";
    EXPECT_FALSE(overrides(u"old"_qs).contains(path));
    // This call is what clears the mark: a text other than the marked "old" is sent and the mark
    // forgotten. Without it the next line would still find "old" left out.
    EXPECT_EQ(overrides(u"typed"_qs).at(path), u"typed"_qs);
    EXPECT_EQ(overrides(u"old"_qs).at(path), u"old"_qs) << "forgotten once the text changed";

    diskNewer.diskChanged(path, u"old"_qs, true);
    EXPECT_TRUE(diskNewer.empty()) << "an editor tab holds the buffer";
}

TEST_F(RenderPipelineTest, OverridesCarryOpenBuffersAndTheTransientEditWins)
{
    DiskNewerBuffers diskNewer;
    const auto buffers = [](const QString& path) -> std::optional<QString> {
        if (path == u"/p/a.quorl")
            return u"A"_qs;
        return std::nullopt;
    };
    // `closed.quorl` is listed but has no buffer, so it gets no entry. `main.quorl` has two
    // candidate texts, and "transient" replaces "panel".
    const PreviewOverrides map = previewOverrides(
        u"/p/main.quorl"_qs, u"panel"_qs, buffers, diskNewer,
        {u"/p/a.quorl"_qs, u"/p/closed.quorl"_qs, u"/p/main.quorl"_qs}, u"transient"_qs);
    EXPECT_EQ(map, (PreviewOverrides{{u"/p/a.quorl"_qs, u"A"_qs},
                                     {u"/p/main.quorl"_qs, u"transient"_qs}}));
    // Without a panel path the panel text has no key to go under and is dropped.
    EXPECT_EQ(previewOverrides(std::nullopt, u"panel"_qs, buffers, diskNewer, {u"/p/a.quorl"_qs},
                               std::nullopt),
              (PreviewOverrides{{u"/p/a.quorl"_qs, u"A"_qs}}));
}

TEST_F(RenderPipelineTest, EffectiveEqualityCountsAMissingSideAsTheDiskText)
{
    files.putFile(u"/p/a.quorl"_qs, u"disk"_qs);
    struct Case {
        const char* name;
        PreviewOverrides next;
        // Empty optional and empty map differ: the first means nothing was rendered yet and is
        // unequal even to an empty `next`, the second is a render without overrides.
        std::optional<PreviewOverrides> previous;
        bool equal;
    };
    const QString a = u"/p/a.quorl"_qs;
    const QString gone = u"/p/gone.quorl"_qs;
    // The file on disk holds "disk". Opening a tab with "disk" compares it with that same text and
    // is equal; closing a tab that held "edited" compares "edited" with "disk" and is not.
    const Case cases[] = {
        {"no previous render", {}, std::nullopt, false},
        {"same texts", {{a, u"x"_qs}}, PreviewOverrides{{a, u"x"_qs}}, true},
        {"a tab opened unchanged", {{a, u"disk"_qs}}, PreviewOverrides{}, true},
        {"an unchanged tab closed", {}, PreviewOverrides{{a, u"disk"_qs}}, true},
        {"a tab opened with edits", {{a, u"edited"_qs}}, PreviewOverrides{}, false},
        {"an edited tab closed", {}, PreviewOverrides{{a, u"edited"_qs}}, false},
        {"an unreadable file counts as changed", {{gone, u"x"_qs}}, PreviewOverrides{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(equal(c.next, c.previous), c.equal) << c.name;
}

TEST_F(RenderPipelineTest, WrittenAfterFindsAFileModifiedAfterTheLastRender)
{
    const QDateTime render = QDateTime::fromSecsSinceEpoch(1000);
    // "a" carries exactly the render time and "b" one second more, which shows that the comparison
    // is strict.
    std::map<QString, QDateTime> times{{u"a"_qs, render}, {u"b"_qs, render.addSecs(1)}};
    const auto modifiedAt = [&times](QString path) -> Task<std::optional<QDateTime>> {
        auto found = times.find(path);
        co_return found == times.end() ? std::nullopt : std::optional<QDateTime>(found->second);
    };
    // With no earlier render there is nothing to be newer than, so even "b" does not count. A file
    // without a modification time, as "missing" below, does not count either.
    EXPECT_FALSE(finishNow(*clock, writtenAfter({u"a"_qs, u"b"_qs}, std::nullopt, modifiedAt)));
    EXPECT_FALSE(finishNow(*clock, writtenAfter({u"a"_qs, u"missing"_qs}, render, modifiedAt)));
    EXPECT_TRUE(finishNow(*clock, writtenAfter({u"a"_qs, u"b"_qs}, render, modifiedAt)));
}

} // namespace
} // namespace quorl
