// What the guest reports while it renders: queued warnings once per frame, errors with their
// locations, and the compacted error texts.

#include "preview/testing/guest_driver.h"

#include "preview/tests/guest_project.h"

#include "preview/preview_diagnostics.h"

#include "element_parser/expressions/expression_reports.h"
#include "render/element_register.h"
#include "render/host_hooks.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Feeds problems to the guest and checks what leaves it as warning and error events and what its
// banner shows. They enter by several routes: calls to the renderer's hooks, direct calls to
// GuestDiagnostics, issues reported to the toolkit, and documents that really contain the fault.
// Warnings are queued and sent together as one list when a frame is drawn, while errors go out one
// event each. GuestDiagnostics is reached through current(), so a guest must be alive first, and
// it keeps state between calls: the project root, the recorded sources and what the present render
// has already reported.
TEST(GuestDiagnostics, TenMissingKeysInAFrameAreOneWarningAndARenderClearsThem)
{
    GuestDriver guest({});
    guest.send(u"updateContent"_qs, guestArguments({{u"quorl"_qs, u"Text 'x'\n"_qs}}));
    guest.settle();
    guest.clearEvents();
    // Ten equal reports must fold into one line. Together with the missing asset below, the queue
    // then holds two messages in the order they were first reported.
    for (int i = 0; i < 10; ++i)
        QuorlRegister::hooks().onStringsKeyMissing(u"greeting"_qs, u"ru"_qs);
    QuorlRegister::hooks().onAssetMissing(u"img/a.png"_qs);
    // The hooks were called from outside a render, so nothing on screen has changed that would
    // call for a frame; forcing one makes the queue go out.
    guest.host().binding().scheduler().scheduleForcedFrame();
    guest.settle();
    const std::vector<GuestEvent> warnings = guest.eventsNamed(u"warning"_qs);
    // One event for both kinds of warning shows that the list is sent per frame and not per
    // report.
    ASSERT_EQ(warnings.size(), 1u);
    const Value messages = warnings.front().field(u"messages"_qs);
    ASSERT_TRUE(messages.isList());
    ASSERT_EQ(messages.toList()->size(), 2u);
    EXPECT_EQ(messages.toList()->at(0),
              Value(u"Missing translation key 'greeting' (locale ru)"_qs));
    EXPECT_EQ(messages.toList()->at(1),
              Value(u"File not found: \"img/a.png\" — paths are from the project root"_qs));

    // A fresh render of a harmless document starts with an empty list, so the warnings of the old
    // one may not linger in the queue.
    guest.send(u"updateContent"_qs, guestArguments({{u"quorl"_qs, u"Text 'y'\n"_qs}}));
    guest.settle();
    EXPECT_TRUE(GuestDiagnostics::current().queuedMessages().isEmpty());
}

// A guest window with no host beside it still says what it found while drawing: the banner
// holds the same list the host is sent.
TEST(GuestDiagnostics, AKeyMissingFromTheStringTableShowsInTheBannerUntilARenderWithoutIt)
{
    // Here the missing key is found by a real lookup and not by calling the hook: the string table
    // has hello but no farewell, so one text is drawn and the other is reported.
    const GuestProject project;
    project.write(u"project.json"_qs, u"{\"name\": \"Strings\"}"_qs);
    project.write(u"data/strings/app_en.json"_qs, u"{\"hello\": \"Hello\"}"_qs);
    const QString entry =
        project.write(u"quorl/main.quorl"_qs, u"Column\n  Text {strings.t('hello')}\n"
                                              u"  Text {strings.t('farewell')}\n"_qs);
    GuestDriver guest({.arguments = {u"--preview"_qs, entry}});
    guest.settle();
    ASSERT_TRUE(guest.shows(u"Hello"_qs));
    const QString line = u"Missing translation key 'farewell' (locale en)"_qs;
    EXPECT_TRUE(guest.shows(line));
    const std::vector<GuestEvent> warnings = guest.eventsNamed(u"warning"_qs);
    ASSERT_FALSE(warnings.empty());
    // Takes the last warning event, since a start-up can send more than one and the latest holds
    // the current list.
    const Value messages = warnings.back().field(u"messages"_qs);
    ASSERT_TRUE(messages.isList());
    ASSERT_EQ(messages.toList()->size(), 1u);
    EXPECT_EQ(messages.toList()->at(0), Value(line));

    // The table still lacks farewell; only the document stops asking for it. The banner line must
    // therefore go because the render no longer meets the problem.
    project.write(u"quorl/main.quorl"_qs, u"Text {strings.t('hello')}\n"_qs);
    guest.send(u"reloadDocument"_qs);
    guest.settle();
    ASSERT_TRUE(guest.shows(u"Hello"_qs));
    EXPECT_FALSE(guest.showsTextContaining(u"Missing translation"_qs));
}

