#pragma once

// The nine built-in namespaces whose methods expressions call as namespace.method(…)
// (records.add, navigator.show, theme.toggle): their methods, signatures, help texts and the
// runtime version that introduced each. The renderers implement the calls; the analyzer, code
// completion, the schema tool, the web compiler and the runtime-requirement check read this one
// description.
//
// Constant data for the life of the process; thread-safe.

#include "element_parser/expressions/expression_function.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorl {

struct QuorlNamespaceMethod {
    QString name;
    // Replaces the namespace's version for this method when present.
    std::optional<std::int64_t> since;
    QuorlFnSignature signature;
    QString help;

    // The one-line signature under the namespace's name: "records.add(table, item)", a callback
    // parameter as "(name){…}", "arg" and the 1-based position for an unnamed parameter, a last
    // "…" for a variadic method.
    [[nodiscard]] QString signatureLine(const QString& namespaceName) const;
};

struct QuorlNamespace {
    QString name;
    // Paragraphs separated by a blank line.
    QString help;
    std::vector<QuorlNamespaceMethod> methods;
    // The runtime version that introduced the namespace; 1 means always there.
    std::int64_t since = 1;

    // The method of that exact name, or null.
    [[nodiscard]] const QuorlNamespaceMethod* operator[](const QString& methodName) const;
    // The method names in declaration order.
    [[nodiscard]] QStringList methodNames() const;
};

// The one-line signature of a call of `callee` (a function name, or a namespace name, "." and a
// method name) as signatureLine writes it.
[[nodiscard]] QString quorlSignatureLine(const QString& callee, const QuorlFnSignature& signature);

// The nine namespaces in their documented order.
[[nodiscard]] const std::vector<QuorlNamespace>& quorlNamespaces();
// The namespace of that exact (case-sensitive) name, or null.
[[nodiscard]] const QuorlNamespace* quorlNamespace(const QString& name);
// The method named "namespace.method" (split at the first point), or null.
[[nodiscard]] const QuorlNamespaceMethod* quorlNamespaceMethod(const QString& qualifiedName);
// The runtime version a call of "namespace.method" requires: the method's own version, else the
// namespace's; nothing for an unknown name or a version below 2.
[[nodiscard]] std::optional<std::int64_t>
quorlNamespaceRuntimeRequirement(const QString& qualifiedName);

// "QuorlArgType." followed by the type's name ("QuorlArgType.collection").
[[nodiscard]] QString argTypeText(QuorlArgType type);

} // namespace quorl
