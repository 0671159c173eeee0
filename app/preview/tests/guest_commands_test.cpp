// The guest as its host drives it: commands on its channel, the events it answers with, and what
// it shows, on the fake clock.

#include "preview/testing/guest_driver.h"

#include "preview/tests/guest_project.h"

#include "preview/preview_app.h"
#include "preview/preview_guest.h"
#include "preview/preview_http.h"

#include "shell/http_cache_box.h"
#include "shell/record_store.h"

#include "editor_ui/l10n/editor_localizations.h"
#include "element_parser/expressions/expression_context.h"
#include "fs/files.h"
#include "plugin_manager/preview_guest.h"
#include "render/data/strings_controller.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/theme_controller.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Drives a guest inside the test process: each guest test builds a GuestDriver, sends named
// commands with a map of arguments, lets the guest settle, and then checks the events it sent and
// the texts on its screen. GuestProject supplies the files and paths the documents live at, while
// the map built here, from path to text, stands in for files that are not saved. Building the
// driver already produces events, the ready event among them, so tests that count events call
// clearEvents first. The renderer's hooks and controllers are reached through static accessors,
// not through the driver, so those tests look at whatever the current guest installed there.
Value overridesOf(std::initializer_list<std::pair<QString, Value>> entries)
{
    return guestArguments(entries);
}

// Pins how the command line is read: arguments that begin with two dashes are passed over wherever
// they stand, and of the remaining ones the last wins. With /p/a.quorl, --preview, /p/b.quorl the
// result is /p/b.quorl; with switches alone it is nullopt, not an empty string.
TEST(GuestStartUp, TheStartDocumentIsTheLastPlainArgument)
{
    struct Case {
        const char* name;
        QStringList arguments;
        std::optional<QString> document;
    };
    const Case cases[] = {
        {"only switches",
         {u"--preview"_qs, u"--bridge-port=4000"_qs, u"--host-window=12"_qs},
         std::nullopt},
        {"a path after the flag", {u"--preview"_qs, u"/p/main.quorl"_qs}, u"/p/main.quorl"_qs},
        {"a switch after the path",
         {u"--preview"_qs, u"/p/main.quorl"_qs, u"--bridge-fd=3"_qs},
         u"/p/main.quorl"_qs},
        {"two paths", {u"/p/a.quorl"_qs, u"--preview"_qs, u"/p/b.quorl"_qs}, u"/p/b.quorl"_qs},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure message, since the rows share one EXPECT line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(previewStartDocument(c.arguments), c.document);
    }
}

// Checks the concrete type behind each service pointer, not just that it is set: a cast to another
// type yields null, so a hook filled with a different implementation fails here too.
TEST(GuestStartUp, FillsEveryServiceAndReportHookOfTheRenderer)
{
    // Kept alive for the whole test, because the hooks read below are the ones that starting a
    // guest fills in.
    GuestDriver guest({});
    const QuorlHostHooks& hooks = QuorlRegister::hooks();
    EXPECT_TRUE(std::dynamic_pointer_cast<ProjectFileStorage>(hooks.storage));
    EXPECT_TRUE(std::dynamic_pointer_cast<GuestRecordingHttpClient>(hooks.httpClient));
    EXPECT_TRUE(std::dynamic_pointer_cast<StubHttpHeaders>(hooks.httpHeaders));
    EXPECT_TRUE(std::dynamic_pointer_cast<FileViewFactory>(hooks.viewFactory));
    EXPECT_TRUE(std::dynamic_pointer_cast<FileDataLoader>(hooks.dataLoader));
    EXPECT_TRUE(std::dynamic_pointer_cast<HttpCacheBox>(hooks.httpCache));
    EXPECT_TRUE(std::dynamic_pointer_cast<RecordStore>(hooks.recordStore));
    EXPECT_TRUE(hooks.errorViewBuilder && hooks.onRenderError && hooks.onRenderErrorCleared &&
                hooks.onAssetMissing && hooks.onParamCoerced && hooks.onStringsKeyMissing);
    EXPECT_TRUE(QuorlExpressionContext::onEvalError() && QuorlExpressionContext::onDegrade());
    EXPECT_TRUE(isPreviewGuest());
    // Fatal on purpose, as the highlighter is called on the next statement and its result is
    // dereferenced after that.
    ASSERT_TRUE(hooks.codeHighlighter);
    const std::optional<QuorlHighlightedCode> code =
        hooks.codeHighlighter(u"quorl"_qs, u"Text 'a'"_qs, true);
    ASSERT_TRUE(code);
    // More than one run means the text was split into differently styled pieces; a single run
    // would be the plain text handed back whole.
    EXPECT_GT(code->runs.size(), 1u) << "markup code blocks are coloured";
    // A language the guest does not colour gives an empty optional, which leaves the caller to
    // tell "not handled" from "handled with no runs".
    EXPECT_FALSE(hooks.codeHighlighter(u"js"_qs, u"1"_qs, true));
}