// Repeats are dropped within one render only. The first two reports are equal and give one event,
// the third concerns another expression and gives the second; after beginRender the first is
// accepted once more, which makes three.
TEST(GuestDiagnostics, ExpressionErrorsAreReportedOncePerRenderWithTheirLine)
{
    GuestDriver guest({});
    GuestDiagnostics& diagnostics = GuestDiagnostics::current();
    diagnostics.setProjectRoot(u"/p"_qs);
    // The recorded text is what turns an offset into a line. The first line takes offsets 0 to 8
    // with its line break, the second starts at 9, and offset 15 is the x after "Text {", hence
    // card.quorl:2. The project root set above shortens the path to quorl/card.quorl.
    diagnostics.recordSource(u"/p/quorl/card.quorl"_qs, u"Text 'a'\nText {x + 1}\n"_qs);
    guest.clearEvents();
    // The doubled space and the line break in the message are there to be folded: the report reads
    // "no such value".
    const QuorlExpressionEvalError error{u"x + 1"_qs, Error(u"eval"_qs, u"no  such\nvalue"_qs),
                                         u"/p/quorl/card.quorl"_qs, 15};
    diagnostics.reportEvalError(error);
    diagnostics.reportEvalError(error);
    // With neither file nor offset the message leaves out the "at" part, and the event's file
    // field is null, not an empty text.
    diagnostics.reportEvalError({u"y"_qs, Error(u"eval"_qs, u"bad"_qs), QString(), std::nullopt});
    guest.settle();
    const std::vector<GuestEvent> errors = guest.eventsNamed(u"error"_qs);
    ASSERT_EQ(errors.size(), 2u);
    const QString located = errors[0].field(u"message"_qs).toString();
    EXPECT_TRUE(
        located.startsWith(u"Expression {x + 1} at quorl/card.quorl:2 failed: no such value."_qs))
        << located.toStdString();
    EXPECT_EQ(errors[0].field(u"runtime"_qs), Value(true));
    EXPECT_EQ(errors[0].field(u"offset"_qs), Value(std::int64_t(15)));
    const QString unlocated = errors[1].field(u"message"_qs).toString();
    EXPECT_TRUE(unlocated.startsWith(u"Expression {y} failed: bad."_qs)) << unlocated.toStdString();
    EXPECT_TRUE(errors[1].field(u"file"_qs).isNull());

    // Events are not cleared before this, so the count of three below includes the two from the
    // first render.
    diagnostics.beginRender();
    diagnostics.reportEvalError(error);
    guest.settle();
    EXPECT_EQ(guest.eventsNamed(u"error"_qs).size(), 3u) << "a new render reports it again";
}

