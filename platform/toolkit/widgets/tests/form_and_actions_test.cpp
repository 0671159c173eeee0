// Intents reaching the nearest action bound to exactly their class, forms reached through a
// global key, and the focusable action detector's highlights and activation.

#include "input_test_views.h"

#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/actions.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/focusable_action_detector.h"
#include "toolkit/widgets/form.h"
#include "toolkit/widgets/global_key_lookup.h"
#include "toolkit/widgets/stack_views.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tk {
namespace {

using quorl::Value;
using testing::at;
using testing::box;
using testing::layers;
using testing::node;

// The name travels with the intent, so the value an action returns shows which instance reached
// it.
struct NamedIntent : Intent {
    explicit NamedIntent(QString n)
        : name(std::move(n))
    {}
    QString name;
};
struct OtherIntent : Intent {};
// Is-a NamedIntent for C++, so a lookup that accepted base classes would find the NamedIntent
// bindings. The test expects it not to, because bindings are keyed by typeid.
struct DerivedIntent : NamedIntent {
    DerivedIntent()
        : NamedIntent(u"derived"_qs)
    {}
};

// Builds a binding whose result names both sides: who "inner" and an intent named "save" give
// "inner:save". The predicate reads `enabled` through the pointer whenever it is asked, so the
// bool has to outlive the binding. A null pointer means enabled.
ActionBinding namedAction(QString who, bool* enabled = nullptr)
{
    return {typeid(NamedIntent),
            std::make_shared<CallbackAction>(
                [who](const Intent& i) -> std::optional<Value> {
                    // The cast is unchecked. It holds because the binding is registered under
                    // typeid(NamedIntent) and only intents of exactly that class are routed here.
                    return Value(who + u':' + static_cast<const NamedIntent&>(i).name);
                },
                [enabled] { return !enabled || *enabled; })};
}

TEST(ActionsView, AnIntentReachesTheNearestEnabledBindingForExactlyItsClass)
{
    ViewTester t;
    bool innerEnabled = true;
    // Both contexts are captured while the tree builds and stay usable only as long as their
    // elements are mounted, which is why nothing is pumped after the first frame.
    BuildContext* below = nullptr;
    BuildContext* outside = nullptr;
    t.pumpView(make<Builder>({.builder = [&](BuildContext& outer) {
        // This builder sits above both Actions views, so a lookup starting from its context has no
        // binding further out to find.
        outside = &outer;
        return make<Actions>(
            {.actions = {namedAction(u"outer"_qs)},
             .child = make<Actions>({.actions = {namedAction(u"inner"_qs, &innerEnabled)},
                                     .child = make<Builder>({.builder = [&](BuildContext& c) {
                                         below = &c;
                                         return box(1, 1);
                                     }})})});
    }}));
    ASSERT_TRUE(below && outside);
    EXPECT_EQ(Actions::invoke(*below, NamedIntent(u"save"_qs)), Value(u"inner:save"_qs));
    // No pump is needed for this to count: the predicate reads the flag at the time of the lookup,
    // not at build time.
    innerEnabled = false;
    EXPECT_EQ(Actions::invoke(*below, NamedIntent(u"save"_qs)), Value(u"outer:save"_qs))
        << "a disabled binding is passed over";
    EXPECT_EQ(Actions::invoke(*below, OtherIntent()), std::nullopt) << "no binding: nothing";
    EXPECT_EQ(Actions::invoke(*below, DerivedIntent()), std::nullopt)
        << "a subclass is another intent class";
    EXPECT_EQ(Actions::invoke(*outside, NamedIntent(u"x"_qs)), std::nullopt)
        << "lookup goes outwards only";
}

// A field that shows its error as a keyed box, so the test can see it.
ViewPtr field(const QString& name, Value initial, QStringList& saved)
{
    // The field's name is also its key, which lets the test fetch one particular FormFieldState.
    // `saved` is held by reference, so the list must still exist whenever the form saves.
    return make<FormField>(
        {.key = valueKey(Value(name)),
         .builder = [](FormFieldState& state) -> ViewPtr {
             // The error text becomes the key of the box, so finding the key "required" proves
             // that the message reached the built tree and not just the state.
             return state.hasError() ? box(10, 10, valueKey(Value(*state.errorText())))
                                     : box(10, 10);
         },
         .initialValue = std::move(initial),
         .validator = [](const Value& v) -> std::optional<QString> {
             if (v.toString().isEmpty())
                 return u"required"_qs;
             return std::nullopt;
         },
         .onSaved = [&saved, name](const Value& v) { saved << name + u'=' + v.toString(); }});
}

TEST(FormView, ValidatesSavesAndResetsItsFieldsThroughTheGlobalKey)
{
    ViewTester t;
    QStringList saved;
    // Both trees are given this one key, so the second pumpView updates the mounted Form in place
    // and the `form` pointer remains usable across it.
    const KeyPtr formKey = globalValueKey(u"form"_qs);
    auto formWith = [&](bool withSecond) {
        std::vector<ViewPtr> fields{at(0, 0, field(u"name"_qs, Value(u"Ann"_qs), saved))};
        if (withSecond)
            fields.push_back(at(0, 20, field(u"email"_qs, Value(u""_qs), saved)));
        return make<Form>({.key = formKey, .child = layers(std::move(fields))});
    };
    t.pumpView(formWith(true));
    FormState* form = currentStateOf<FormState>(formKey);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->fields().size(), 2u);

