/*
 * Checks the small services behind an editor window: title and size texts, save state, notices,
 * preferences and the polled list of resident engines. The text functions run over tables of
 * cases. The notifying services each get a listener that raises a counter, so a missing or surplus
 * notification shows up as a wrong count.
 */
#include "editor/editor_window_services.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "render/host_interfaces.h"

#include <QHash>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(EditorWindowTitle, NamesTheProjectWithTheHomeFolderAbbreviated)
{
    struct Case {
        std::optional<QString> project;
        std::optional<QString> home;
        const char16_t* title;
    };
    // The home folder matches only at a folder boundary and by exact case, so /home/anna and
    // /home/Ann stay in full. A slash at its end makes no difference, and an empty project reads
    // like an absent one.
    const Case cases[] = {
        {u"/home/ann/Projects/shop"_qs, u"/home/ann"_qs, u"QUORL: ~/Projects/shop"},
        {u"/home/ann/Projects/shop"_qs, u"/home/ann/"_qs, u"QUORL: ~/Projects/shop"},
        {u"/home/ann"_qs, u"/home/ann"_qs, u"QUORL: ~"},
        {u"/home/anna/shop"_qs, u"/home/ann"_qs, u"QUORL: /home/anna/shop"},
        {u"/home/Ann/shop"_qs, u"/home/ann"_qs, u"QUORL: /home/Ann/shop"},
        {u"/srv/shop"_qs, std::nullopt, u"QUORL: /srv/shop"},
        {u""_qs, u"/home/ann"_qs, u"QUORL"},
        {std::nullopt, u"/home/ann"_qs, u"QUORL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editorWindowTitleText(c.project, c.home), QString::fromUtf16(c.title))
            << c.project.value_or(u"(none)"_qs).toStdString();
}

TEST(ResidentSizes, GigabytesWithOneDecimalFromOneBillionBytesElseWholeMegabytes)
{
    struct Case {
        std::optional<qint64> bytes;
        const char16_t* english;
        const char16_t* russian;
    };
    for (const Case& c : {
             // One byte below the switch still rounds to 1000 MB, not 1.0 GB. Units are decimal:
             // 1'536'000'000 / 10^9 is 1.536, shown as 1.5. An unknown size gives an empty label.
             Case{999'999'999, u"1000 MB", u"1000 МБ"},
             Case{1'000'000'000, u"1.0 GB", u"1.0 ГБ"},
             Case{1'536'000'000, u"1.5 GB", u"1.5 ГБ"},
             Case{std::nullopt, u"", u""},
         }) {
        EXPECT_EQ(residentSizeLabel(c.bytes, false), QString::fromUtf16(c.english));
        EXPECT_EQ(residentSizeLabel(c.bytes, true), QString::fromUtf16(c.russian));
    }
}

TEST(EditorSaveStatus, ChangesOnlyWhenTheStateDoes)
{
    EditorSaveStatus status;
    int told = 0;
    Subscription listening = status.addListener([&] { ++told; });
    status.report(false, true, true);
    status.report(false, true, true);
    EXPECT_EQ(status.value(), EditorSaveState::dirty);
    EXPECT_EQ(told, 1);
    status.report(true, false, true);
    EXPECT_EQ(status.value(), EditorSaveState::idle) << "no file open is idle, whatever else";
    status.report(true, true, false);
    EXPECT_EQ(status.value(), EditorSaveState::error);
    status.report(false, true, false);
    EXPECT_EQ(status.value(), EditorSaveState::saved);
    // Four changes: dirty, idle, error, saved. The repeated first report added none.
    EXPECT_EQ(told, 4);
}

TEST(StoreNotice, TellsItsListenersOnEverySetting)
{
    StoreNotice notice;
    int told = 0;
    Subscription listening = notice.addListener([&] { ++told; });
    notice.setText(u"downloading"_qs);
    notice.setText(u"downloading"_qs);
    // The same text set twice counts twice; unlike the save status, nothing is compared.
    EXPECT_EQ(told, 2);
}

class MemoryStorage final : public QuorlStorageInterface {
public:
    Value getValue(const QString& key) override { return values.value(key); }
    void setValue(const QString& key, const Value& value) override { values.insert(key, value); }
    // Public, so that a test can look up raw keys and plant a value of the wrong type.
    QHash<QString, Value> values;
};

TEST(EditorAppPrefs, ReadsTextsAndRefusesAnyOtherType)
{
    auto storage = std::make_shared<MemoryStorage>();
    EditorAppPrefs prefs(storage);
    // A key never written reads as an empty text, not as an error; the "?" would appear only for
    // an error.
    EXPECT_EQ(prefs.gitAuthorName().value_or(u"?"_qs), u"");
    prefs.setGitAuthorEmail(u"ann@example.org"_qs);
    prefs.setLastProjectRoot(u"/home/ann/shop"_qs);
    EXPECT_EQ(prefs.gitAuthorEmail().value_or(u"?"_qs), u"ann@example.org");
    EXPECT_EQ(storage->values.value(u"lastDir"_qs).toString(), u"/home/ann/shop");
    // Written past the setters, which take texts only. Reading the number back must fail instead
    // of turning it into "7".
    storage->values.insert(u"projectsBaseDir"_qs, Value(std::int64_t(7)));
    ASSERT_FALSE(prefs.projectsBaseDir());
    EXPECT_EQ(prefs.projectsBaseDir().error().kind, u"prefs.type");
}

TEST(ResidentWatch, TellsItsListenersOnlyWhenAComparedFieldChanges)
{
    // Time moves only through advanceMillis, so polls happen when the test says so.
    auto clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope(engine);
    std::vector<ResidentEngine> engines = {
        {u"chat"_qs, u"e1"_qs, 2'000'000'000, false, u"cpu"_qs, 3.7}};
    ResidentWatch watch(
        [&engines]() -> Task<Result<std::vector<ResidentEngine>>> {
            // Reads the vector by reference at each poll, so later edits to engines are what the
            // next poll returns.
            co_return std::vector<ResidentEngine>(engines);
        },
        false);
    int told = 0;
    Subscription listening = watch.addListener([&] { ++told; });
    watch.start();
    clock->flush();
    ASSERT_EQ(watch.rows().size(), 1u);
    EXPECT_EQ(watch.rows()[0].toMap()->value(u"sizeLabel"_qs).toString(), u"2.0 GB");
    // The fraction is cut, not rounded: 3.7 gives 3.
    EXPECT_EQ(watch.rows()[0].toMap()->value(u"idleSeconds"_qs).toInt(), 3);
    EXPECT_EQ(told, 1);
    engines[0].idleSeconds = 9;
    engines[0].engine = u"e2"_qs;
    clock->advanceMillis(3000);
    EXPECT_EQ(told, 1) << "the id and the idle time are not compared";
    engines[0].busy = true;
    clock->advanceMillis(3000);
    EXPECT_EQ(told, 2);
    watch.dispose();
    engines[0].busy = false;
    // Twice the time that was enough for a poll above, yet the changed busy flag goes unreported
    // after dispose.
    clock->advanceMillis(6000);
    EXPECT_EQ(told, 2);
}

} // namespace
} // namespace quorl