// Where the element stands the screen shows the faint marker and renders the rest, also in a
// column as tall as its children (no height to fill): the element is the one error.
TEST(GuestDiagnostics, AnUnknownElementIsReportedWhereItStands)
{
    // The same unknown element in three layouts: a plain column, a column that shrinks to its
    // children inside a Center, and a row. The marker has to fit each of them, as a layout failure
    // of its own would add a second error.
    const char16_t* pages[] = {
        u"Column\n  Text 'a'\n  NoSuchThing\n  Text 'b'\n",
        u"Scaffold\n  Center\n    Column mainAxisSize:min\n      Text 'a'\n      NoSuchThing\n      Text 'b'\n",
        u"Row\n  Text 'a'\n  NoSuchThing\n  Text 'b'\n",
    };
    for (const char16_t* page : pages) {
        SCOPED_TRACE(QString::fromUtf16(page).toStdString());
        GuestDriver guest({});
        guest.clearEvents();
        guest.send(u"updateContent"_qs,
                   guestArguments({{u"quorl"_qs, QString::fromUtf16(page)}}));
        guest.settle();
        QStringList errors;
        // A render begins by clearing the errors before it; those events carry no message.
        for (const GuestEvent& event : guest.eventsNamed(u"error"_qs))
            if (event.field(u"message"_qs).isString())
                errors << event.field(u"message"_qs).toString();
        // Joins the messages found into the failure output, so an unexpected second error can be
        // read there.
        ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
        EXPECT_TRUE(errors[0].startsWith(u"Element \"NoSuchThing\""_qs)) << errors[0].toStdString();
        EXPECT_TRUE(guest.shows(u"a"_qs) && guest.shows(u"b"_qs)) << "the rest of the screen renders";
    }
}

// The host places the problem on the line of the element that failed: the report carries the
// element's file and offset beside the line written into its message.
TEST(GuestDiagnostics, AnElementThatCannotBeBuiltIsReportedWithItsFileAndOffset)
{
    GuestDriver guest({});
    GuestDiagnostics& diagnostics = GuestDiagnostics::current();
    diagnostics.setProjectRoot(u"/p"_qs);
    // Offset 20 falls on the X: the first line ends at 6, the second runs from 7 to 17, and the
    // third starts at 18 with two spaces. That is where the ":3" in the expected message comes
    // from.
    diagnostics.recordSource(u"/p/quorl/main.quorl"_qs, u"Column\n  Text 'a'\n  X\n"_qs);
    guest.clearEvents();
    (void)diagnostics.previewErrorWidget(
        {.element = u"X"_qs, .message = Value(u"Unknown builder: X"_qs),
         .file = u"/p/quorl/main.quorl"_qs, .offset = 20});
    guest.settle();
    const std::vector<GuestEvent> errors = guest.eventsNamed(u"error"_qs);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].field(u"message"_qs),
              Value(u"Element \"X\" at quorl/main.quorl:3: Unknown builder: X"_qs));
    EXPECT_EQ(errors[0].field(u"file"_qs), Value(u"/p/quorl/main.quorl"_qs));
    EXPECT_EQ(errors[0].field(u"offset"_qs), Value(std::int64_t(20)));
}

// Of the two issues only the paint failure becomes an event; the overflow is a layout issue and is
// not passed on to the host. Sending both in one go shows that holding back the first does not
// swallow the second.
TEST(GuestDiagnostics, ToolkitOverflowReportsStayInTheGuest)
{
    GuestDriver guest({});
    guest.clearEvents();
    tk::reportIssue(tk::IssueKind::Layout, u"A Row overflowed by 12 pixels"_qs);
    tk::reportIssue(tk::IssueKind::Paint, u"painting failed"_qs);
    guest.settle();
    const std::vector<GuestEvent> errors = guest.eventsNamed(u"error"_qs);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].field(u"message"_qs), Value(u"painting failed"_qs));
}

// Shows how long error texts are cut down: white space is folded and trimmed, an assertion is
// reduced to its reason, and the length is limited. 'x != null' with a reason leaves "x is gone",
// but with no reason after the quoted condition the whole text is kept, so the result is never
// left without content. Of 300 characters the first 220 remain, followed by an ellipsis, 221 in
// all.
TEST(GuestDiagnostics, CompactErrors)
{
    struct Case {
        const char* name;
        QString description;
        QString compact;
    };
    const Case cases[] = {
        {"white space runs", u"  a \n\t b  "_qs, u"a b"_qs},
        {"an assertion header", u"Failed assertion: line 12 pos 4: 'x != null': x is gone"_qs,
         u"x is gone"_qs},
        {"an assertion without a reason", u"Failed assertion: line 1 pos 2: 'a'"_qs,
         u"Failed assertion: line 1 pos 2: 'a'"_qs},
        {"a long text", QString(300, u'a'), QString(220, u'a') + u'…'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compactError(c.description), c.compact);
    }
}

} // namespace
} // namespace quorl
