#pragma once

// QuorlExpressionContext: one brace expression, interpolated string or callback body of a markup
// parameter, as the parser collected it. It keeps what compiling needs: the token list, the
// argument names and flags, where the text stands in its document and the element it belongs to.
//
// The parser fills it; QuorlElement::setMountedToWidgetTree hands it to the engine's expression
// runtime (QuorlReactiveRuntime::prepare), which compiles it and fills the reactive side
// (subscriptions and nested contexts), through which listeners of the expression are attached.
//
// Owned by the element that holds it (shared with whoever keeps a prepared expression as a
// value). Used on its engine's thread only.

#include "base/value.h"
#include "element_parser/listenable.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace quorl {

class QuorlElement;

class QuorlExpressionContext : public HostObject, public QuorlListenable {
public:
    QuorlExpressionContext(QStringList argumentNames, bool isCallback, bool isTemplate);
    QuorlExpressionContext(QStringList argumentNames, bool isCallback, bool isTemplate,
                           QStringList ownArgumentNames);

    // ---- What the parser collected

    // The tokens in order: words, one-character punctuation tokens, the quote token ("\"" for
    // both quote characters) and text pieces of interpolated strings.
    QStringList tokens;
    // Names read as callback arguments, including those of enclosing callback literals.
    QStringList argumentNames;
    // Arguments declared by this callback itself; by default the argument names.
    QStringList ownArgumentNames;
    // The expression is a callback body ("(a, b) {...}", or "() {...}").
    bool isCallback = false;
    // The whole token list is template text (a quoted parameter value with interpolations).
    bool isTemplate = false;
    // Document path and offset of the owning element's line; set by the parser when still unset.
    QString sourcePath;
    std::int64_t sourceOffset = -1;
    // The expression's own text in its document: from its opening "{" (or the "$" of an
    // interpolated string) to just after its closing "}" (or quote); -1 when unknown.
    std::int64_t textStart = -1;
    std::int64_t textEnd = -1;

    // The element whose parameter holds this expression, while it lives.
    std::shared_ptr<QuorlElement> owner() const { return m_owner.lock(); }
    void setOwner(const std::shared_ptr<QuorlElement>& owner) { m_owner = owner; }

    // ---- Reactive side, filled when the expression is compiled

    // Every variable the expression reads.
    std::vector<std::shared_ptr<QuorlListenable>> subscriptions;
    // Other expressions it reads, and the bodies of its callback literals.
    std::vector<std::shared_ptr<QuorlExpressionContext>> nestedContexts;

    // Attaches the listener to every subscription, then (recursively) to every nested context.
    void addListener(const QuorlListener& listener) override;
    void removeListener(const QuorlListener& listener) override;

    // ---- Copies

    // A new, unprepared context with the same argument names, flags, tokens and positions; the
    // copy is prepared again on its new element.
    [[nodiscard]] std::shared_ptr<QuorlExpressionContext> deepClone() const;

    // ---- HostObject

    QString typeName() const override;
    QString toText() const override { return typeName(); }

private:
    std::weak_ptr<QuorlElement> m_owner;
};

} // namespace quorl
