/*
 * Builds a document's outline in two steps and writes it as JSON. getSymbols flattens the named
 * elements into a list in the order the result visits them, and buildHierarchy nests that list by
 * start column alone, so the parser's own tree plays no part. Nameless elements are skipped, and
 * what stands below them joins the nearest open entry further left. Releasing a symbol and writing
 * its JSON both use an explicit list of pending work instead of recursion.
 */
#include "analyzer/symbols/document_symbols_provider.h"

#include "analyzer/analysis_result.h"
#include "analyzer/range_json.h"
#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/markup/element.h"

namespace quorl {

namespace {

struct FlatSymbol {
    QString name;
    DocumentSymbolKind kind;
    SourceRange range;
    int column;
};

DocumentSymbolKind kindOf(const QuorlElement& element)
{
    if (element.kind() == QuorlElementKind::Macros)
        return DocumentSymbolKind::macro;
    if (element.name() == u"import")
        return DocumentSymbolKind::import_;
    return DocumentSymbolKind::element;
}

// Each entry's children are the following entries that start further right, up to the first that
// starts at its column or left of it: a stack of open entries gives every entry its parent.
std::vector<DocumentSymbol> buildHierarchy(std::vector<FlatSymbol> flat)
{
    // Marks an entry without a parent; no index into the list can reach this value.
    constexpr std::size_t kTop = std::size_t(-1);
    std::vector<std::size_t> parentOf(flat.size(), kTop);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < flat.size(); ++i) {
        // An equal column closes an entry too, which makes the two siblings. With columns 0, 2, 4,
        // 2 the last entry closes those at 4 and 2 and becomes the second child of the one at 0.
        while (!open.empty() && flat[open.back()].column >= flat[i].column)
            open.pop_back();
        if (!open.empty())
            parentOf[i] = open.back();
        open.push_back(i);
    }
    // Children come after their parent: built from the last entry back, each symbol is complete
    // when its parent takes it.
    std::vector<DocumentSymbol> built(flat.size());
    std::vector<std::vector<std::size_t>> childrenOf(flat.size());
    std::vector<std::size_t> top;
    for (std::size_t i = 0; i < flat.size(); ++i)
        (parentOf[i] == kTop ? top : childrenOf[parentOf[i]]).push_back(i);
    // The decrement sits in the condition because the index is unsigned: the body sees size - 1
    // down to 0, and an empty list never enters it.
    for (std::size_t i = flat.size(); i-- > 0;) {
        DocumentSymbol symbol(std::move(flat[i].name), flat[i].kind, flat[i].range);
        symbol.children.reserve(childrenOf[i].size());
        for (std::size_t child : childrenOf[i])
            symbol.children.push_back(std::move(built[child]));
        built[i] = std::move(symbol);
    }
    std::vector<DocumentSymbol> symbols;
    symbols.reserve(top.size());
    for (std::size_t i : top)
        symbols.push_back(std::move(built[i]));
    return symbols;
}

// Leaves the children out; toJson adds them to this map later.
Value ownJson(const DocumentSymbol& symbol)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(u"name"_qs, Value(symbol.name));
    map->insert(u"kind"_qs, Value(documentSymbolKindName(symbol.kind)));
    map->insert(u"range"_qs, rangeJson(symbol.range));
    return Value(std::move(map));
}

} // namespace

QString documentSymbolKindName(DocumentSymbolKind kind)
{
    switch (kind) {
    case DocumentSymbolKind::element:
        return u"element"_qs;
    case DocumentSymbolKind::macro:
        return u"macro"_qs;
    case DocumentSymbolKind::import_:
        return u"import_"_qs;
    }
    return {};
}

DocumentSymbol::DocumentSymbol(QString name, DocumentSymbolKind kind, SourceRange range)
    : name(std::move(name))
    , kind(kind)
    , range(range)
{}

DocumentSymbol::~DocumentSymbol()
{
    // Each symbol hands its children to the list before it is destroyed, so the nested destructor
    // call finds nothing left to release and the call depth stays constant however deep the tree
    // is.
    std::vector<DocumentSymbol> pending = std::move(children);
    while (!pending.empty()) {
        DocumentSymbol last = std::move(pending.back());
        pending.pop_back();
        for (DocumentSymbol& child : last.children)
            pending.push_back(std::move(child));
        last.children.clear();
    }
}

Value DocumentSymbol::toJson() const
{
    // Depth first without recursion: each frame is a symbol and the map its JSON is written to.
    struct Frame {
        const DocumentSymbol* symbol;
        ValueMap* map;
    };
    const Value root = ownJson(*this);
    // The frames hold bare pointers into maps that the root value keeps alive, so filling a
    // frame's map fills the JSON that is returned.
    std::vector<Frame> pending{{this, root.toMap().get()}};
    while (!pending.empty()) {
        const Frame frame = pending.back();
        pending.pop_back();
        if (frame.symbol->children.empty())
            continue;
        auto list = std::make_shared<ValueList>();
        list->reserve(frame.symbol->children.size());
        for (const DocumentSymbol& child : frame.symbol->children)
            list->push_back(ownJson(child));
        // Frames are added once the list is complete; entry i of the list belongs to child i, and
        // the order in which frames are taken does not affect the order of the output.
        for (std::size_t i = 0; i < list->size(); ++i)
            pending.push_back({&frame.symbol->children[i], (*list)[i].toMap().get()});
        frame.map->insert(u"children"_qs, Value(std::move(list)));
    }
    return root;
}

const DocumentSymbolsProvider& DocumentSymbolsProvider::instance()
{
    static const DocumentSymbolsProvider provider;
    return provider;
}

std::vector<DocumentSymbol> DocumentSymbolsProvider::getSymbols(const AnalysisResult& result) const
{
    std::vector<FlatSymbol> flat;
    result.forEachElement(
        [&flat](const std::shared_ptr<QuorlElement>& element, const SourceRange& range) {
            if (element->hasName())
                flat.push_back({element->name(), kindOf(*element), range, range.start.column});
        });
    return buildHierarchy(std::move(flat));
}

} // namespace quorl