TEST(GuestStartUp, SendsReadyFirstAndWaitsForADocument)
{
    GuestDriver guest({});
    // Guards the front() call after it, which is undefined on an empty list.
    ASSERT_FALSE(guest.events().empty());
    EXPECT_EQ(guest.events().front().name, u"ready"_qs);
    EXPECT_TRUE(guest.shows(kWaitingForDocument.toString()));
}

// Runs the same three situations, with no document, a document without content and an unreadable
// document, once per language, and compares with the constants of that language. A text added to
// the guest in one language only would show up as a mismatch in the other row.
TEST(GuestStartUp, TheGuestsOwnTextsAreInItsLanguage)
{
    struct Case {
        const EditorLocalizations* texts;
        QStringView waiting;
        QStringView nothing;
        QStringView loadFailed;
    };
    for (const Case& c : {
             Case{&EditorLocalizations::english(), kWaitingForDocument, kNothingToRender,
                  kLoadFailedPrefix},
             Case{&EditorLocalizations::russian(), kWaitingForDocumentRu, kNothingToRenderRu,
                  kLoadFailedPrefixRu},
         }) {
        SCOPED_TRACE(c.texts->localeName().toStdString());
        GuestProject project;
        {
            // Only the path is taken; nothing is written there. The text comes from the overrides
            // sent below.
            const QString entry = project.path(u"quorl/macros.quorl"_qs);
            GuestDriver guest({.texts = c.texts});
            EXPECT_TRUE(guest.shows(c.waiting.toString()));
            // The source defines @Card and has no root element outside it, so it parses well but
            // leaves nothing to draw, which is a different message from having no document at all.
            guest.send(u"renderPreview"_qs,
                       guestArguments(
                           {{u"entryPath"_qs, entry},
                            {u"overrides"_qs, overridesOf({{entry, u"@Card\n  Text 'c'\n"_qs}})},
                            {u"requestId"_qs, 1}}));
            guest.settle();
            EXPECT_TRUE(guest.shows(c.nothing.toString())) << "a document of macros only";
        }
        // The first guest's block has closed by now, so the two guests never exist together; they
        // would otherwise share the static hooks and controllers. The missing path is given as a
        // start document, which reaches the load error without any command.
        GuestDriver missing(
            {.arguments = {u"--preview"_qs, project.path(u"quorl/missing.quorl"_qs)},
             .texts = c.texts});
        EXPECT_TRUE(missing.showsTextContaining(c.loadFailed.toString())) << "a start document";
    }
}

// No command is sent and settle is not called: the document named on the command line must be on
// screen once the driver is built, and ready must still come before anything the render reports.
TEST(GuestStartUp, RendersTheStartDocumentOfTheCommandLine)
{
    GuestProject project;
    const QString main = project.write(u"quorl/main.quorl"_qs, u"Text 'Hello guest'\n"_qs);
    GuestDriver guest({.arguments = {u"--preview"_qs, main, u"--bridge-port=1"_qs}});
    EXPECT_EQ(guest.events().front().name, u"ready"_qs);
    EXPECT_TRUE(guest.shows(u"Hello guest"_qs));
}

// A render request with nothing to render still has to be answered, or a host waiting on requestId
// 7 would never hear back. The reply carries the same id so the host can pair it.
TEST(GuestRenderPreview, WithoutAnEntryAnswersRenderedOnlyAfterAFrame)
{
    GuestDriver guest({});
    guest.clearEvents();
    // Taken before the command, so the comparison below proves that a frame was drawn between the
    // request and the end of settling, even though the screen shows the same text as before.
    const int before = guest.framesDrawn();
    guest.send(u"renderPreview"_qs, guestArguments({{u"requestId"_qs, 7}}));
    guest.settle();
    ASSERT_EQ(guest.eventNames(), QStringList{u"rendered"_qs});
    EXPECT_EQ(guest.events().front().field(u"requestId"_qs), Value(7));
    EXPECT_GT(guest.framesDrawn(), before);
    EXPECT_TRUE(guest.shows(kWaitingForDocument.toString()));
}

