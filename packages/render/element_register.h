#pragma once

// QuorlRegister: the table from element name to element builder (builder_kinds.h) that the
// pipeline looks names up in. registerDefault() fills a register with the fixed vocabulary in its
// fixed order, plus the entries whose services the host installed (storage, HTTP, data loading,
// records); plug-ins then add their own builders with addAllBuilders, and a builder added under a
// name that is already there takes that name's place.
//
// The engine's shared register is instance(): made by registerDefault() on first use and kept for
// the engine's life. Because registerDefault() reads the host hooks when it runs, hosts install
// their hooks (hooks()) before anything asks for the instance.
//
// Per engine: instance() and hooks() live in the engine's context. A register is used on its
// engine's thread only.

#include "render/builder_kinds.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace quorl {

struct QuorlHostHooks;
struct QuorlRuntimeScope;

class QuorlRegister {
public:
    QuorlRegister();
    ~QuorlRegister();
    QuorlRegister(const QuorlRegister&) = delete;
    QuorlRegister& operator=(const QuorlRegister&) = delete;

    // A new register with the default vocabulary, reading the host hooks as they are now. Also
    // registers the expression functions (the built-in ones, then the renderer's "action") and
    // the ambient APIs of the navigator, file, input, consent and analytics controllers.
    [[nodiscard]] static std::shared_ptr<QuorlRegister> registerDefault();
    // The engine's shared register, made with registerDefault() on first use.
    [[nodiscard]] static QuorlRegister& instance();
    // The engine's register if it was made, else null (nothing is made).
    [[nodiscard]] static QuorlRegister* existingInstance();
    // The engine's host hooks.
    [[nodiscard]] static QuorlHostHooks& hooks();
    // The engine's runtime scopes by id (runtime_scope.h), empty at first.
    [[nodiscard]] static QHash<QString, std::shared_ptr<QuorlRuntimeScope>>& scopes();

    // Adds builders by their names, in order: a name already present keeps its place and takes the
    // new builder; a new name is appended. When the list names one element twice, the later wins.
    void addAllBuilders(const std::vector<QuorlElementBuilderRef>& builders);
    // The builder registered under exactly that name (case-sensitive), or null.
    [[nodiscard]] QuorlElementBuilder* getBuilder(const QString& name) const;
    // The same as a shared reference, for views that keep the builder.
    [[nodiscard]] QuorlElementBuilderRef builderRef(const QString& name) const;
    // The names whose builder is a variant container, in register order.
    [[nodiscard]] QStringList variantContainerNames() const;

    // The names in register order.
    [[nodiscard]] QStringList names() const;
    [[nodiscard]] std::size_t size() const { return m_builders.size(); }

private:
    std::vector<QuorlElementBuilderRef> m_builders;
    QHash<QString, std::size_t> m_indexByName;
};

} // namespace quorl
