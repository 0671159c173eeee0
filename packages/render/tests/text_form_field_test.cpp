// "TextFormField" inside a "Form": the rule messages in declaration order, the unknown-rule
// message, "match" against the form's values, the forced error, what a save writes, and a
// submit that passes on only once every field is valid and saved.

#include "text_input_fixture.h"

#include "render/document_render.h"
#include "render/quorl_actions.h"

#include "toolkit/testing/finder.h"
#include "toolkit/widgets/app_root.h"

namespace quorl::testing {
namespace {

// Form variables are looked up among the params of the document's top element, so formVariable and
// formValues give results only for markup whose first element is the Form. Markup with another top
// element can still use showInHost, shows and submit.
class TextFormFieldTest : public TextInputTest {
protected:
    // Shows the markup under an actions handler that records what reaches it and the form
    // variables at that moment.
    void showInHost(const QString& markup)
    {
        parse(markup);
        tester.pumpView(tk::make<tk::AppRoot>(
                            {.child = tk::make<QuorlActions>({.onAction =
                                                                  [this](const QString& action) {
                                                                      heard << action;
                                                                      // The variables are read inside the callback, so
                                                                      // seenAtSubmit holds what the action handler itself
                                                                      // finds. Reading them after the tap could not tell a
                                                                      // save made before the action from one made after
                                                                      // it.
                                                                      seenAtSubmit = formValues();
                                                                      return true;
                                                                  },
                                                              .child = quorlDocumentView(root)})}),
                        tk::Size{500, 400});
    }
    // A variable the top element (the form) declares.
    std::shared_ptr<QuorlSubscribeVariable> formVariable(const QString& name) const
    {
        return quorlVariableOf(top()->params().value(Value(name)));
    }
    QString formValues() const
    {
        // The order is fixed and a name the form does not declare is left out, so a form with only
        // an email variable gives "email=old", and one with both gives "email=old password=old".
        QStringList values;
        for (const QString& name : {u"email"_qs, u"password"_qs}) {
            if (auto found = formVariable(name))
                values << name + u'=' + valueToText(found->value());
        }
        return values.join(u' ');
    }
    bool shows(const QString& text) const
    {
        return !tester.findAll(tk::Finder::byText(text)).empty();
    }
    void submit()
    {
        // The markup must key its button 'go'. The pump afterwards builds the frame in which error
        // messages appear.
        tester.tap(tk::Finder::byKey(Value(u"go"_qs)));
        tester.pump();
    }

