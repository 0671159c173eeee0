#pragma once

// BuilderRegistry: the element vocabulary in force, read from descriptor documents (format in
// descriptor_readers.h). It answers the lookups of the analyzer and its checks, the object
// parameter resolver, the language services, the inspector and the agents' schema tool.
//
// A registry is filled by its constructors (or by the loader, which builds a fresh one) and then
// only read; a changed vocabulary is a new registry object that holders swap in as a whole.
// Readers share it through std::shared_ptr<const BuilderRegistry>. Used on one engine's thread.
//
// Every table keeps insertion order; writing a key that is present replaces the value and keeps
// the key at its first position.

#include "vocabulary/builder_metadata.h"
#include "async/task.h"
#include "base/result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

// A name-to-int table in insertion order.
using SinceMap = std::vector<std::pair<QString, int>>;

class BuilderRegistry {
public:
    // Loads an imported document's text; nothing when there is none; an error fails the read.
    using AsyncImportLoader =
        std::function<Task<Result<std::optional<QString>>>(QString normalizedPath)>;

    BuilderRegistry();
    ~BuilderRegistry();
    BuilderRegistry(const BuilderRegistry&) = delete;
    BuilderRegistry& operator=(const BuilderRegistry&) = delete;

    // ---- Construction

    // Parses the descriptor source without imports and reads its top-level elements. A format
    // error (error kind "descriptor.format") fails the whole document; no partial registry.
    [[nodiscard]] static Result<std::shared_ptr<BuilderRegistry>> fromQuorl(const QString& source);
    // Parses with imports through the loader (the document's path is `sourcePath`), mounts every
    // element, then reads the top-level elements as fromQuorl does. Macro definitions that came in
    // through imports serve expansion only: the vocabulary is what the document itself declares.
    [[nodiscard]] static Task<Result<std::shared_ptr<BuilderRegistry>>>
    fromQuorlAsync(QString source, AsyncImportLoader loadImport, QString sourcePath);

    // ---- Writers (while reading, and for the loader building a fresh registry)

    void registerBuilder(std::shared_ptr<const BuilderMetadata> metadata);
    void registerValueType(std::shared_ptr<const ValueTypeMetadata> metadata);
    // Stores a copy of `keys` under `name` and returns it.
    const QStringList& registerResolverKeys(const QString& name, const QStringList& keys);
    void registerParserDoc(const QString& parserName, std::vector<ContentBlock> blocks);

    // ---- Lookups

    [[nodiscard]] const BuilderMetadata* getBuilder(const QString& name) const;
    [[nodiscard]] std::shared_ptr<const BuilderMetadata> builderRef(const QString& name) const;
    [[nodiscard]] QStringList builderNames() const;
    [[nodiscard]] std::vector<std::shared_ptr<const BuilderMetadata>> allBuilders() const;
    [[nodiscard]] bool isEmpty() const;
    // Names whose metadata has the flag, in table order.
    [[nodiscard]] QStringList viewportNames() const;
    [[nodiscard]] QStringList sliverNames() const;
    [[nodiscard]] QStringList variantContainerNames() const;
    // Whether some element name begins with `prefix`.
    [[nodiscard]] bool hasBuilderWithPrefix(QStringView prefix) const;

    // The stored keys; empty when `name` is none or unknown.
    [[nodiscard]] QStringList resolverKeysFor(const std::optional<QString>& name) const;
    // Resolver-key sets in table order.
    [[nodiscard]] std::vector<std::pair<QString, QStringList>> allResolverKeys() const;

    [[nodiscard]] const ValueTypeMetadata* getValueType(const QString& name) const;
    [[nodiscard]] std::shared_ptr<const ValueTypeMetadata> valueTypeRef(const QString& name) const;
    [[nodiscard]] QStringList valueTypeNames() const;
    // Always none: no usage is recorded.
    [[nodiscard]] const ValueTypeUsage* usageFor(const QString& name) const;

    [[nodiscard]] const std::vector<ContentBlock>* parserDocs(const QString& parserName) const;
    [[nodiscard]] QStringList parserDocNames() const;

    // Element name to `since`, for the elements that have one, in table order.
    [[nodiscard]] SinceMap elementSince() const;
    // "Element.param" and "Element.param.field" to `since` (one level of fields; a later write of
    // a key replaces the earlier value).
    [[nodiscard]] SinceMap parameterSince() const;

private:
    struct Tables;
    std::unique_ptr<Tables> m_tables;
};

} // namespace quorl
