/*
 * Follows form input from the fields through validation and saving into the document's variables
 * and on to the host above the form. The fixture registers two small elements, a field and a leaf
 * to dispatch from, and keeps the typed texts and the heard actions itself. A test fills `typed`
 * before it submits, because the field reads it when it is validated and saved. The document has
 * to be pumped first, since the form state and the dispatching context are looked up among the
 * mounted views.
 */
#include "render_test_support.h"

#include "render/action_intents.h"
#include "render/form_view.h"
#include "render/pipeline.h"
#include "render/quorl_actions.h"
#include "toolkit/widgets/form.h"

#include "base/value_text.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/testing/finder.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// "Field name:'email'": a form field whose text the test types into `typed`; it is valid when
// not empty and, when the form saves it, dispatches a save intent (a clear intent for an empty
// text), as the text form field does. "Submit": a leaf to dispatch from.
class FormTest : public RenderTest {
protected:
    // The register is a shared instance while the field builder captures this fixture, so the
    // views it makes can only be used as long as the fixture lives.
    FormTest()
    {
        QuorlRegister::instance().addAllBuilders(
            {std::make_shared<FunctionViewBuilder>(
                 u"Field"_qs,
                 [this](const QuorlParamsRef& params, const tk::ViewPtr&) {
                     const QString name = params->getValue<QString>(Value(u"name"_qs));
                     // The builder view supplies a context at the field's own place in the tree.
                     // The save and clear intents start there and travel up to the form.
                     return tk::make<tk::Builder>({.builder = [this,
                                                               name](tk::BuildContext& context) {
                         // The lambda below copies this pointer. It is good only while the
                         // builder's element is mounted, so the form must not save a field after
                         // its removal.
                         tk::BuildContext* at = &context;
                         return tk::make<tk::FormField>(
                             {.builder = [](tk::FormFieldState&) { return tk::SizedBox::shrink(); },
                              .validator = [this, name](const Value&) -> std::optional<QString> {
                                  // The value passed in by the form is ignored; the typed text
                                  // decides.
                                  if (typed.value(name).isEmpty())
                                      return u"required"_qs;
                                  return std::nullopt;
                              },
                              .onSaved =
                                  [this, name, at](const Value&) {
                                      const QString text = typed.value(name);
                                      if (text.isEmpty())
                                          QuorlFormClearActionIntent::invoke(*at, name);
                                      else
                                          QuorlFormSaveActionIntent::invoke(*at, name, text);
                                  }});
                     }});
                 }),
             std::make_shared<FunctionViewBuilder>(
                 u"Submit"_qs, [](const QuorlParamsRef&, const tk::ViewPtr&) {
                     // The key is what `submitContext` searches for.
                     return tk::SizedBox::shrink(nullptr, tk::valueKey(Value(u"submit"_qs)));
                 })});
    }

    // Shows the document inside a host that records every action it hears.
    void pumpInHost(const QString& text)
    {
        parse(text);
        tester.pumpView(tk::make<QuorlActions>(
            {.onAction =
                 [this](const QString& action) {
                     // The host accepts everything, so an action missing from `heard` was either
                     // never dispatched or stopped by the form.
                     heard << action;
                     return true;
                 },
             .child = tk::make<tk::Builder>({.builder = [this](tk::BuildContext&) {
                 // The element may give no view, but the builder has to return one, so an empty
                 // box takes its place.
                 tk::ViewPtr view = buildWidgetFromQuorlElement(top());
                 return view ? view : tk::SizedBox::shrink();
             }})}));
    }

    // Reads the variable declared on the top element of the document, which shows what the form
    // really wrote back. The name must be declared there, as the result is dereferenced unchecked.
    Value fieldValue(const QString& name) const
    {
        return quorlVariableOf(top()->params().value(Value(name)))->value();
    }

    // Needs a mounted form: the state that is found is dereferenced at once.
    QuorlFormState& form() const
    {
        return *tester.state<QuorlFormState>(tk::Finder::byType<RForm>());
    }

    // The leaf lies below the form, so an intent sent from here passes the form before it can
    // reach the host.
    tk::BuildContext& submitContext() const
    {
        return *tester.element(tk::Finder::byKey(Value(u"submit"_qs)));
    }

    // A name without an entry reads as an empty text, so a field nobody typed into is invalid.
    QHash<QString, QString> typed;
    QStringList heard;
};

// Two variables but only one field: "name" has none, so it shows whether a submit or an action
// touches entries it should leave alone.
const QString kDocument = u"Form @email:'' @name:'x'\n"
                          "  Column\n"
                          "    Field name:'email'\n"
                          "    Submit"_qs;

