/*
 * Turns the top-level elements of descriptor documents into lookup tables and answers queries from
 * them. Both construction paths parse a source and give the root to readTopLevel, which passes the
 * elements it keeps to readTopLevelElement; that picks a reader by element name and stores the
 * result through the register functions. The asynchronous path also resolves imports and mounts
 * the tree first. The tables sit together in Tables, where lookups go through a hash while
 * listings follow first registration. Raw pointers and references handed out lead into stored
 * data, so a later write can end their validity.
 */
#include "vocabulary/builder_registry.h"

#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "vocabulary/descriptor_readers.h"

namespace quorl {

namespace {

// A table from name to value that keeps the order in which names were first written.
template <class V> class OrderedTable {
public:
    // The key list and the hash hold the same keys: a new key goes into both, a known key only has
    // its value replaced. Writing a, b and then a again leaves the keys a, b with the second value
    // of a.
    void put(const QString& key, V value)
    {
        auto found = m_values.find(key);
        if (found != m_values.end()) {
            found.value() = std::move(value);
            return;
        }
        m_keys.append(key);
        m_values.insert(key, std::move(value));
    }
    // The pointer leads into the hash and holds only until the next put, since an insertion can
    // move stored values.
    const V* find(const QString& key) const
    {
        auto found = m_values.constFind(key);
        return found == m_values.constEnd() ? nullptr : &found.value();
    }
    const QStringList& keys() const { return m_keys; }
    bool isEmpty() const { return m_keys.isEmpty(); }
    template <class F> void forEach(F&& visit) const
    {
        // Dereferencing find unchecked relies on each listed key having a value. The visitor must
        // not write to the same table, as that could change the list being walked.
        for (const QString& key : m_keys)
            visit(key, *find(key));
    }

private:
    QStringList m_keys;
    QHash<QString, V> m_values;
};

// A SinceMap under construction: a later write of a key replaces its value in place.
class SinceMapBuilder {
public:
    // m_positions maps a key to its index in m_entries, so a rewrite needs no search. Putting A.x
    // with 3, A.y with 4 and A.x with 5 gives A.x 5, then A.y 4.
    void put(const QString& key, int since)
    {
        auto found = m_positions.constFind(key);
        if (found != m_positions.constEnd()) {
            m_entries[found.value()].second = since;
            return;
        }
        // The size is read before the entry is appended, so it is the index the new entry will
        // get.
        m_positions.insert(key, m_entries.size());
        m_entries.emplace_back(key, since);
    }
    // Moves the entries out but leaves the positions behind, so nothing may be put after this
    // call.
    SinceMap take() { return std::move(m_entries); }

private:
    SinceMap m_entries;
    QHash<QString, std::size_t> m_positions;
};

const QLatin1StringView kValueTypePrefix("@QuorlValueParser.");

// Reads one top-level element into the registry; other elements are ignored.
Result<void> readTopLevelElement(const QuorlElement& element, BuilderRegistry& registry)
{
    const QString& name = element.name();
    if (name == u"Builder") {
        TRY_ASSIGN(metadata, readBuilderMetadata(element));
        registry.registerBuilder(std::make_shared<const BuilderMetadata>(std::move(metadata)));
    } else if (name == u"ParserDoc") {
        TRY_ASSIGN(doc, readParserDoc(element));
        // A doc without a parser name or without blocks is dropped without an error.
        if (!doc.parserName.isEmpty() && !doc.blocks.empty())
            registry.registerParserDoc(doc.parserName, std::move(doc.blocks));
    } else if (name == u"ResolverKeys") {
        // Positional values that are not strings are passed over. The first string names the
        // resolver and the rest are its keys: "a", "b", "c" registers b and c under a. A lone name
        // registers nothing, so it cannot clear a list stored earlier.
        QStringList texts;
        for (const Value& value : element.positionalParams()) {
            if (value.isString())
                texts.append(value.toString());
        }
        if (texts.size() >= 2) {
            const QString resolverName = texts.takeFirst();
            registry.registerResolverKeys(resolverName, texts);
        }
    } else if (element.kind() == QuorlElementKind::Macros && name.startsWith(kValueTypePrefix)) {
        // Kind and prefix must both match to get here; a macro definition with another name leaves
        // the registry unchanged.
        TRY_ASSIGN(valueType, readValueTypeMetadata(element));
        registry.registerValueType(std::make_shared<const ValueTypeMetadata>(std::move(valueType)));
    }
    return {};
}

enum class ImportedDefinitions { Read, Skip };

Result<std::shared_ptr<BuilderRegistry>> readTopLevel(const QuorlRootElement& root,
                                                      ImportedDefinitions imported)
{
    // The registry stays local until the loop ends, so an error discards it and no caller sees a
    // half-filled one.
    auto registry = std::make_shared<BuilderRegistry>();
    for (const QuorlElementRef& element : root.children()) {
        // The macro definitions of imported documents join the root's top level. They are there
        // for expansion; the vocabulary is what the document itself declares, so that its own
        // value types are not overridden by those of the documents it imports.
        if (imported == ImportedDefinitions::Skip && element->sourcePath() != root.sourcePath())
            continue;
        TRY(readTopLevelElement(*element, *registry));
    }
    return registry;
}

} // namespace

// Defined here so that the header needs only the declaration. The constructor and destructor must
// stay below it, because unique_ptr needs the complete type to delete the object.
struct BuilderRegistry::Tables {
    OrderedTable<std::shared_ptr<const BuilderMetadata>> builders;
    OrderedTable<std::vector<ContentBlock>> parserDocs;
    OrderedTable<std::shared_ptr<const ValueTypeMetadata>> valueTypes;
    OrderedTable<QStringList> resolverKeys;
    // Never written: no usage is recorded.
    OrderedTable<ValueTypeUsage> usages;
};

BuilderRegistry::BuilderRegistry()
    : m_tables(std::make_unique<Tables>())
{}

BuilderRegistry::~BuilderRegistry() = default;

// ---- Construction

Result<std::shared_ptr<BuilderRegistry>> BuilderRegistry::fromQuorl(const QString& source)
{
    std::shared_ptr<QuorlRootElement> root = QuorlElementParser::fromString(source);
    return readTopLevel(*root, ImportedDefinitions::Read);
}

Task<Result<std::shared_ptr<BuilderRegistry>>>
BuilderRegistry::fromQuorlAsync(QString source, AsyncImportLoader loadImport, QString sourcePath)
{
    auto parsing = QuorlElementParser::asyncFromString(std::move(source), std::move(sourcePath),
                                                       std::move(loadImport));
    Result<std::shared_ptr<QuorlRootElement>> parsed = co_await std::move(parsing);
    if (!parsed)
        co_return tl::unexpected<Error>(parsed.error());
    std::shared_ptr<QuorlRootElement> root = std::move(*parsed);

    // Mounting puts macro arguments and mount parameters in place before the tree is read.
    if (Result<void> mounted = mountSubtree(root); !mounted)
        co_return tl::unexpected<Error>(mounted.error());
    co_return readTopLevel(*root, ImportedDefinitions::Skip);
}

// ---- Writers

void BuilderRegistry::registerBuilder(std::shared_ptr<const BuilderMetadata> metadata)
{
    if (!metadata)
        return;
    // The name is copied first because the evaluation order of arguments is unspecified: reading
    // metadata->name in the call that moves metadata could go through an emptied pointer. The null
    // check above lets code that walks the table dereference its entries.
    const QString name = metadata->name;
    m_tables->builders.put(name, std::move(metadata));
}

void BuilderRegistry::registerValueType(std::shared_ptr<const ValueTypeMetadata> metadata)
{
    if (!metadata)
        return;
    const QString name = metadata->name;
    m_tables->valueTypes.put(name, std::move(metadata));
}

const QStringList& BuilderRegistry::registerResolverKeys(const QString& name,
                                                         const QStringList& keys)
{
    m_tables->resolverKeys.put(name, keys);
    // Looked up after the write, so the reference is to the stored copy and not to the argument.
    // It holds until the next write to this table.
    return *m_tables->resolverKeys.find(name);
}

void BuilderRegistry::registerParserDoc(const QString& parserName, std::vector<ContentBlock> blocks)
{
    m_tables->parserDocs.put(parserName, std::move(blocks));
}

// ---- Lookups

const BuilderMetadata* BuilderRegistry::getBuilder(const QString& name) const
{
    // The table stores shared pointers, so find gives a pointer to a pointer. The result does not
    // own the metadata; builderRef is for callers that must keep it beyond the registry or a
    // replacement of the entry.
    const auto* found = m_tables->builders.find(name);
    return found ? found->get() : nullptr;
}

std::shared_ptr<const BuilderMetadata> BuilderRegistry::builderRef(const QString& name) const
{
    const auto* found = m_tables->builders.find(name);
    return found ? *found : nullptr;
}

QStringList BuilderRegistry::builderNames() const
{
    return m_tables->builders.keys();
}

std::vector<std::shared_ptr<const BuilderMetadata>> BuilderRegistry::allBuilders() const
{
    std::vector<std::shared_ptr<const BuilderMetadata>> builders;
    builders.reserve(std::size_t(m_tables->builders.keys().size()));
    m_tables->builders.forEach(
        [&builders](const QString&, const std::shared_ptr<const BuilderMetadata>& metadata) {
            builders.push_back(metadata);
        });
    return builders;
}

bool BuilderRegistry::isEmpty() const
{
    // Only builders count: a registry with nothing but value types, resolver keys or parser docs
    // is empty by this test.
    return m_tables->builders.isEmpty();
}

namespace {

QStringList namesWhere(const OrderedTable<std::shared_ptr<const BuilderMetadata>>& builders,
                       bool BuilderMetadata::*flag)
{
    QStringList names;
    builders.forEach([&](const QString& name, const std::shared_ptr<const BuilderMetadata>& meta) {
        if ((*meta).*flag)
            names.append(name);
    });
    return names;
}

} // namespace

QStringList BuilderRegistry::viewportNames() const
{
    return namesWhere(m_tables->builders, &BuilderMetadata::viewport);
}

QStringList BuilderRegistry::sliverNames() const
{
    return namesWhere(m_tables->builders, &BuilderMetadata::sliver);
}

QStringList BuilderRegistry::variantContainerNames() const
{
    return namesWhere(m_tables->builders, &BuilderMetadata::variantContainer);
}

bool BuilderRegistry::hasBuilderWithPrefix(QStringView prefix) const
{
    // The hash cannot answer a prefix question, so this walks the names and stops at the first
    // match.
    for (const QString& name : m_tables->builders.keys()) {
        if (name.startsWith(prefix))
            return true;
    }
    return false;
}

QStringList BuilderRegistry::resolverKeysFor(const std::optional<QString>& name) const
{
    if (!name)
        return {};
    const QStringList* keys = m_tables->resolverKeys.find(*name);
    return keys ? *keys : QStringList();
}

std::vector<std::pair<QString, QStringList>> BuilderRegistry::allResolverKeys() const
{
    std::vector<std::pair<QString, QStringList>> sets;
    m_tables->resolverKeys.forEach(
        [&sets](const QString& name, const QStringList& keys) { sets.emplace_back(name, keys); });
    return sets;
}

const ValueTypeMetadata* BuilderRegistry::getValueType(const QString& name) const
{
    const auto* found = m_tables->valueTypes.find(name);
    return found ? found->get() : nullptr;
}

std::shared_ptr<const ValueTypeMetadata> BuilderRegistry::valueTypeRef(const QString& name) const
{
    const auto* found = m_tables->valueTypes.find(name);
    return found ? *found : nullptr;
}

QStringList BuilderRegistry::valueTypeNames() const
{
    return m_tables->valueTypes.keys();
}

const ValueTypeUsage* BuilderRegistry::usageFor(const QString& name) const
{
    return m_tables->usages.find(name);
}

const std::vector<ContentBlock>* BuilderRegistry::parserDocs(const QString& parserName) const
{
    return m_tables->parserDocs.find(parserName);
}

QStringList BuilderRegistry::parserDocNames() const
{
    return m_tables->parserDocs.keys();
}

SinceMap BuilderRegistry::elementSince() const
{
    SinceMap since;
    m_tables->builders.forEach(
        [&since](const QString& name, const std::shared_ptr<const BuilderMetadata>& metadata) {
            // Appending directly is enough, as a builder name occurs once in the table.
            // parameterSince needs SinceMapBuilder because the params of one builder may repeat a
            // name.
            if (metadata->since)
                since.emplace_back(name, *metadata->since);
        });
    return since;
}

SinceMap BuilderRegistry::parameterSince() const
{
    SinceMapBuilder since;
    m_tables->builders.forEach(
        [&since](const QString& name, const std::shared_ptr<const BuilderMetadata>& metadata) {
            for (const ParamDescriptor& param : metadata->params) {
                // For a builder Card with a param border, the key is Card.border, and its field
                // width gets Card.border.width.
                const QString paramKey = name + u'.' + param.name;
                if (param.since)
                    since.put(paramKey, *param.since);
                // Fields are visited even when the param itself has no since value.
                if (!param.fields)
                    continue;
                for (const ParamDescriptor& field : *param.fields) {
                    if (field.since)
                        since.put(paramKey + u'.' + field.name, *field.since);
                }
            }
        });
    return since.take();
}

} // namespace quorl