    QStringList heard;
    QString seenAtSubmit;
};

// %1 is the initial text, %2 the rule lines and %3 the form's key. The rules are pasted in as
// whole lines, so each needs eight spaces in front and a line break at its end; an empty %2 leaves
// a #validators block without rules.
const QString kEmailForm = u"Form @email:'old' key:'%3'\n"
                           "  Column\n"
                           "    TextFormField name:'email' initialValue:'%1'\n"
                           "      #validators\n"
                           "%2"
                           "    ElevatedButton onPressed:'form:submit' key:'go'\n"
                           "      Text 'Go'"_qs;

TEST_F(TextFormFieldTest, TheFirstFailingRuleInDeclarationOrderGivesTheMessage)
{
    struct Case {
        const char* text;
        const char* rules;
        // Null means the text is valid and the submit must reach the handler.
        const char* message;
    };
    // With both rules, "abc" passes #isEmpty and so gets the message of #email. Blank text passes
    // #email, which leaves emptiness to #isEmpty. Text after a rule replaces its standard message,
    // and a pattern that does not compile is itself shown as the error.
    const Case cases[] = {
        {"", "        #isEmpty\n        #email\n", "This field is required"},
        {"abc", "        #isEmpty\n        #email\n", "Enter a valid email address"},
        {"  ", "        #email\n", nullptr},
        {"abc", "        #email 'Write an address'\n", "Write an address"},
        {"12", "        #pattern '^\\d{3}$'\n", "Wrong format"},
        // Digits of other scripts are no \d.
        {"١٢٣", "        #pattern '^\\d{3}$'\n", "Wrong format"},
        {"123", "        #pattern '^\\d{3}$'\n", nullptr},
        {"a", "        #pattern '('\n", "Invalid pattern: ("},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text + std::string(" / ") + row.rules);
        // The recorder belongs to the fixture and outlives the row; an action left from an earlier
        // row would break the isEmpty check below.
        heard.clear();
        // A form of its own per row: a kept field would keep its text.
        showInHost(kEmailForm.arg(QString::fromUtf8(row.text), QString::fromUtf8(row.rules),
                                  QString::number(qintptr(&row))));
        submit();
        if (row.message) {
            EXPECT_TRUE(shows(QString::fromUtf8(row.message)));
            EXPECT_TRUE(heard.isEmpty());
        } else {
            EXPECT_EQ(heard, QStringList{u"form:submit"_qs});
        }
    }
}

TEST_F(TextFormFieldTest, AnUnknownRuleNamesItselfAndTheElevenRulesEvenForValidText)
{
    // The address satisfies #email, so the message can come only from the misspelled second rule.
    showInHost(kEmailForm.arg(u"a@b.co"_qs, u"        #email\n        #emial\n"_qs, u"f"_qs));
    submit();
    EXPECT_TRUE(shows(u"No such validator: \"emial\". Available: email, isEmpty, match, max, "
                      "maxLength, min, minLength, numeric, pattern, phone, url."_qs));
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(TextFormFieldTest, MatchComparesWithTheFormsVariableAndFailsOutsideAForm)
{
    // %1 appears twice, as the form's key and as the second field's initial text, so each call
    // with another text also gives a new form. The first field is bound to $password, and typing
    // there sets the value that #match reads.
    const QString form = u"Form @password:'' @confirm:'' key:'%1'\n"
                         "  Column\n"
                         "    TextFormField value:$password key:'p'\n"
                         "    TextFormField initialValue:'%1'\n"
                         "      #validators\n"
                         "        #isEmpty\n"
                         "        #match 'password'\n"
                         "    ElevatedButton onPressed:'form:submit' key:'go'\n"
                         "      Text 'Go'"_qs;
    showInHost(form.arg(u"secret"_qs));
    tapKey(u"p"_qs);
    type(u"secret"_qs);
    submit();
    EXPECT_EQ(heard, QStringList{u"form:submit"_qs});

    heard.clear();
    // The second field now starts with "other" while "secret" is typed into the first, so the
    // comparison fails and the submit is held back.
    showInHost(form.arg(u"other"_qs));
    tapKey(u"p"_qs);
    type(u"secret"_qs);
    submit();
    EXPECT_TRUE(shows(u"The values do not match"_qs));
    EXPECT_TRUE(heard.isEmpty());

    // There is no Form here to supply a password variable, and autovalidateMode 'always' brings
    // out the message without a submit.
    showInHost(u"Column\n  TextFormField initialValue:'x' autovalidateMode:'always'\n"
               "    #validators\n      #match 'password'"_qs);
    EXPECT_TRUE(shows(u"The values do not match"_qs));
}

TEST_F(TextFormFieldTest, AForcedErrorShowsWhateverTheRulesSay)
{
    // 'ok' passes #isEmpty and nothing is submitted, so the text shown can come only from
    // forceErrorText.
    showInHost(u"TextFormField initialValue:'ok' forceErrorText:'Taken'\n"
               "  #validators\n    #isEmpty"_qs);
    EXPECT_TRUE(shows(u"Taken"_qs));
}

TEST_F(TextFormFieldTest, AnErrorBuilderChildStandsInForTheMessage)
{
    showInHost(u"TextFormField initialValue:'' autovalidateMode:'always'\n"
               "  #validators\n    #isEmpty\n  Text 'Please fill in' id:'errorBuilder'"_qs);
    EXPECT_TRUE(shows(u"Please fill in"_qs));
    // The builder's child replaces the rule's message and is not shown next to it.
    EXPECT_FALSE(shows(u"This field is required"_qs));
}

TEST_F(TextFormFieldTest, AnInvalidSubmitChangesNothingAndAValidOneFillsEveryVariableFirst)
{
    // The password field has no rules and starts with 'pw', while its variable starts with 'old'.
    // That difference shows whether a save took place.
    showInHost(u"Form @email:'old' @password:'old'\n"
               "  Column\n"
               "    TextFormField name:'email' key:'e'\n"
               "      #validators\n"
               "        #email\n"
               "    TextFormField name:'password' initialValue:'pw'\n"
               "    ElevatedButton onPressed:'form:submit' key:'go'\n"
               "      Text 'Go'"_qs);
    tapKey(u"e"_qs);
    type(u"nope"_qs);
    submit();
    EXPECT_TRUE(heard.isEmpty());
    // The password stays 'old' although its own field is valid: one invalid field keeps the whole
    // form from saving.
    EXPECT_EQ(formValues(), u"email=old password=old"_qs);

    tapKey(u"e"_qs);
    type(u"@x.io"_qs);
    submit();
    EXPECT_EQ(heard, QStringList{u"form:submit"_qs});
    EXPECT_EQ(seenAtSubmit, u"email=nope@x.io password=pw"_qs);
}

TEST_F(TextFormFieldTest, AnEmptyNamedFieldClearsItsVariableToNone)
{
    showInHost(kEmailForm.arg(QString(), QString(), u"f"_qs));
    submit();
    EXPECT_EQ(heard, QStringList{u"form:submit"_qs});
    ASSERT_TRUE(formVariable(u"email"_qs));
    // The variable started as 'old' and ends as null, not as empty text.
    EXPECT_TRUE(formVariable(u"email"_qs)->value().isNull());
}

TEST_F(TextFormFieldTest, ABoundFormFieldFollowsItsVariableAndALiteralValueIsUnused)
{
    showInHost(u"@text:'one'\nColumn\n  TextFormField value:$text key:'f'\n"
               "  TextFormField value:'literal'"_qs);
    EXPECT_EQ(controller(0).text(), u"one"_qs);
    // Only a variable reference binds the field; the literal leaves it empty.
    EXPECT_EQ(controller(1).text(), QString());
    tapKey(u"f"_qs);
    type(u"!"_qs);
    // Only the presence of the character is checked, so the place where the tap put the caret does
    // not matter.
    EXPECT_TRUE(valueOf(u"text"_qs).toString().contains(u'!'));
    set(u"text"_qs, Value(u"two"_qs));
    // The binding also works the other way: setting the variable replaces the field's text.
    EXPECT_EQ(controller(0).text(), u"two"_qs);
}

} // namespace
} // namespace quorl::testing