// The entry path has no file behind it, so the text on screen can only come from the overrides.
// The second entry maps a path to the number 5, which shows that a value that is no text does not
// spoil the usable ones beside it.
TEST(GuestRenderPreview, AnOverriddenEntryIsRenderedWithoutReadingTheFile)
{
    GuestProject project;
    const QString entry = project.path(u"quorl/unsaved.quorl"_qs);
    GuestDriver guest({});
    guest.send(u"renderPreview"_qs,
               guestArguments(
                   {{u"entryPath"_qs, entry},
                    {u"overrides"_qs,
                     overridesOf({{entry, u"Text 'From the buffer'\n"_qs}, {u"/elsewhere"_qs, 5}})},
                    {u"requestId"_qs, 1}}));
    guest.settle();
    EXPECT_TRUE(guest.shows(u"From the buffer"_qs));
    EXPECT_TRUE(guest.eventsNamed(u"rendered"_qs).size() == 1);
    // Error events are allowed only as clearing notices, those with clear set to true; a failed
    // attempt to read the file would send one with a message instead.
    for (const GuestEvent& error : guest.eventsNamed(u"error"_qs))
        EXPECT_EQ(error.field(u"clear"_qs), Value(true)) << "no load error for a buffer";
}

// Both commands are sent before the guest gets to settle, so the second arrives while the first
// may still be pending. Replies may not be merged: ids 1 and 2 are each answered, in the order
// they were sent, while only the later source stays on screen.
TEST(GuestRenderPreview, TwoQuickRendersAreBothAnsweredAndTheLaterShown)
{
    GuestProject project;
    const QString entry = project.path(u"quorl/main.quorl"_qs);
    GuestDriver guest({});
    guest.clearEvents();
    guest.send(u"renderPreview"_qs,
               guestArguments({{u"entryPath"_qs, entry},
                               {u"overrides"_qs, overridesOf({{entry, u"Text 'First'\n"_qs}})},
                               {u"requestId"_qs, 1}}));
    guest.send(u"renderPreview"_qs,
               guestArguments({{u"entryPath"_qs, entry},
                               {u"overrides"_qs, overridesOf({{entry, u"Text 'Second'\n"_qs}})},
                               {u"requestId"_qs, 2}}));
    guest.settle();
    const std::vector<GuestEvent> rendered = guest.eventsNamed(u"rendered"_qs);
    ASSERT_EQ(rendered.size(), 2u);
    EXPECT_EQ(rendered[0].field(u"requestId"_qs), Value(1));
    EXPECT_EQ(rendered[1].field(u"requestId"_qs), Value(2));
    EXPECT_TRUE(guest.shows(u"Second"_qs));
    EXPECT_FALSE(guest.shows(u"First"_qs));
}

// Walks one guest through three renders of the same path: a good one with a warning, a failing
// one, and a good one again. Each step relies on what the step before left on screen, so their
// order matters.
TEST(GuestRenderPreview, AParseErrorReplacesTheContentUntilTheNextGoodRender)
{
    GuestProject project;
    const QString entry = project.path(u"quorl/main.quorl"_qs);
    GuestDriver guest({});
    // Settles inside the helper, so every render is finished before the next begins and the checks
    // after a call see its result alone.
    const auto render = [&](const QString& source, int id) {
        guest.send(u"renderPreview"_qs,
                   guestArguments({{u"entryPath"_qs, entry},
                                   {u"overrides"_qs, overridesOf({{entry, source}})},
                                   {u"requestId"_qs, id}}));
        guest.settle();
    };
    // An import that is not found does not fail the parse: the body is drawn and the banner
    // reports the import. That gives the failing render both content and a banner to remove.
    render(u"import missing_card\nText 'Good'\n"_qs, 1);
    ASSERT_TRUE(guest.shows(u"Good"_qs));
    EXPECT_TRUE(guest.showsTextContaining(u"Import '"_qs)) << "the banner names the import";

    // An import that exists but is no text fails the whole parse.
    ASSERT_TRUE(writeFileAtomically(project.path(u"quorl/binary.quorl"_qs),
                                    QByteArray::fromHex("fffe00626164"))
                    .has_value());
    // Drops the events of the first render, whose import warning would otherwise break the check
    // for no warnings and blur the count of errors.
    guest.clearEvents();
    render(u"import binary\nText 'Broken'\n"_qs, 2);
    EXPECT_TRUE(guest.showsTextContaining(kParseFailedPrefix.toString()));
    EXPECT_FALSE(guest.shows(u"Good"_qs));
    EXPECT_FALSE(guest.showsTextContaining(u"Import '"_qs)) << "the banner goes with the content";
    const std::vector<GuestEvent> errors = guest.eventsNamed(u"error"_qs);
    // Exactly one error event for the failed parse, so no clearing notice accompanies it; fatal
    // because the element is indexed next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].field(u"message"_qs).isString());
    EXPECT_TRUE(errors[0].field(u"stack"_qs).isString());
    EXPECT_TRUE(guest.eventsNamed(u"warning"_qs).empty());

    // The new source no longer imports the binary file, so the parse succeeds and replaces the
    // error view without restarting the guest.
    render(u"Text 'Recovered'\n"_qs, 3);
    EXPECT_TRUE(guest.shows(u"Recovered"_qs));
}

