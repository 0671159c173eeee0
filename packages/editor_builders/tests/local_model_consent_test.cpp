// The local-model consent dialog: only an answer closes it (not a tap outside, not Escape), the
// answer reaches the services, and an answer given elsewhere closes it too.

#include "editor_builders/local_model_consent_sheet.h"
#include "editor_builders/services/local_models.h"

#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/material/theme.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Services whose only working part is the consent: an answer is stored and listeners are told,
// while the model list stays empty and the download and engine calls do nothing.
class AnsweringModels final : public LocalModelServices {
public:
    const std::vector<LocalModel>& models() const override { return m_models; }
    QString storeRoot() const override { return u"/models"_qs; }
    LocalModelsConsent consent() const override { return answer; }
    std::optional<QString> loadedModel() const override { return std::nullopt; }
    void answerConsent(bool granted) override
    {
        // Only answers that come through answerConsent are recorded, so calls tells the dialog's
        // own answer from one set directly by setAnswer.
        calls << (granted ? u"yes"_qs : u"no"_qs);
        setAnswer(granted ? LocalModelsConsent::granted : LocalModelsConsent::refused);
    }
    void download(const QString&) override {}
    void cancelDownload(const QString&) override {}
    void remove(const QString&) override {}
    void unloadEngine() override {}
    void chooseStoreRoot() override {}

    void setAnswer(LocalModelsConsent consent)
    {
        answer = consent;
        notifyListeners();
    }

    LocalModelsConsent answer = LocalModelsConsent::unasked;
    QStringList calls;

private:
    std::vector<LocalModel> m_models;
};

using Answer = std::shared_ptr<std::optional<bool>>;

// Waits for the dialog's result and stores it. The shared pointer is taken by value, so the
// coroutine keeps the optional alive, and an empty optional means that the question is still open,
// as opposed to answered with no.
Task<> keepAnswer(Task<bool> asking, Answer answer)
{
    const bool granted = co_await std::move(asking);
    *answer = granted;
}

class LocalModelConsentTest : public ::testing::Test {
protected:
    // Builds the app first and opens the dialog second: showLocalModelConsent needs a context
    // below the Navigator, and page is set only when the route's builder has run.
    Answer ask()
    {
        auto route = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
            .builder = [this](tk::BuildContext& context, const tk::AnimationPtr&) {
                page = &context;
                return tk::make<tk::SizedBox>({});
            }});
        tester.pumpView(EditorThemeScope::wrap(
            QuorlEditorTheme::dark(),
            tk::make<tk::MaterialApp>({.home = tk::make<tk::Navigator>({.initialRoutes = {route}})})));
        tester.pumpAndSettle();
        auto answer = std::make_shared<std::optional<bool>>();
        // The task is kept in waiting because the question outlives this call; the caller goes on
        // with only the shared answer.
        waiting.push_back(keepAnswer(showLocalModelConsent(*page, {}, services), answer));
        tester.pumpAndSettle();
        return answer;
    }
    // The yes button stands for the whole dialog: if its key is found, the question is open.
    bool shown() const
    {
        return !tester.findAll(tk::Finder::byKey(Value(u"models:consent:yes"_qs))).empty();
    }

    tk::ViewTester tester;
    tk::BuildContext* page = nullptr;
    std::shared_ptr<AnsweringModels> services = std::make_shared<AnsweringModels>();
    // Declared last and so destroyed first, before the services and the tester that the dialog
    // works with.
    std::vector<Task<>> waiting;
};

TEST_F(LocalModelConsentTest, OnlyAnAnswerClosesItAndTheAnswerReachesTheServices)
{
    const Answer answer = ask();
    ASSERT_TRUE(shown());
    // A point close to the window's corner, away from the dialog.
    tester.tapAt({4, 4});
    tester.pumpAndSettle();
    tester.sendKey(tk::LogicalKeyboardKey::escape);
    tester.pumpAndSettle();
    EXPECT_TRUE(shown()) << "a tap outside and Escape leave the question open";
    EXPECT_FALSE(answer->has_value());

    tester.tap(tk::Finder::byKey(Value(u"models:consent:yes"_qs)));
    tester.pumpAndSettle();
    EXPECT_FALSE(shown());
    EXPECT_EQ(services->calls, QStringList{u"yes"_qs});
    // The value is asserted before it is read, since dereferencing an empty optional is undefined;
    // the two stars below go through the shared pointer and then the optional.
    ASSERT_TRUE(answer->has_value());
    EXPECT_TRUE(**answer);
}

TEST_F(LocalModelConsentTest, NotNowIsNoAndAnAnswerGivenElsewhereClosesIt)
{
    const Answer refused = ask();
    tester.tap(tk::Finder::byKey(Value(u"models:consent:no"_qs)));
    tester.pumpAndSettle();
    ASSERT_TRUE(refused->has_value());
    EXPECT_FALSE(**refused);

    // The first question left the answer refused. The field is written directly, without a
    // notification, so that the second question starts unanswered.
    services->answer = LocalModelsConsent::unasked;
    const Answer elsewhere = ask();
    ASSERT_TRUE(shown());
    // The models screen answered while the question was open.
    services->setAnswer(LocalModelsConsent::granted);
    // No button was tapped: the open dialog follows the services' notification, closes itself and
    // gives its caller the granted state as true.
    tester.pumpAndSettle();
    EXPECT_FALSE(shown());
    ASSERT_TRUE(elsewhere->has_value());
    EXPECT_TRUE(**elsewhere);
}

} // namespace
} // namespace quorl
