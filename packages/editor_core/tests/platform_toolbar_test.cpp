// The top bar's choices: the build button or the film export by the selected configuration, and
// the sync status text by the sync state, in English and Russian.

#include "editor_core/platform_toolbar.h"

#include "project/build_configuration.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The three functions have to agree for every kind: a motion configuration exports from the header
// and hides the build button, and the others do the reverse.
TEST(PlatformToolbarTest, AMotionConfigurationExportsAndEveryOtherBuilds)
{
    const auto ofKind = [](const QString& kind) {
        BuildConfiguration configuration;
        configuration.name = u"c"_qs;
        configuration.kind = kind;
        return configuration;
    };
    // The functions take a pointer, where null means that no configuration is selected, so each
    // configuration needs a named local whose address can be passed.
    const BuildConfiguration motion = ofKind(u"motion"_qs);
    EXPECT_EQ(hammerActionFor(&motion), HammerAction::exportFilm);
    EXPECT_FALSE(showsHammer(&motion)) << "the header island shows no build button";
    EXPECT_TRUE(offersHeaderExport(&motion));
    // The empty kind is a configuration without a kind, and it builds like the named ones.
    for (const QString& kind : {u"app"_qs, u"website"_qs, u"brandkit"_qs, QString()}) {
        const BuildConfiguration other = ofKind(kind);
        EXPECT_EQ(hammerActionFor(&other), HammerAction::build) << kind.toStdString();
        EXPECT_TRUE(showsHammer(&other));
        EXPECT_FALSE(offersHeaderExport(&other));
    }
    EXPECT_TRUE(showsHammer(nullptr)) << "no selected configuration builds";
    EXPECT_FALSE(offersHeaderExport(nullptr));
}

TEST(PlatformToolbarTest, TheSyncStatusTextByPhaseAndFailure)
{
    // The label and the file count are optional independently of each other, which lets the table
    // leave out either part of the text.
    const auto done = [](std::optional<QString> label, std::optional<int> files) {
        PlatformSyncState state;
        state.phase = PlatformOpPhase::done;
        state.revisionLabel = std::move(label);
        state.fileCount = files;
        return state;
    };
    const auto failed = [](std::optional<PlatformSyncErrorKind> kind, std::optional<QString> text) {
        PlatformSyncState state;
        state.phase = PlatformOpPhase::error;
        state.errorKind = kind;
        state.message = std::move(text);
        return state;
    };
    PlatformSyncState running;
    running.phase = PlatformOpPhase::running;
    // A count of 1 gives "1 file" and 3 gives "3 files" in English; without a count the part after
    // the dot is dropped. A manifest error puts "project.json: " before the platform's message,
    // and a server error shows the message alone. The general "Server error" comes when there is
    // no message, also when the kind is unknown. The warning flag is set for the error states and
    // not for running or done.
    const struct {
        PlatformSyncState state;
        const char16_t* english;
        const char16_t* russian;
        bool warning;
    } cases[] = {
        {running, u"Syncing…", u"Синхронизация…", false},
        {done(u"12"_qs, 3), u"Revision 12 · 3 files", u"Ревизия 12 · 3 файлов", false},
        {done(u"12"_qs, 1), u"Revision 12 · 1 file", u"Ревизия 12 · 1 файлов", false},
        {done(u"12"_qs, std::nullopt), u"Revision 12", u"Ревизия 12", false},
        {done(std::nullopt, std::nullopt), u"Revision ", u"Ревизия ", false},
        {failed(PlatformSyncErrorKind::notLinked, {}), u"Project not linked", u"Проект не привязан",
         true},
        {failed(PlatformSyncErrorKind::noRevision, {}), u"No revisions yet", u"Ещё нет ревизий",
         true},
        {failed(PlatformSyncErrorKind::rateLimited, {}), u"Too many requests — try later",
         u"Слишком много запросов, попробуйте позже", true},
        {failed(PlatformSyncErrorKind::manifestInvalid, u"bad slug"_qs), u"project.json: bad slug",
         u"project.json: bad slug", true},
        {failed(PlatformSyncErrorKind::server, u"502"_qs), u"502", u"502", true},
        {failed(PlatformSyncErrorKind::server, {}), u"Server error", u"Ошибка сервера", true},
        {failed(std::nullopt, {}), u"Server error", u"Ошибка сервера", true},
    };
    // The second argument picks the language: false for English, true for Russian.
    for (const auto& c : cases) {
        const std::optional<SyncStatusText> english = syncStatusText(c.state, false);
        const std::optional<SyncStatusText> russian = syncStatusText(c.state, true);
        // The text is optional, so both results are asserted before they are dereferenced.
        ASSERT_TRUE(english && russian) << QString::fromUtf16(c.english).toStdString();
        EXPECT_EQ(english->text, QString::fromUtf16(c.english));
        EXPECT_EQ(russian->text, QString::fromUtf16(c.russian));
        EXPECT_EQ(english->warning, c.warning) << QString::fromUtf16(c.english).toStdString();
    }
    // A default state is idle and gives no text object at all, not an empty text.
    EXPECT_FALSE(syncStatusText(PlatformSyncState{}, false)) << "nothing while idle";
}

} // namespace
} // namespace quorl