    // "Ann" passes the validator and the empty email fails it; one failing field is enough to make
    // the whole form invalid.
    EXPECT_FALSE(form->validate());
    // The error is already in the field's state, but the keyed box appears only once a frame has
    // rebuilt the field.
    t.pump();
    EXPECT_EQ(t.findAll(Finder::byKey(Value(u"required"_qs))).size(), 1u)
        << "the empty field shows its message";

    auto* email = t.state<FormFieldState>(Finder::byKey(Value(u"email"_qs)));
    // Plays the part of a user edit by changing the value directly in the field's state.
    email->didChange(Value(u"a@b.c"_qs));
    t.pump();
    EXPECT_TRUE(form->validate());
    t.pump();
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"required"_qs))).empty());
    form->save();
    // The fields save in the order they stand in the tree, and the email entry carries the edited
    // value, not the initial one.
    EXPECT_EQ(saved, QStringList({u"name=Ann"_qs, u"email=a@b.c"_qs}));

    form->reset();
    t.pump();
    EXPECT_EQ(email->value(), Value(u""_qs));

    // This unmounts the email field, so `email` must not be used from here on.
    t.pumpView(formWith(false));
    EXPECT_EQ(form->fields().size(), 1u) << "a removed field leaves its form";
}

TEST(FocusableActionDetectorView, ReportsHighlightsAndActivatesWithTheDefaultKeys)
{
    ViewTester t;
    QStringList log;
    // Created outside the lambda so that both trees share one node and the focus outlives the
    // later change of actions.
    const FocusNodePtr focus = node(u"detector"_qs);
    auto detector = [&](bool withAction) {
        ActionMap actions;
        if (withAction)
            actions.push_back(
                bindAction<ActivateIntent>([&](const ActivateIntent&) -> std::optional<Value> {
                    // The action returns no value, yet sendKey is expected to report the key as
                    // handled: the result of an action and the handling of a key are separate
                    // things.
                    log << u"activated"_qs;
                    return std::nullopt;
                }));
        return layers({at(0, 0,
                          make<FocusableActionDetector>(
                              {.focusNode = focus,
                               .actions = std::move(actions),
                               .onShowFocusHighlight =
                                   [&](bool on) { log << (on ? u"focus on"_qs : u"focus off"_qs); },
                               .onShowHoverHighlight =
                                   [&](bool on) { log << (on ? u"hover on"_qs : u"hover off"_qs); },
                               .child = box(50, 50)}))});
    };
    t.pumpView(detector(true));
    t.hover({10, 10});
    // (100, 100) lies outside the 50 x 50 box, which produces the "hover off" entry.
    t.hover({100, 100});
    focus->requestFocus();
    t.pump();
    EXPECT_TRUE(t.sendKey(LogicalKeyboardKey::enter, 0x70028));
    EXPECT_TRUE(t.sendKey(LogicalKeyboardKey::space, 0x7002C));
    EXPECT_EQ(log, QStringList({u"hover on"_qs, u"hover off"_qs, u"focus on"_qs, u"activated"_qs,
                                u"activated"_qs}));

    log.clear();
    // A touch makes highlights inappropriate: the focus highlight goes off.
    t.sendPointer({.kind = PointerEventKind::down,
                   .pointer = 90,
                   .deviceKind = PointerDeviceKind::touch,
                   .position = {300, 300},
                   .buttons = kPrimaryButton});
    t.sendPointer({.kind = PointerEventKind::up,
                   .pointer = 90,
                   .deviceKind = PointerDeviceKind::touch,
                   .position = {300, 300}});
    // The touch lands at (300, 300), well off the detector, so the change comes from the kind of
    // device and not from a hit. The node is still focused, as the "focus on" below appears
    // without another requestFocus.
    EXPECT_EQ(log, QStringList({u"focus off"_qs}));

    log.clear();
    // Same focus node, but an empty action map, so the activation intent finds no binding.
    t.pumpView(detector(false));
    EXPECT_FALSE(t.sendKey(LogicalKeyboardKey::enter, 0x70028)) << "no action: activation keys do nothing";
    t.hover({10, 10});
    EXPECT_EQ(log, QStringList({u"focus on"_qs, u"hover on"_qs}))
        << "still reports hover (the key brought the highlight mode back)";
}

} // namespace
} // namespace tk
