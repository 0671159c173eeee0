// What the terminal sends back for the program: a paste bracketed only once the program asked,
// cursor keys in application mode once asked, the cursor's place answered to a query; and output
// with bad bytes and private sequences that leaves a working screen.

#include "terminal/terminal_model.h"
#include "terminal/terminal_text.h"
#include "terminal/terminal_view.h"

#include "toolkit/material/material.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(TerminalKeysTest, PastesAndCursorKeysFollowWhatTheProgramAskedFor)
{
    QByteArray sent;
    TerminalModel model([&](const QByteArray& bytes) { sent += bytes; }, {});
    tk::ViewTester t;
    t.pumpView(tk::make<tk::Material>(
        {.child = tk::make<QuorlTerminalView>(
             {.model = &model, .clipboardText = [] { return u"two\nlines"_qs; }})}));
    t.pump();
    const auto paste = [&] {
        sent.clear();
        t.sendKey(std::uint64_t(u'v'), 0, tk::kControlModifier | tk::kShiftModifier);
        return sent;
    };
    EXPECT_EQ(paste(), QByteArray("two\nlines")) << "plain until the program turns brackets on";
    model.write(u"\x1b[?2004h"_qs);
    EXPECT_EQ(paste(), QByteArray("\x1b[200~two\nlines\x1b[201~"));

    sent.clear();
    t.sendKey(tk::LogicalKeyboardKey::backspace);
    EXPECT_EQ(sent, QByteArray("\x7f"));
    model.write(u"\x1b[?1h"_qs);
    sent.clear();
    t.sendKey(tk::LogicalKeyboardKey::arrowUp);
    EXPECT_EQ(sent, QByteArray("\x1bOA")) << "application cursor keys, once asked";
}

TEST(TerminalKeysTest, TheScreenShowsOutputAndQueriesAreAnswered)
{
    QByteArray sent;
    TerminalModel model([&](const QByteArray& bytes) { sent += bytes; }, {});
    model.resize(20, 4);
    TerminalTextDecoder decoder;
    model.write(decoder.decode("hello\r\nw\xc3\xb6rld \xff!\x1b[>4;2m"));
    EXPECT_EQ(model.screenLines().mid(0, 2), (QStringList{u"hello"_qs, u"wörld �!"_qs}));
    model.write(u"\x1b[6n"_qs); // "Where is the cursor?"
    EXPECT_EQ(sent, QByteArray("\x1b[2;9R"));
    QByteArray noise;
    for (int i = 0; i < 4096; ++i)
        noise.append(char((i * 7919 + 13) % 256));
    model.write(decoder.decode(noise));
    EXPECT_EQ(model.screenLines().size(), 4);
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

// The view's owner may drop the model before the view's render object goes (a panel's state is
// destroyed before the elements under it): the render object then leaves the model alone.
TEST(TerminalKeysTest, AModelGoneBeforeItsViewIsLeftAlone)
{
    auto model = std::make_unique<TerminalModel>([](const QByteArray&) {},
                                                 TerminalModel::Resized{});
    const LifetimeWatch modelLifetime = model->lifetime();
    {
        tk::ViewTester t;
        t.pumpView(tk::make<tk::Material>(
            {.child = tk::make<QuorlTerminalView>({.model = model.get()})}));
        t.pump();
        EXPECT_TRUE(modelLifetime.alive());
        model.reset();
        // What the view's render object asks before it removes its listener.
        EXPECT_FALSE(modelLifetime.alive());
    } // The render object goes here, after its model: under the sanitizer a touch of the freed
      // model fails the test.
}

} // namespace
} // namespace quorl