// Follows one warning to both places it appears: the event's messages list and the banner. The
// same line is taken from the event and then looked for on screen, so the two may not be worded
// differently.
TEST(GuestRenderPreview, AMissingImportIsAWarningLineOfTheBannerAndTheEvent)
{
    GuestProject project;
    const QString entry =
        project.write(u"quorl/main.quorl"_qs, u"import cards/missing\nText 'Body'\n"_qs);
    GuestDriver guest({});
    guest.clearEvents();
    // Sent without overrides, so the entry is read from disk, and without a requestId, so no
    // rendered event may follow.
    guest.send(u"renderPreview"_qs, guestArguments({{u"entryPath"_qs, entry}}));
    guest.settle();
    const std::vector<GuestEvent> warnings = guest.eventsNamed(u"warning"_qs);
    ASSERT_FALSE(warnings.empty());
    const Value messages = warnings.front().field(u"messages"_qs);
    ASSERT_TRUE(messages.isList());
    ASSERT_EQ(messages.toList()->size(), 1u);
    const QString line = messages.toList()->front().toString();
    EXPECT_TRUE(line.startsWith(u"Import '"_qs) && line.endsWith(u"' not found"_qs))
        << line.toStdString();
    EXPECT_EQ(warnings.front().field(u"file"_qs), Value(entry));
    EXPECT_TRUE(guest.shows(line));
    EXPECT_TRUE(guest.eventsNamed(u"rendered"_qs).empty()) << "no request id, no reply";
}

