#pragma once

// QuorlElement: one element of a parsed markup document, the model that the renderer, the web
// compiler, the analyzer and the tools read. An element carries a name, named and positional
// parameters, brace expressions waiting to be prepared, its source position and its links to
// parent, root and source parent. The concrete kinds (plain, chain, multi-child, object
// parameter, macro definition, macro use, macro expansion, import, root) are in element_kinds.h
// and root_element.h.
//
// Ownership. A tree is owned from its root downwards through shared pointers: a container holds
// its children, an element holds the object elements stored in its parameters, and whoever
// parsed or built the tree holds the root. A tree lives as long as its root is held; elements are
// never freed one by one while the tree is alive except when they are replaced (promotion, macro
// expansion) or dropped. The links upwards, parent() and root(), are plain pointers that are valid
// while the element is part of a live tree: hold the root, not a lone element. Links that may
// outlive what they point at (sourceParent(), clonedFrom(), an expansion's child slot) are weak.
// Expression contexts and variables are shared with whoever reads them.
//
// Threading: an element belongs to the engine that parsed or built it and is used on that
// engine's thread only.

#include "base/result.h"
#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/expressions/variable_scope.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class QuorlElement;
class QuorlRootElement;
class QuorlMacrosElement;
class QuorlExpressionContext;
struct CloneContext;

using QuorlElementRef = std::shared_ptr<QuorlElement>;
// The name of the base of every element; here the element base itself carries it all.
using QuorlContext = QuorlElement;

enum class QuorlElementKind : std::uint8_t {
    Single,        // QuorlSingleElement: a plain element with one child slot
    Chain,         // QuorlChainElement: children nest in order
    MacrosBuilt,   // QuorlMacrosBuiltElement: the expansion of one macro use
    Macros,        // QuorlMacrosElement: a macro definition "@Name"
    FutureLoading, // QuorlFutureLoadingElement: a macro use "$Name" waiting for its definition
    Multi,         // QuorlMultiElement: an element with several children
    Root,          // QuorlRootElement
    Object,        // QuorlObjectElement: an object parameter "#name" or a list item ":#"
    Import,        // QuorlImportElement: an "import" line
};

// An expression as the parser read it, before anything is built from it.
struct QuorlParsedExpression {
    // A callback's argument names, then the tokens in order (as QuorlExpressionContext::tokens
    // describes them), packed into one text: the number of names (two units, high half first),
    // then each name and each token as its length (two units) followed by its characters. One
    // text holds what two lists would hold in a text per word. Empty means no names and no
    // tokens.
    QString packed;
    // From the opening "{" (or the "$" of an interpolated string) to just after the end.
    std::int64_t textStart = -1;
    std::int64_t textEnd = -1;
    bool isCallback = false;
    bool isTemplate = false;

    // Starts a packed form (empty) with the argument names; the tokens follow with appendToken.
    // The form is gathered in a plain buffer (appending to it is inline) and kept as `packed`.
    static void startPacked(std::u16string& packed, const QStringList& argumentNames);
    // Packs one more token onto the packed form.
    static void appendToken(std::u16string& packed, QStringView token);
    // The tokens, unpacked.
    QStringList tokens() const;
    QStringList argumentNames() const;
};

// One unprepared expression of an element, under a parameter name (text, may start with "@") or
// a positional index (integer). A parsed document holds most expressions only as what the parser
// read (`parsed`); the context is made from it on first use (QuorlElement::expressionContext, or
// mounting), so that a document an editor merely holds carries no compiled-form room for them.
struct QuorlExpressionEntry {
    Value key;
    // Null until made; made contexts are shared with whoever asked for them.
    mutable std::shared_ptr<QuorlExpressionContext> context;
    // What the parser read, while `context` is null.
    mutable QuorlParsedExpression parsed;

    bool isMade() const { return context != nullptr; }
    // The tokens, flags and text range, read from whichever form the entry holds.
    QStringList tokens() const;
    QStringList argumentNames() const;
    bool isCallback() const;
    bool isTemplate() const;
    std::int64_t textStart() const;
    std::int64_t textEnd() const;
};

