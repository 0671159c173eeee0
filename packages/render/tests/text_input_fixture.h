#pragma once

// A fixture for the text input elements: markup shown through the page pipeline, then driven by
// the tester's typing, keys and taps, with the document's variables at hand.

#include "element_test_support.h"

#include "render/builders/inputs/text_field_state.h"
#include "render/components/input_controller.h"

#include "base/value_text.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/material/text_field.h"

#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/text_editing_controller.h"

namespace quorl::testing {

class TextInputTest : public ElementsTest {
protected:
    std::shared_ptr<QuorlSubscribeVariable> variable(const QString& name) const
    {
        return quorlVariableOf(root->params().value(Value(name)));
    }
    Value valueOf(const QString& name) const { return variable(name)->value(); }
    void set(const QString& name, Value value)
    {
        variable(name)->setValue(std::move(value));
        tester.pump();
    }
    // The controller of the index-th editable text in the tree.
    tk::TextEditingController& controller(std::size_t index = 0) const
    {
        const auto fields = viewsOf<tk::EditableText>();
        EXPECT_GT(fields.size(), index);
        return *fields.at(index)->props().controller;
    }
    const tk::EditableText::Props& editable(std::size_t index = 0) const
    {
        return viewsOf<tk::EditableText>().at(index)->props();
    }
    // Taps the text inside the view keyed with the text, so that its field takes the keyboard.
    void tapKey(const QString& key)
    {
        tester.tap(tk::Finder::descendant(tk::Finder::byKey(Value(key)),
                                          tk::Finder::byType<tk::EditableText>()));
        // Past the double-tap wait, so the tap counts as a single one.
        tester.pump(Duration::fromMilliseconds(500));
    }
    void type(const QString& text)
    {
        for (const QChar c : text) {
            tester.binding().handleTextInput({.commit = QString(c)});
            tester.pump();
        }
    }
    bool press(std::uint64_t key, int modifiers = 0)
    {
        const bool handled = tester.sendKey(key, 0, modifiers);
        tester.pump();
        return handled;
    }
    // Counts the listener calls of the variable from now on.
    void countCalls(const QString& name)
    {
        m_counter = makeQuorlListener([this] { ++calls; });
        variable(name)->addListener(m_counter);
    }

    int calls = 0;

private:
    QuorlListener m_counter;
};

} // namespace quorl::testing