TEST_F(FormTest, AValidSubmitReachesTheHostOnceAndAnInvalidOneNever)
{
    pumpInHost(kDocument);
    // Nothing has been typed, so the validator answers "required"; the variable keeps its empty
    // text and the host hears nothing.
    QuorlActionIntent::invoke(submitContext(), u"form:submit"_qs);
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(fieldValue(u"email"_qs), Value(u""_qs));

    typed[u"email"_qs] = u"a@b.c"_qs;
    // This time the submit is its own intent and not an action text, yet the host receives the
    // same "form:submit".
    QuorlFormSubmitActionIntent::invoke(submitContext());
    EXPECT_EQ(heard, (QStringList{u"form:submit"_qs}));
    EXPECT_EQ(fieldValue(u"email"_qs), Value(u"a@b.c"_qs));
}

TEST_F(FormTest, TheActionFunctionOfTheDocumentReachesTheFormFirst)
{
    pumpInHost(
        u"Form @email:''\n  Column\n    Field name:'email'\n    Text 'go' go:() {action('form:submit')}"_qs);
    typed[u"email"_qs] = u"x@y"_qs;
    // The first child of the form is the column, and the column's last child is the text that
    // carries the callback.
    auto submit = quorlIncludedChildren(*quorlIncludedChildren(*top()).front()).back();
    ASSERT_TRUE(submit->setMountedToWidgetTree().has_value());
    auto go = QuorlParams::fromElement(submit)->getCallbackVariable(Value(u"go"_qs));
    ASSERT_TRUE(go);
    ASSERT_TRUE(go->call().has_value());
    EXPECT_EQ(heard, (QStringList{u"form:submit"_qs}));
}

TEST_F(FormTest, FormActionTexts)
{
    pumpInHost(kDocument);
    struct Case {
        const char* action;
        bool handled;
        Value email;
    };
    // The rows build on each other, as the form is never reset between them. The first stores
    // "a:b:c", colons included. The next four are handled but change nothing: an empty value, an
    // empty name, an unknown name and an empty name to clear. Clearing the email then leaves null,
    // and the last two are not taken by the form.
    const Case cases[] = {
        {"form:save:email:a:b:c", true, Value(u"a:b:c"_qs)},
        {"form:save:email:", true, Value(u"a:b:c"_qs)},
        {"form:save::value", true, Value(u"a:b:c"_qs)},
        {"form:save:unknown:value", true, Value(u"a:b:c"_qs)},
        {"form:clear:", true, Value(u"a:b:c"_qs)},
        {"form:clear:email", true, Value()},
        {"form:reset", false, Value()},
        {"navigate:/home", false, Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Asks the form state directly, so the answer is the form's own and no host can hide it.
        EXPECT_EQ(form().handleQuorlAction(QString::fromUtf8(c.action)), c.handled);
        EXPECT_EQ(fieldValue(u"email"_qs), c.email);
    }
    EXPECT_EQ(fieldValue(u"name"_qs), Value(u"x"_qs));
    // Saving to "unknown" added no third entry, and the cleared email still counts as one.
    EXPECT_EQ(form().fieldValues().size(), 2u);
}

TEST_F(FormTest, FieldIntentsSaveAndClearTheirEntry)
{
    pumpInHost(kDocument);
    // The entry is written although no field of that name exists; the declared variable is enough.
    QuorlFormSaveActionIntent::invoke(submitContext(), u"name"_qs, u"Ada"_qs);
    EXPECT_EQ(fieldValue(u"name"_qs), Value(u"Ada"_qs));
    QuorlFormClearActionIntent::invoke(submitContext(), u"name"_qs);
    // Clearing leaves a null value, not an empty text and not the initial 'x'.
    EXPECT_EQ(fieldValue(u"name"_qs), Value());
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(FormTest, AFieldOutsideAnyFormSavesWithoutEffect)
{
    pumpInHost(u"Column\n  Field name:'email'\n  Submit"_qs);
    typed[u"email"_qs] = u"a"_qs;
    // The empty answer means that no handler took the intent. Unlike a submit, it does not show up
    // at the host as an action either.
    EXPECT_EQ(QuorlFormSaveActionIntent::invoke(submitContext(), u"email"_qs, u"a"_qs),
              std::nullopt);
    EXPECT_TRUE(heard.isEmpty());
}

TEST(FormActionPatterns, NamesCannotHoldAColonAndValuesMay)
{
    EXPECT_FALSE(parseFormSave(u"form:save:a"_qs).matched);
    // The name ends at the first colon after "save:", which gives "a". All that follows is the
    // value, here with a further colon and a line break.
    const QuorlFormActionTarget save = parseFormSave(u"form:save:a:b:\nc"_qs);
    EXPECT_TRUE(save.matched);
    EXPECT_EQ(save.name, u"a");
    EXPECT_EQ(save.value, u"b:\nc");
    // A clear has no value part, so a second colon cannot be split off and the whole text fails to
    // match.
    EXPECT_FALSE(parseFormClear(u"form:clear:a:b"_qs).matched);
    EXPECT_EQ(parseFormClear(u"form:clear:a"_qs).name, u"a");
}

} // namespace
} // namespace quorl::testing