class QuorlElement : public HostObject,
                     public QuorlVariableScope,
                     public std::enable_shared_from_this<QuorlElement> {
public:
    // Offsets are -1 until the parser sets them.
    static constexpr std::int64_t kNoOffset = -1;

    using VariableResolver = std::function<Value(const QString& name)>;
    using ChildVisitor = std::function<void(const QuorlElementRef& child)>;

    ~QuorlElement() override;
    QuorlElement(const QuorlElement&) = delete;
    QuorlElement& operator=(const QuorlElement&) = delete;

    virtual QuorlElementKind kind() const = 0;
    bool isObjectElement() const { return kind() == QuorlElementKind::Object; }
    // Whether the element has a child slot (single, chain, expansion, definition, macro use).
    virtual bool isSingleChild() const { return false; }
    // Whether the element has a list of children (multi element, root).
    virtual bool isMultiChild() const { return false; }

    // ---- Links

    QuorlRootElement* root() const { return m_root; }
    // Null once the parent is gone: an element can outlive its parent when someone keeps it after
    // it left the tree (a replaced object parameter, an element the analyzer recorded).
    QuorlElement* parent() const { return m_parent.get(); }
    // The element whose line this element's line was indented under.
    QuorlElementRef sourceParent() const
    {
        return m_isClone ? cloneSourceParent() : m_origin.lock();
    }
    // Tree depth: the root answers -1, its children 0.
    std::int64_t depth() const { return m_depth; }
    // Depth of the source line the element was written on.
    std::int64_t lineDepth() const { return m_lineDepth; }
    // The element this one was cloned from, while that element lives.
    QuorlElementRef clonedFrom() const { return m_isClone ? m_origin.lock() : nullptr; }
    // The element that took this one's place in the tree when a second child promoted it, while
    // that element lives. Kept only while an observer watches the parse, since only then does
    // anyone hold the replaced element (the analyzer's recorded lines).
    QuorlElementRef promotedTo() const;
    void setPromotedTo(const QuorlElementRef& replacement);
    // Asked when a variable lookup reaches the top of this element's chain.
    const VariableResolver& variableResolver() const;

    void setRoot(QuorlRootElement* root) { m_root = root; }
    void setParent(QuorlElement* parent) { m_parent.set(parent); }
    void setSourceParent(const QuorlElementRef& sourceParent);
    void setDepth(std::int64_t depth) { m_depth = narrowDepth(depth); }
    void setLineDepth(std::int64_t lineDepth) { m_lineDepth = narrowDepth(lineDepth); }
    void setVariableResolver(VariableResolver resolver)
    {
        rareParts().variableResolver = std::move(resolver);
    }

    // ---- Name and markers

    // The first token of the element's line; null until set.
    const QString& name() const { return m_name; }
    bool hasName() const { return !m_name.isNull(); }
    void setName(QString name) { m_name = std::move(name); }
    // The "child" marker: in a macro body, the element that receives a use's child lines.
    bool isChild() const { return m_isChild; }

    // ---- Parameters

    // Parameter name (never "@"-prefixed) to value: a literal, a collection, an object element, a
    // variable, a prepared expression, or null as a placeholder until mount.
    ValueMap& params() { return m_params; }
    const ValueMap& params() const { return m_params; }
    ValueList& positionalParams() { return m_positionalParams; }
    const ValueList& positionalParams() const { return m_positionalParams; }
    // Raw "@"/"$" texts (and collections under "@" keys) by key (text or positional index),
    // resolved at mount.
    ValueMap& mountInitializeParams() { return rareParts().mountInitializeParams; }
    const ValueMap& mountInitializeParams() const;
    // Unprepared expressions by key, in insertion order; prepared at mount. An entry's context
    // may not be made yet: read its parsed form through the entry, or ask expressionContext.
    std::vector<QuorlExpressionEntry>& expressionContexts() { return m_expressionContexts; }
    const std::vector<QuorlExpressionEntry>& expressionContexts() const
    {
        return m_expressionContexts;
    }
    // The context of the expression under `key`, made now if it was not yet; null when there is
    // no such expression.
    std::shared_ptr<QuorlExpressionContext> expressionContext(const Value& key) const;
    // Whether an unprepared expression stands under `key` (makes nothing).
    bool hasExpression(const Value& key) const;
    // Names that "@name" values declare, in insertion order, without repeats.
    const QStringList& boundVariableNames() const;
    // The parameter whose expression is being prepared; a lookup of that name skips this element.
    // Null otherwise.
    QString evaluatingParam() const;
    bool isMountedToWidgetTree() const { return m_isMounted; }

    // ---- Renderer slot

    // What the renderer built from this element (its view, or a route's description), kept for
    // the element's life so that a rebuild of the parent reuses it. Empty until the renderer
    // fills it; only the renderer writes or reads it, and only it knows the type.
    const std::shared_ptr<const void>& rendererSlot() const { return m_rendererSlot; }
    void setRendererSlot(std::shared_ptr<const void> built) { m_rendererSlot = std::move(built); }

    // ---- Source position (set by the parser when the document has a path)

    const QString& sourcePath() const { return *m_sourcePath; }
    // Offset of the first character of the element's line after its indentation.
    std::int64_t sourceOffset() const { return m_sourceOffset; }
    // Where the parser finished the element's own lines.
    std::int64_t headerEndOffset() const { return m_headerEndOffset; }
    void setSourcePath(const QString& path);
    void setSourceOffset(std::int64_t offset) { m_sourceOffset = offset; }
    void setHeaderEndOffset(std::int64_t offset) { m_headerEndOffset = offset; }

    // ---- Filling parameters (the parser's entries, in line order)
    //
    // The pending key is the (unpacked) text of the last token ended by ":"; whoever reads the line
    // keeps it, and the next value consumes it (leaves it null). A null key means none.

    // Takes one token of the element's line: the name, a positional value, or the value of the
    // pending key.
    virtual void setKeyOrValue(const QString& text, QString& pendingKey);
    // Stores the value of a quoted or numeric token as setKeyOrValue would store it, made by the
    // caller (from the token, with parseLiteralValue's meaning): under
    // the pending key, or as the next positional value. Only for an element with a name, not the
    // root, and a pending key that is null or not an "@" key (those keep the token's text).
    void setLiteralValue(Value value, QString& pendingKey);
    // Stores a list or map literal under the pending key, or appends it as a positional value.
    void setCollectionValue(Value value, QString& pendingKey);
    // Stores an unprepared expression under the pending key, or under the next positional index
    // with a null placeholder.
    void setExpressionContext(std::shared_ptr<QuorlExpressionContext> context, QString& pendingKey);
    // The same for an expression as the parser read it; its context is made on first use, with
    // this element as owner and this element's source path and offset as the expression's.
    void setParsedExpression(QuorlParsedExpression expression, QString& pendingKey);
    // Copies a macro definition's parameters, mount entries and bound names, and deep copies of
    // its expressions.
    void copyParamsFromMacros(const QuorlElement& definition);

    // ---- Mounting

    // Turns raw "@"/"$" values into variables and values and prepares expressions, once, before
    // the element is built into a view. Macro definitions are left alone. Fails when preparing
    // an expression fails (the element then stays mounted with what was prepared so far).
    [[nodiscard]] Result<void> setMountedToWidgetTree();
    // Keys of "@" mount entries without the "@" (empty after mounting).
    QStringList reactiveParamNames() const;
    // reactiveParamNames, then the names of parameters that hold variables, without repeats.
    QStringList reactiveVariableNames() const;

    // ---- Lookups

    bool hasVariable(const QString& name) const override;
    // The value of a variable visible from this element: its own parameters (except the one being
    // prepared), then its parent's, up to the root, its variableResolver, and the engine's ambient
    // resolver. A dotted name reads a member of the head's value. Null when nothing knows it.
    Value getVariableValue(const QString& name) const override;
    // The macro definition visible under `name` ("@" included), or null.
    std::shared_ptr<QuorlMacrosElement> getMacrosElement(const QString& name) const;
    // The value a literal token stands for; "$name" reads a variable from the parent's chain (null
    // when it names this element or one that encloses it, which this element cannot hold).
    Value parseStringValue(const QString& text) const override;
    // The full name for a packed alias (also after "@" or "$"); the text itself when the document
    // is not packed or the alias is unknown.
    QString getParseKeyOrValue(const QString& text) const override;
    // The limits of the root the element belongs to; none without a root.
    std::optional<QuorlLimits> documentLimits() const override;
    // The element whose variables an expression of this element sees.
    virtual const QuorlElement& expressionScopeFor() const { return *this; }

    // ---- Tree

    // Attaches an element below this one. The default (object and import elements) gives it its
    // links but stores it nowhere.
    virtual void addChild(const QuorlElementRef& element);
    // Puts `replacement` in `old`'s place and moves `old`'s content into it. Returns false when
    // `old` is not one of this element's children.
    virtual bool replaceChild(QuorlElement& old, const QuorlElementRef& replacement);
    // Takes `old`'s place (parent, root, depths, source parent) and content: name, markers,
    // positions, parameters (added over this element's own), mount entries, expressions, bound
    // names; `old`'s positional values overwrite this element's index by index. Object elements
    // that `old` held are re-parented here. Used by replaceChild.
    void adoptPlaceAndContentOf(QuorlElement& old);
    // Moves `old`'s parameters, positional values, mount entries, expressions and bound names
    // here, leaving `old` without them; made expressions are re-owned. For a replacement that
    // nobody can read `old` after (see QuorlRootElement::isParsingUnwatched); adopting `old`
    // afterwards then copies nothing but its place.
    void takeContentOf(QuorlElement& old);
    // The children in order (child slot or list), as a snapshot.
    virtual std::vector<QuorlElementRef> childElements() const { return {}; }
    // Appends childElements() to `into`, for walks that keep one list for the whole tree.
    virtual void appendChildElements(std::vector<QuorlElementRef>& into) const
    {
        std::vector<QuorlElementRef> children = childElements();
        into.insert(into.end(), std::make_move_iterator(children.begin()),
                    std::make_move_iterator(children.end()));
    }
    // Whether the element is one of this element's children.
    virtual bool holdsChild(const QuorlElement&) const { return false; }
    // Calls the visitor for each child in order; fails when the children change meanwhile.
    [[nodiscard]] virtual Result<void> visitChildElements(const ChildVisitor& visitor) const;
    // The depth an element added now with addChild would get.
    virtual std::int64_t depthForNewChild() const { return std::int64_t(m_depth) + 1; }
    // A fresh, empty element of the same class.
    [[nodiscard]] virtual Result<QuorlElementRef> createElement() const = 0;
    // A deep copy under `newParent`, counted against the context's budget.
    [[nodiscard]] Result<QuorlElementRef> clone(CloneContext& context,
                                                QuorlElement& newParent) const;

    // ---- Debug text

    // " params: {0: "hi", color: "red"}", or empty without parameters.
    QString paramsToString() const;
    virtual QString toString() const;

    // ---- HostObject

    QString typeName() const override;
    QString toText() const override { return toString(); }

protected:
    QuorlElement();

    // Copies this element's own content into `copy` (already created under `newParent`) and
    // clones its children and object parameters.
    [[nodiscard]] virtual Result<void> deepClone(CloneContext& context, QuorlElement& newParent,
                                                 QuorlElement& copy) const;
    // Sets the links of an element attached below this one at `depth`.
    void linkChild(QuorlElement& child, std::int64_t depth);
    // The text a copy of this element carries, in UTF-16 units (its name, parameter keys and
    // values, expression tokens), for the expansion budget; elements it holds count on their own.
    std::int64_t ownTextUnits() const;

    // Records a raw "@"/"$" value under a key (text or positional index).
    void addMountInitializeParam(const Value& key, const QString& rawValue);
    void addBoundVariableName(const QString& name);
    void setIsChild(bool isChild) { m_isChild = isChild; }

private:
    // What few elements have (a resolver, raw "@"/"$" values, bound names), kept apart so that the
    // others do not carry room for it; made on first use.
    struct RareParts {
        VariableResolver variableResolver;
        // Mostly one or two raw values an element.
        ValueMapWithRoom<2> mountInitializeParams;
        QStringList boundVariableNames;
        // The source parent of a clone (m_origin holds what it was cloned from).
        std::weak_ptr<QuorlElement> cloneSourceParent;
        // The multi-child element that replaced this one (promotedTo).
        std::weak_ptr<QuorlElement> promotedTo;
    };
    RareParts& rareParts();
    // The entry's context, made from its parsed form when it has none yet.
    const std::shared_ptr<QuorlExpressionContext>&
    contextOf(const QuorlExpressionEntry& entry) const;
    // An empty entry under the pending key (with a null parameter placeholder), or under the next
    // positional index (with a null positional placeholder), for the caller to fill.
    QuorlExpressionEntry& addExpressionEntry(QString& pendingKey);
    // The entry under `key`, emptied, or a new empty one at the end.
    QuorlExpressionEntry& emptyExpressionEntry(Value key);
    QuorlElementRef cloneSourceParent() const;
    // Makes this element a clone of `original`.
    void setClonedFrom(const QuorlElementRef& original);
    // Replaces the entry under the same key, or appends.
    void setExpressionEntry(QuorlExpressionEntry entry);
    static std::int32_t narrowDepth(std::int64_t depth)
    {
        return std::int32_t(std::clamp<std::int64_t>(depth, INT32_MIN, INT32_MAX));
    }
    // Whether a lookup of `name` skips this element (its expression for `name` is being prepared).
    bool skipsLookupOf(const QString& name) const;

    void mountRawValues();
    [[nodiscard]] Result<void> prepareExpressions();
    [[nodiscard]] Result<void> mountObjectElements();
    Value lookUpPlainName(const QString& name) const;

    // A plain pointer to the parent, checked against the parent's lifetime when the parent is
    // owned through a shared pointer (as every parsed element is). A parent that is not (built on
    // the stack by a caller) leaves m_life empty, which tells it apart from one that expired.
    class ParentLink {
    public:
        QuorlElement* get() const { return isTracked() && m_life.expired() ? nullptr : m_element; }
        void set(QuorlElement* element);

    private:
        bool isTracked() const
        {
            const std::weak_ptr<QuorlElement> none;
            return m_life.owner_before(none) || none.owner_before(m_life);
        }

        QuorlElement* m_element = nullptr;
        std::weak_ptr<QuorlElement> m_life;
    };

    static constexpr std::int32_t kNotEvaluating = -1;

    QuorlRootElement* m_root = nullptr;
    ParentLink m_parent;
    // The source parent of a parsed element, or what a clone (m_isClone) was copied from. Parsed
    // elements are not clones and clones rarely get a source parent, so one link serves both; a
    // clone keeps a source parent in its rare part.
    std::weak_ptr<QuorlElement> m_origin;
    // Depths are bounded far below 2^31 (the nesting limit, the size of a line's indentation);
    // kept narrow, with the flags below them, so an element carries no padding for them.
    std::int32_t m_depth = 0;
    std::int32_t m_lineDepth = 0;
    bool m_isChild = false;
    bool m_isMounted = false;
    bool m_isClone = false;
    // The position in m_expressionContexts of the named expression prepareExpressions is
    // preparing, or kNotEvaluating.
    std::int32_t m_evaluatingEntry = kNotEvaluating;

    QString m_name;
    // Most elements have one or two parameters: those lie in the element itself.
    ValueMapWithRoom<2> m_params;
    ValueList m_positionalParams;
    std::vector<QuorlExpressionEntry> m_expressionContexts;
    std::unique_ptr<RareParts> m_rare;

    // Every element of a document carries its path: one shared text per path (base/shared_texts.h).
    const QString* m_sourcePath;
    std::int64_t m_sourceOffset = kNoOffset;
    std::int64_t m_headerEndOffset = kNoOffset;
    std::shared_ptr<const void> m_rendererSlot;
};

// The element a value holds (an object parameter), or null.
[[nodiscard]] QuorlElementRef elementOf(const Value& value);

// Calls `visit` for `top` and every element below it (children, then object parameters), parents
// before their children, without recursion.
void forEachElementInSubtree(const QuorlElementRef& top,
                             const std::function<void(QuorlElement&)>& visit);

// Mounts every element of the subtree that is not mounted yet, parents before their children;
// stops at the first failure and returns it.
[[nodiscard]] Result<void> mountSubtree(const QuorlElementRef& top);

} // namespace quorl
