// A sign-up form of 50 text form fields, each bound to a variable of its own, with three rules
// and validation on every build: one typed character to the next frame (only the typed field
// validates again: its variable is written once and only its element is rebuilt), and a submit
// that validates all 50 fields, saves them into the form's variables and passes the action on.

#include "page_engine.h"

#include "render/element_register.h"
#include "render/form_view.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_parser.h"

#include "toolkit/foundation/counters.h"
#include "toolkit/foundation/keys.h"
#include "toolkit/services/text_input.h"
#include "toolkit/widgets/global_key_lookup.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

constexpr int kFields = 50;
constexpr int kTypedField = 25;

// Root variables v0..v49 hold the texts; the form's n0..n49 receive them on submit.
QString signUpForm()
{
    QString text;
    for (int i = 0; i < kFields; ++i)
        text += QStringLiteral("@v%1:'start'\n").arg(i);
    text += u"Form key:'#signup'"_qs;
    for (int i = 0; i < kFields; ++i)
        text += QStringLiteral(" @n%1:''").arg(i);
    // Six fields a row: the whole form fits the 1280 x 800 page.
    text += u"\n  Wrap\n"_qs;
    for (int i = 0; i < kFields; ++i) {
        text += QStringLiteral("    SizedBox width:200\n"
                               "      TextFormField value:$v%1 name:'n%1' "
                               "autovalidateMode:'always'%2\n"
                               "        #validators\n"
                               "          #isEmpty\n"
                               "          #minLength 3\n"
                               "          #maxLength 40\n")
                    .arg(i)
                    .arg(i == kTypedField ? u" autofocus:true"_qs : QString());
    }
    return text;
}

struct FormPage {
    FormPage()
    {
        (void)QuorlRegister::instance();
        root = QuorlElementParser::fromString(signUpForm());
        page.show(root->children().back());
        page.frame();
        typed =
            quorlVariableOf(root->params().value(Value(QStringLiteral("v%1").arg(kTypedField))));
        writes = makeQuorlListener([this] { ++writeCount; });
        typed->addListener(writes);
    }

    BenchPageEngine page;
    std::shared_ptr<QuorlRootElement> root;
    std::shared_ptr<QuorlSubscribeVariable> typed;
    QuorlListener writes;
    std::int64_t writeCount = 0;
};

void BM_FormKeystrokeToFrame50BoundFields(benchmark::State& state)
{
    FormPage form;
    tk::workCounters().reset();
    form.writeCount = 0;
    std::int64_t keys = 0;
    for (auto _ : state) {
        // Alternating letters keep every rule passing and the text short.
        form.page.binding().handleTextInput({.commit = (keys++ % 2) ? u"a"_qs : u"b"_qs});
        form.page.frame();
        if (keys % 30 == 0) {
            state.PauseTiming();
            form.typed->setValue(Value(u"start"_qs));
            form.page.frame();
            form.writeCount -= 1;
            state.ResumeTiming();
        }
    }
    state.counters["variableWrites"] = double(form.writeCount) / double(state.iterations());
    state.counters["elementsRebuilt"] =
        double(tk::workCounters().elementsRebuilt) / double(state.iterations());
}
BENCHMARK(BM_FormKeystrokeToFrame50BoundFields)->Unit(benchmark::kMicrosecond);

void BM_FormSubmit50ValidFields(benchmark::State& state)
{
    FormPage form;
    const tk::KeyPtr key = tk::globalValueKey(u"signup"_qs);
    auto* formState = tk::currentStateOf<QuorlFormState>(key);
    const auto saved =
        quorlVariableOf(form.root->children().back()->params().value(Value(u"n0"_qs)));
    if (!formState || !saved) {
        state.SkipWithError("the form is not mounted");
        return;
    }
    formState->handleQuorlAction(u"form:submit"_qs);
    if (saved->value() != Value(u"start"_qs)) {
        state.SkipWithError("a submit did not validate and save the fields");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(formState->handleQuorlAction(u"form:submit"_qs));
        form.page.frame();
    }
}
BENCHMARK(BM_FormSubmit50ValidFields)->Unit(benchmark::kMicrosecond);

} // namespace
