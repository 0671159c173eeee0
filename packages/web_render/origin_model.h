#pragma once

// OriginModel: where each variable of one compiled page lives. A variable's value is settled when
// the page compiles (`constant`), changes in the browser (`clientMutated`), or comes from the
// browser's storage (`storage`). The model also names every client variable in the page script's
// state object.
//
// Keys are deterministic: a variable's key is its name and a number the model gives it in the
// order it meets variables on the page (not the engine-wide variable id), so the same page
// compiles to the same script whatever was compiled before it.
//
// One model per page compile, made by analyze() and dropped with the page state; used on the
// compiling engine's thread only.

#include "base/value.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace quorl {

class QuorlElement;
class QuorlSubscribeVariable;

enum class VarOrigin { constant, clientMutated, storage };

class OriginModel {
public:
    using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

    // The model of a page: the variables its elements' named parameters hold (macro definitions
    // left out), those that some handler writes, and those that Storage elements declare.
    [[nodiscard]] static OriginModel analyze(const QuorlElement& root);
    // Adds the variables of an element tree built later (an item template instance).
    void absorb(const QuorlElement& tree);
    // Marks the given variables that are page variables as changed in the browser.
    void markClientMutated(const std::vector<VariableRef>& variables);
    // Registers a value the page script produces itself, starting from `initial`.
    void addClientData(const VariableRef& variable, Value initial);

    [[nodiscard]] VarOrigin originOf(const QuorlSubscribeVariable& variable) const;
    [[nodiscard]] bool isStorage(const QuorlSubscribeVariable& variable) const;
    [[nodiscard]] bool isSessionScoped(const QuorlSubscribeVariable& variable) const;
    [[nodiscard]] bool isPageVariable(const QuorlSubscribeVariable& variable) const;
    // name (else "v") + "_" + the variable's number on this page.
    [[nodiscard]] QString jsKey(const QuorlSubscribeVariable& variable) const;
    // The name the variable was first met under ("d" for client data), or the empty text.
    [[nodiscard]] QString nameOf(const QuorlSubscribeVariable& variable) const;
    // The value the page script starts the variable from.
    [[nodiscard]] Value initialValue(const QuorlSubscribeVariable& variable) const;
    [[nodiscard]] const std::vector<VariableRef>& pageVariables() const { return m_pageVariables; }
    [[nodiscard]] const std::vector<VariableRef>& clientMutated() const { return m_clientMutated; }

private:
    struct Facts {
        bool page = false;
        bool clientMutated = false;
        bool storage = false;
        bool sessionScoped = false;
        bool hasName = false;
        QString name;
        bool hasInitial = false;
        Value initial;
    };

    void scan(const QuorlElement& element, std::vector<VariableRef>& found,
              std::vector<VariableRef>& written);
    Facts& factsOf(const VariableRef& variable);
    const Facts* findFacts(const QuorlSubscribeVariable& variable) const;
    void addPageVariable(const VariableRef& variable);
    void addClientMutated(const VariableRef& variable);

    QHash<const QuorlSubscribeVariable*, Facts> m_facts;
    // Keeps every variable the model knows alive and numbered in the order met.
    mutable QHash<const QuorlSubscribeVariable*, std::int64_t> m_numbers;
    mutable std::vector<VariableRef> m_known;
    std::vector<VariableRef> m_pageVariables;
    std::vector<VariableRef> m_clientMutated;
};

} // namespace quorl