// Each row gets a guest of its own, so no row sees the effects of an earlier one. The rows
// separate three outcomes: an error plus a reply when the requestId can still be read, an error
// alone when the arguments are no map and hold no id, and silence for the rest.
TEST(GuestCommands, AnswersBadArgumentsAndIgnoresWhatIsNotACommand)
{
    struct Case {
        const char* name;
        QString command;
        Value arguments;
        QStringList events;
    };
    const Case cases[] = {
        {"a render request whose entry is no text still says rendered",
         u"renderPreview"_qs,
         guestArguments({{u"entryPath"_qs, 5}, {u"requestId"_qs, 3}}),
         {u"error"_qs, u"rendered"_qs}},
        {"a render request whose arguments are no map cannot be paired",
         u"renderPreview"_qs,
         Value::list({Value(1)}),
         {u"error"_qs}},
        {"a command without a reply only logs",
         u"openDocument"_qs,
         guestArguments({{u"path"_qs, 5}}),
         {}},
        {"a width that is no number",
         u"setEnvironment"_qs,
         guestArguments({{u"width"_qs, u"wide"_qs}}),
         {}},
        {"the transport's own names", u"__ping"_qs, guestArguments({}), {}},
        {"a name that is not a command", u"noSuchCommand"_qs, guestArguments({}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuestDriver guest({});
        guest.clearEvents();
        guest.send(c.command, c.arguments);
        guest.settle();
        // Compares the whole list, so order and absence count as well: the error must come before
        // rendered, and an empty list means that not a single event was sent.
        EXPECT_EQ(guest.eventNames(), c.events);
        EXPECT_TRUE(guest.shows(kWaitingForDocument.toString())) << "nothing else changed";
    }
}

// Three ways for a read to fail: no such file, a folder, and a file whose bytes are not text. All
// must end in the same load error, and in one error event, not several.
TEST(GuestCommands, DocumentsThatCannotBeReadShowTheLoadError)
{
    GuestProject project;
    // Writing a file below folder.quorl makes that name a directory, though it ends like a
    // document.
    project.write(u"quorl/folder.quorl/inner.quorl"_qs, u"Text 'x'\n"_qs);
    ASSERT_TRUE(writeFileAtomically(project.path(u"quorl/binary.quorl"_qs),
                                    QByteArray::fromHex("fffe00626164"))
                    .has_value());
    for (const QString& name :
         {u"quorl/missing.quorl"_qs, u"quorl/folder.quorl"_qs, u"quorl/binary.quorl"_qs}) {
        SCOPED_TRACE(name.toStdString());
        GuestDriver guest({});
        guest.clearEvents();
        guest.send(u"openDocument"_qs, guestArguments({{u"path"_qs, project.path(name)}}));
        guest.settle();
        // The project's ambient sources were read for the new folder: its warning list follows.
        ASSERT_EQ(guest.eventsNamed(u"error"_qs).size(), 1u);
        // The error has to lead, ahead of the warning list that follows it.
        EXPECT_EQ(guest.events().front().name, u"error"_qs);
        EXPECT_TRUE(guest.events().front().field(u"message"_qs).isString());
        EXPECT_TRUE(guest.showsTextContaining(kLoadFailedPrefix.toString()));
    }
}

// Opening fixes the path that the later commands work on: neither reloadDocument nor updateContent
// names one.
TEST(GuestCommands, ReloadAndUpdateRenderTheOpenDocumentAgain)
{
    GuestProject project;
    const QString main = project.write(u"quorl/main.quorl"_qs, u"Text 'On disk'\n"_qs);
    GuestDriver guest({});
    guest.send(u"openDocument"_qs, guestArguments({{u"path"_qs, main}}));
    guest.settle();
    ASSERT_TRUE(guest.shows(u"On disk"_qs));

    // Changes the file behind the guest's back; the new text can appear only if reloading reads
    // the disk again and does not reuse what was read on opening.
    project.write(u"quorl/main.quorl"_qs, u"Text 'Saved again'\n"_qs);
    guest.send(u"reloadDocument"_qs);
    guest.settle();
    EXPECT_TRUE(guest.shows(u"Saved again"_qs));

    // Replaces the shown text with the one in the command; the file still holds 'Saved again'.
    guest.send(u"updateContent"_qs, guestArguments({{u"quorl"_qs, u"Text 'Typed'\n"_qs}}));
    guest.settle();
    EXPECT_TRUE(guest.shows(u"Typed"_qs));
}

// A document with several root elements is shown as a list of examples, each titled by the
// comments before it. Here "First example" titles One, and the two comment lines between the
// roots, one indented and one not, are joined by a line break into "and more\nSecond" for Two.
TEST(GuestCommands, TwoRootsShowTheExamplesWithTheirCommentsAsTitles)
{
    GuestProject project;
    const QString main =
        project.write(u"quorl/main.quorl"_qs, u"// First example\nText 'One'\n  // and more\n"
                                              u"// Second\nText 'Two'\n"_qs);
    GuestDriver guest({});
    guest.send(u"openDocument"_qs, guestArguments({{u"path"_qs, main}}));
    guest.settle();
    EXPECT_TRUE(guest.shows(u"One"_qs));
    EXPECT_TRUE(guest.shows(u"Two"_qs));
    EXPECT_TRUE(guest.shows(u"First example"_qs));
    EXPECT_TRUE(guest.shows(u"and more\nSecond"_qs)) << "an indented comment joins the next title";
}

// These commands change services and not the document, so their effect is read from the theme and
// strings controllers and the account follower, and no event may be sent in answer.
TEST(GuestCommands, AppearanceAndAccountReachTheirServices)
{
    GuestDriver guest({});
    std::optional<QString> heard;
    // Needed beside heard, since an empty key is a valid value to be told and would look the same
    // as never being called.
    bool told = false;
    followPreviewGuestAccount([&](const std::optional<QString>& key) {
        heard = key;
        told = true;
    });
    guest.clearEvents();
    guest.send(u"setAccount"_qs, guestArguments({{u"key"_qs, u"k-1"_qs}}));
    guest.send(u"setAppearance"_qs,
               guestArguments({{u"brightness"_qs, u"light"_qs}, {u"locale"_qs, u"ru-RU"_qs}}));
    guest.send(u"refreshAmbient"_qs);
    // The list mixes a path with the number 3: an item that is no text must not cause an error
    // event.
    guest.send(u"refreshAssets"_qs,
               guestArguments({{u"paths"_qs, Value::list({Value(u"a.png"_qs), Value(3)})}}));
    guest.settle();
    EXPECT_TRUE(told);
    EXPECT_EQ(heard, u"k-1"_qs);
    // Fatal, as the pointer is dereferenced on the next line; the same holds for the strings
    // controller below.
    ASSERT_TRUE(QuorlThemeController::current());
    EXPECT_EQ(QuorlThemeController::current()->systemBrightness(), u"light"_qs);
    ASSERT_TRUE(QuorlStringsController::current());
    EXPECT_EQ(QuorlStringsController::current()->systemLocale(), u"ru-RU"_qs);
    EXPECT_TRUE(guest.eventNames().isEmpty());
}

} // namespace
} // namespace quorl
