/*
 * Turns the words, literals and brace expressions of a markup line into an element's name and
 * parameters, and later into live values. While a document is read, plain values are stored at
 * once, while texts marked with "@" or "$" and expressions are also set aside under their key or
 * index. Mounting then works through what was set aside: raw texts, expressions, and last the
 * object elements held as parameters. Names are looked up outward through the parents and end at a
 * resolver on the topmost element or at the ambient one. Unmounted elements can be cloned below a
 * new parent, and an element can take over the content or the place of another. Expressions stay
 * in a compact packed text until their context is first needed.
 */
#include "element_parser/markup/element.h"

#include "base/shared_texts.h"
#include "base/value_text.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/listenable.h"
#include "element_parser/expressions/markup_errors.h"
#include "element_parser/expressions/quorl_limits.h"
#include "element_parser/expressions/result_limit.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/ambient_resolver.h"
#include "element_parser/markup/clone_context.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/literal_values.h"
#include "element_parser/markup/recent_texts.h"
#include "element_parser/markup/root_element.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <utility>

namespace quorl {

namespace {

// The positional word that marks a macro body's child element.
constexpr QStringView kChildMarker = u"child";

// Whether the text starts with the unit; inline, for the checks made on every token.
bool startsWithUnit(const QString& text, char16_t unit)
{
    // The emptiness test has to come first, as front() needs at least one character.
    return !text.isEmpty() && text.front() == unit;
}

QString withoutLeadingAt(const QString& key)
{
    return startsWithUnit(key, u'@') ? key.mid(1) : key;
}

bool isSigil(QChar c)
{
    return c == u'@' || c == u'$';
}

// A parameter value as the debug text writes it: texts and null in double quotes.
QString debugValueText(const Value& value)
{
    if (value.isString())
        return u'"' + value.toString() + u'"';
    // A null and the text "null" look the same in this output, so it serves for reading and not
    // for telling the two apart.
    if (value.isNull())
        return QStringLiteral("\"null\"");
    return valueToText(value);
}

QString debugKeyText(const Value& key)
{
    return key.isString() ? key.toString() : valueToText(key);
}

// A new reactive variable holding `initial`, as a parameter value.
Value newVariableValue(Value initial)
{
    return Value(HostRef(QuorlSubscribeVariable::create(std::move(initial))));
}

// The element a value holds, directly or as the current value of a variable; null otherwise.
QuorlElementRef heldElement(const Value& value)
{
    // Looks through one variable at most: a variable whose value is itself a variable gives null.
    if (QuorlElementRef element = elementOf(value))
        return element;
    if (std::shared_ptr<QuorlSubscribeVariable> variable = quorlVariableOf(value))
        return elementOf(variable->value());
    return nullptr;
}

// Whether holding `value` in `reader` would close a cycle of ownership: the value is (or holds,
// through its children and parameters) the reader or an element that encloses it. An object
// parameter read back from inside itself ("#box" with "ref: $box" below it) is the plain case;
// two objects reading each other ("#a x:$b", "#b y:$a") the roundabout one. Such a cycle is never
// freed.
bool holdsEnclosingElement(const QuorlElement& reader, const Value& value)
{
    // A value that holds no element cannot close a cycle, so plain texts and numbers leave here
    // before a set is built.
    QuorlElementRef start = heldElement(value);
    if (!start)
        return false;
    // Holds the reader itself and its whole chain of parents, so that the search below needs one
    // set lookup per element.
    QSet<const QuorlElement*> enclosing;
    for (const QuorlElement* element = &reader; element; element = element->parent())
        enclosing.insert(element);
    // Objects may refer to each other, so the search remembers where it has been; without this it
    // could go round forever.
    QSet<const QuorlElement*> seen;
    std::vector<QuorlElementRef> pending{std::move(start)};
    while (!pending.empty()) {
        QuorlElementRef element = std::move(pending.back());
        pending.pop_back();
        if (!element || seen.contains(element.get()))
            continue;
        if (enclosing.contains(element.get()))
            return true;
        seen.insert(element.get());
        // Elements held by variables are followed too, through heldElement. Values without an
        // element add a null entry, which the check at the top of the loop drops.
        for (QuorlElementRef& child : element->childElements())
            pending.push_back(std::move(child));
        for (const Value& held : element->positionalParams())
            pending.push_back(heldElement(held));
        for (const auto& [key, held] : element->params())
            pending.push_back(heldElement(held));
    }
    return false;
}

// Whether `value`, a parameter of `owner`, is an object that `reader` (below `owner`) lies in: the
// object's own expressions that read its name (`#style color:{style == x}`) mean a variable
// further out, not the object they are part of, which would then hold itself.
bool isObjectAround(const QuorlElement& reader, const QuorlElement& owner, const Value& value)
{
    if (!value.isHost())
        return false;
    // Compared as host objects: an element is the object the value holds exactly when its host
    // part is, and asking each value whether it holds an element costs a cast on every lookup.
    const HostObject* held = value.toHost().get();
    // The walk includes the reader but stops before the owner. When the reader is the owner,
    // nothing is compared and the answer is false, so an element can read its own parameters.
    for (const QuorlElement* element = &reader; element && element != &owner;
         element = element->parent()) {
        if (static_cast<const HostObject*>(element) == held)
            return true;
    }
    return false;
}

// Adds every entry of `from` to `into`, replacing equal keys.
void mergeInto(ValueMap& into, const ValueMap& from)
{
    // An empty target takes the whole map in one copy, which gives the same result as inserting
    // the entries one by one.
    if (into.empty()) {
        into = from;
        return;
    }
    for (const auto& [key, value] : from)
        into.insert(key, value);
}

// Puts a value at a positional index, appending when the list is shorter.
void placePositional(ValueList& positional, const Value& key, Value value)
{
    // A key that is not an integer counts as -1 and so appends. With two values in the list, key 1
    // replaces the second, while key 5 appends at index 2: gaps are not filled.
    std::int64_t index = key.isInt() ? key.toInt() : -1;
    if (index >= 0 && index < std::int64_t(positional.size()))
        positional[std::size_t(index)] = std::move(value);
    else
        positional.push_back(std::move(value));
}

} // namespace

// ---- QuorlParsedExpression

namespace {

// Appends the count (two units) and then `characters`, growing the text once.
void appendCounted(std::u16string& packed, std::uint32_t count, QStringView characters = {})
{
    // The high 16 bits go first. A count of 70000 is stored as the units 1 and 4464, as 1 * 65536
    // + 4464 = 70000; readCount puts them together in the same order.
    packed.push_back(char16_t(count >> 16));
    packed.push_back(char16_t(count & 0xFFFF));
    packed.append(characters.utf16(), std::size_t(characters.size()));
}

// Reads the count at `at` (moving past it); 0 when the text ends first.
qsizetype readCount(const QString& packed, qsizetype& at)
{
    // A count needs two units. When fewer are left, the position stays where it was, so callers
    // check for room themselves if they loop on it.
    if (at + 2 > packed.size())
        return 0;
    const QChar* units = packed.constData();
    const auto count = qsizetype(std::uint32_t(units[at].unicode()) << 16 |
                                 std::uint32_t(units[at + 1].unicode()));
    at += 2;
    return count;
}

// Reads up to `limit` packed words from `at` (moving past them) into `words` when given; returns
// how many it read.
qsizetype readWords(const QString& packed, qsizetype& at, qsizetype limit, QStringList* words)
{
    // Each round moves the position by at least the two units of a count, so the loop ends even
    // when the limit is larger than the number of words.
    const qsizetype size = packed.size();
    qsizetype read = 0;
    for (; read < limit && at + 2 <= size; ++read) {
        const qsizetype length = readCount(packed, at);
        // Cut to what is left of the text, so a count larger than the rest cannot read past the
        // end.
        const qsizetype taken = std::min(length, size - at);
        // Short words share a text; an empty word reads as an empty text, not a null one.
        if (words)
            words->append(recentText(QStringView(packed.constData() + at, taken)));
        at += taken;
    }
    return read;
}

} // namespace

// Begins the layout that tokens() and argumentNames() read: the number of names, the names, then
// the tokens added by appendToken. With one name "x" and the tokens "x" and "+", the units are 0
// 1, 0 1 x, 0 1 x, 0 1 +. The names must be written before the first token, as nothing else marks
// where they end.
void QuorlParsedExpression::startPacked(std::u16string& packed, const QStringList& argumentNames)
{
    appendCounted(packed, std::uint32_t(argumentNames.size()));
    for (const QString& name : argumentNames)
        appendToken(packed, name);
}

// No total of tokens is stored; they run to the end of the text, so tokens can be appended one at
// a time without going back to correct a number.
void QuorlParsedExpression::appendToken(std::u16string& packed, QStringView token)
{
    appendCounted(packed, std::uint32_t(token.size()), token);
}

QStringList QuorlParsedExpression::tokens() const
{
    qsizetype at = 0;
    // Skips the argument names. The inner readCount has already moved the position past the count
    // when readWords starts, because arguments are evaluated before the call and the position is
    // passed by reference.
    readWords(packed, at, readCount(packed, at), nullptr);
    // Counted first, so that the list is made at its size.
    qsizetype counting = at;
    QStringList list;
    // Counts on a copy of the position, so that the real read below still starts at the first
    // token. The text's size is a limit that cannot be reached, as each word takes at least two
    // units.
    list.reserve(readWords(packed, counting, packed.size(), nullptr));
    readWords(packed, at, packed.size(), &list);
    return list;
}

QStringList QuorlParsedExpression::argumentNames() const
{
    qsizetype at = 0;
    QStringList names;
    // An empty packed text gives a count of 0 and so an empty list.
    readWords(packed, at, readCount(packed, at), &names);
    return names;
}

// ---- QuorlExpressionEntry

QStringList QuorlExpressionEntry::tokens() const
{
    // The context answers once there is one, because making it empties the packed form. The other
    // accessors of the entry choose in the same way.
    return context ? context->tokens : parsed.tokens();
}

QStringList QuorlExpressionEntry::argumentNames() const
{
    return context ? context->argumentNames : parsed.argumentNames();
}

bool QuorlExpressionEntry::isCallback() const
{
    return context ? context->isCallback : parsed.isCallback;
}

bool QuorlExpressionEntry::isTemplate() const
{
    return context ? context->isTemplate : parsed.isTemplate;
}

std::int64_t QuorlExpressionEntry::textStart() const
{
    return context ? context->textStart : parsed.textStart;
}

std::int64_t QuorlExpressionEntry::textEnd() const
{
    return context ? context->textEnd : parsed.textEnd;
}

// ---- Construction

namespace {

// Gives new elements the address of a shared empty text, so that the path pointer can be read
// before setSourcePath is called. The static keeps the address after the first request.
const QString* noSourcePath()
{
    static const QString* const none = &sharedText(QString());
    return none;
}

} // namespace

QuorlElement::QuorlElement()
    : HostObject(Kind::Element)
    , m_sourcePath(noSourcePath())
{}
QuorlElement::~QuorlElement() = default;

// Checks the host kind before the static cast, which would not notice a host object of another
// kind. The result shares ownership with the value.
QuorlElementRef elementOf(const Value& value)
{
    if (!value.isHost() || value.toHost()->hostKind() != HostObject::Kind::Element)
        return nullptr;
    return std::static_pointer_cast<QuorlElement>(value.toHost());
}

// Walks the subtree from the top down with a list of its own instead of recursion, so a deep tree
// does not use up the call stack. Elements reached through variables are not followed, only those
// that a parameter holds directly. Null entries are passed over.
void forEachElementInSubtree(const QuorlElementRef& top,
                             const std::function<void(QuorlElement&)>& visit)
{
    // Parameters may also hold object elements that other elements own (a "$" reference to one);
    // each object is visited once, so such references never make the walk go round.
    QSet<const QuorlElement*> objectsSeen;
    std::vector<QuorlElementRef> pending{top};
    // What lies below the current element; one list for the walk, emptied for each element.
    std::vector<QuorlElementRef> below;
    while (!pending.empty()) {
        QuorlElementRef element = std::move(pending.back());
        pending.pop_back();
        if (!element)
            continue;
        if (element->isObjectElement()) {
            // One look into the set: an object seen before leaves its size as it was.
            const qsizetype seenBefore = objectsSeen.size();
            objectsSeen.insert(element.get());
            if (objectsSeen.size() == seenBefore)
                continue;
        }
        // The visit comes before the look at what lies below, so children and parameters that the
        // visit itself puts on the element are walked as well. Mounting relies on this, as it can
        // replace raw texts with objects.
        visit(*element);
        below.clear();
        element->appendChildElements(below);
        for (const Value& value : element->positionalParams()) {
            if (QuorlElementRef object = elementOf(value))
                below.push_back(std::move(object));
        }
        for (const auto& [key, value] : element->params()) {
            if (QuorlElementRef object = elementOf(value))
                below.push_back(std::move(object));
        }
        // Reversed, so that the first child is visited first.
        for (auto it = below.rbegin(); it != below.rend(); ++it)
            pending.push_back(std::move(*it));
    }
}

// Mounts from the top down, so outer elements have their variables in place before inner ones look
// them up. After the first failure the walk goes on but mounts nothing more, and that first error
// is returned.
Result<void> mountSubtree(const QuorlElementRef& top)
{
    Result<void> outcome;
    forEachElementInSubtree(top, [&outcome](QuorlElement& element) {
        if (outcome && !element.isMountedToWidgetTree())
            outcome = element.setMountedToWidgetTree();
    });
    return outcome;
}

// Asking for a context unpacks the expression if it is still packed; hasExpression answers without
// doing so. The key must be the entry's own, with its leading "@" if it has one.
std::shared_ptr<QuorlExpressionContext> QuorlElement::expressionContext(const Value& key) const
{
    for (const QuorlExpressionEntry& entry : m_expressionContexts) {
        if (entry.key.sameKey(key))
            return contextOf(entry);
    }
    return nullptr;
}

bool QuorlElement::hasExpression(const Value& key) const
{
    return std::any_of(m_expressionContexts.begin(), m_expressionContexts.end(),
                       [&](const QuorlExpressionEntry& entry) { return entry.key.sameKey(key); });
}

// Makes the context at the first request and keeps it in the entry, even though the element is
// const here. The reference points into the entry, so a caller that may change the list of entries
// has to copy the pointer first, as prepareExpressions does.
const std::shared_ptr<QuorlExpressionContext>&
QuorlElement::contextOf(const QuorlExpressionEntry& entry) const
{
    if (entry.context)
        return entry.context;
    // Takes the packed form out of the entry, so that its text is freed after the conversion and
    // the entry carries one form at a time.
    QuorlParsedExpression parsed = std::exchange(entry.parsed, QuorlParsedExpression());
    auto context = std::make_shared<QuorlExpressionContext>(parsed.argumentNames(),
                                                            parsed.isCallback, parsed.isTemplate);
    context->tokens = parsed.tokens();
    context->textStart = parsed.textStart;
    context->textEnd = parsed.textEnd;
    // The parser gives an expression its element's line; the element still stands there.
    context->sourcePath = *m_sourcePath;
    context->sourceOffset = m_sourceOffset;
    context->setOwner(std::const_pointer_cast<QuorlElement>(weak_from_this().lock()));
    entry.context = std::move(context);
    return entry.context;
}

// The key is copied for the search and the found or added slot is then overwritten whole. An
// expression set again under the same key keeps its place in the order of preparation.
void QuorlElement::setExpressionEntry(QuorlExpressionEntry entry)
{
    emptyExpressionEntry(entry.key) = std::move(entry);
}

// ---- Filling parameters

void QuorlElement::setKeyOrValue(const QString& text, QString& pendingKey)
{
    // The first word of a line becomes the name, whatever it looks like. Later words are values:
    // positional ones when no key is pending, else the value of that key.
    if (!hasName()) {
        m_name = getParseKeyOrValue(text);
        return;
    }
    bool textIsRaw = !text.isEmpty() && isSigil(text[0]);
    // A null pending key means that there is none, which is why keys are taken with an exchange
    // that leaves a null text behind.
    if (pendingKey.isNull()) {
        if (QStringView(text) == kChildMarker) {
            m_isChild = true;
        } else if (textIsRaw) {
            // The index is the list's size before the value is added, and addMountInitializeParam
            // appends one value. With two positional values present, "$w" is recorded under 2 and
            // stands at index 2.
            addMountInitializeParam(Value(std::int64_t(m_positionalParams.size())),
                                    getParseKeyOrValue(text));
        } else {
            m_positionalParams.push_back(parseStringValue(text));
        }
        return;
    }
    QString key = std::exchange(pendingKey, QString());
    // A sigil on either side delays the value until mounting. "size:10" is parsed now; "size:$w"
    // and "size:@w" are kept as unpacked raw text; "@size:10" keeps "10" raw, so that mounting can
    // put its parsed value in a variable.
    const bool keyIsRaw = startsWithUnit(key, u'@');
    if (!keyIsRaw && !textIsRaw)
        m_params.insert(Value(key), parseStringValue(text));
    else if (!keyIsRaw && startsWithUnit(text, u'@'))
        addMountInitializeParam(Value(key), getParseKeyOrValue(text));
    else
        addMountInitializeParam(Value(key),
                                startsWithUnit(text, u'$') ? getParseKeyOrValue(text) : text);
}

void QuorlElement::setLiteralValue(Value value, QString& pendingKey)
{
    // Using the pending key also clears it, so the next value cannot land under the same key.
    if (pendingKey.isNull())
        m_positionalParams.push_back(std::move(value));
    else
        m_params.insert(Value(std::exchange(pendingKey, QString())), std::move(value));
}

void QuorlElement::setCollectionValue(Value value, QString& pendingKey)
{
    if (pendingKey.isNull()) {
        m_positionalParams.push_back(std::move(value));
        return;
    }
    QString key = std::exchange(pendingKey, QString());
    // An "@" key stores the collection twice: under "@items" for mounting, which wraps it in a
    // variable, and under "items" so that it can be read before that. The first insert copies the
    // value, as the second one moves it.
    if (startsWithUnit(key, u'@')) {
        rareParts().mountInitializeParams.insert(Value(key), value);
        m_params.insert(Value(key.mid(1)), std::move(value));
    } else {
        m_params.insert(Value(key), std::move(value));
    }
}

// For an expression whose context exists already. The owner is set here because contextOf sets it
// only on contexts that it makes itself.
void QuorlElement::setExpressionContext(std::shared_ptr<QuorlExpressionContext> context,
                                        QString& pendingKey)
{
    context->setOwner(weak_from_this().lock());
    addExpressionEntry(pendingKey).context = std::move(context);
}

// Stores the packed form alone; the context and its owner follow when contextOf is first called
// for the entry.
void QuorlElement::setParsedExpression(QuorlParsedExpression expression, QString& pendingKey)
{
    addExpressionEntry(pendingKey).parsed = std::move(expression);
}

// Reserves the place of a result before it is known. A null goes into the parameters so that later
// positional values keep their index, and the caller fills the returned entry at once, since
// adding another entry may move it.
QuorlExpressionEntry& QuorlElement::addExpressionEntry(QString& pendingKey)
{
    if (pendingKey.isNull()) {
        QuorlExpressionEntry& entry =
            emptyExpressionEntry(Value(std::int64_t(m_positionalParams.size())));
        m_positionalParams.push_back(Value());
        return entry;
    }
    QString key = std::exchange(pendingKey, QString());
    // The parameter goes by the plain name, while the entry keeps the "@". For "@w:{a}" the null
    // stands under "w" and the entry under "@w", which later tells prepareExpressions to make the
    // result reactive.
    m_params.insert(Value(withoutLeadingAt(key)), Value());
    return emptyExpressionEntry(Value(std::move(key)));
}

// Gives a cleared entry for the key, reusing the slot of an equal one so that a key has one
// expression at most. The old context or packed text is dropped first, so the two forms cannot
// mix.
QuorlExpressionEntry& QuorlElement::emptyExpressionEntry(Value key)
{
    for (QuorlExpressionEntry& existing : m_expressionContexts) {
        if (existing.key.sameKey(key)) {
            existing = QuorlExpressionEntry();
            existing.key = std::move(key);
            return existing;
        }
    }
    QuorlExpressionEntry& added = m_expressionContexts.emplace_back();
    added.key = std::move(key);
    return added;
}

// Records the raw text for mounting and also shows it as the parameter's value until then. For an
// integer key the value is appended, so the key must equal the current size of the positional
// list.
void QuorlElement::addMountInitializeParam(const Value& key, const QString& rawValue)
{
    // A value "@x" binds the variable name "x"; a lone "@" names nothing and is left out.
    if (startsWithUnit(rawValue, u'@') && rawValue.size() > 1)
        addBoundVariableName(rawValue.mid(1));
    rareParts().mountInitializeParams.insert(key, Value(rawValue));
    if (key.isString())
        m_params.insert(Value(withoutLeadingAt(key.toString())), Value(rawValue));
    else
        m_positionalParams.push_back(Value(rawValue));
}

void QuorlElement::addBoundVariableName(const QString& name)
{
    QStringList& names = rareParts().boundVariableNames;
    if (!names.contains(name))
        names.append(name);
}

// Makes the rare part on demand, so that elements without raw values, resolvers or promotion links
// do not pay for it. Code that only reads should test m_rare or use the const accessors, as a call
// here allocates.
QuorlElement::RareParts& QuorlElement::rareParts()
{
    if (!m_rare)
        m_rare = std::make_unique<RareParts>();
    return *m_rare;
}

// The link is weak, so the answer is null both when no replacement was set and when it no longer
// exists.
QuorlElementRef QuorlElement::promotedTo() const
{
    return m_rare ? m_rare->promotedTo.lock() : nullptr;
}

void QuorlElement::setPromotedTo(const QuorlElementRef& replacement)
{
    rareParts().promotedTo = replacement;
}

// Returns by reference, so an element without a rare part needs something lasting to refer to: one
// shared empty object. The two accessors below do the same.
const QuorlElement::VariableResolver& QuorlElement::variableResolver() const
{
    static const VariableResolver kNone;
    return m_rare ? m_rare->variableResolver : kNone;
}

const ValueMap& QuorlElement::mountInitializeParams() const
{
    static const ValueMap kNone;
    return m_rare ? m_rare->mountInitializeParams : kNone;
}

const QStringList& QuorlElement::boundVariableNames() const
{
    static const QStringList kNone;
    return m_rare ? m_rare->boundVariableNames : kNone;
}

// Gives a null text when no named expression is being prepared. The stored number is an index into
// the entries, so it is checked against their count before use.
QString QuorlElement::evaluatingParam() const
{
    if (m_evaluatingEntry == kNotEvaluating ||
        std::size_t(m_evaluatingEntry) >= m_expressionContexts.size())
        return QString();
    return withoutLeadingAt(m_expressionContexts[std::size_t(m_evaluatingEntry)].key.toString());
}

// Keeps an expression from reading the parameter it is computing. While "width:{width * 2}" is
// prepared, the search for "width" passes over this element and finds the one further out. The key
// is compared in place, without the text that evaluatingParam() would build, because this runs at
// each step of a lookup.
bool QuorlElement::skipsLookupOf(const QString& name) const
{
    if (m_evaluatingEntry == kNotEvaluating ||
        std::size_t(m_evaluatingEntry) >= m_expressionContexts.size())
        return false;
    const QString& key = m_expressionContexts[std::size_t(m_evaluatingEntry)].key.toString();
    return key.startsWith(u'@') ? QStringView(key).mid(1) == name : key == name;
}

QuorlElementRef QuorlElement::cloneSourceParent() const
{
    return m_rare ? m_rare->cloneSourceParent.lock() : nullptr;
}

// The origin link has two meanings: the source parent for an element that is no clone, the
// original for a clone. A clone's source parent therefore lives in the rare part.
void QuorlElement::setSourceParent(const QuorlElementRef& sourceParent)
{
    if (m_isClone)
        rareParts().cloneSourceParent = sourceParent;
    else
        m_origin = sourceParent;
}

void QuorlElement::setClonedFrom(const QuorlElementRef& original)
{
    // Saves the source parent before the origin link changes its meaning. On an element that is a
    // clone already, the link holds the earlier original, which must not be taken for a source
    // parent.
    if (!m_isClone) {
        if (QuorlElementRef sourceParent = m_origin.lock())
            rareParts().cloneSourceParent = std::move(sourceParent);
    }
    m_origin = original;
    m_isClone = true;
}

void QuorlElement::setSourcePath(const QString& path)
{
    // Elements with the same path point at one shared text, so copying a path between elements
    // copies a pointer.
    m_sourcePath = &sharedText(path);
}

// Lays a definition's named parameters over this element's, replacing those with equal keys; the
// name and the positional values stay as they are.
void QuorlElement::copyParamsFromMacros(const QuorlElement& definition)
{
    for (const auto& [key, value] : definition.m_params)
        m_params.insert(key, value);
    for (const auto& [key, value] : definition.mountInitializeParams())
        rareParts().mountInitializeParams.insert(key, value);
    for (const QString& name : definition.boundVariableNames())
        addBoundVariableName(name);
    for (const QuorlExpressionEntry& entry : definition.m_expressionContexts) {
        QuorlExpressionEntry copy;
        copy.key = entry.key;
        // Each use gets its own copy of the context, because a context has one owner and its names
        // are looked up from there. A packed entry of the definition is unpacked on the way.
        copy.context = definition.contextOf(entry)->deepClone();
        copy.context->setOwner(weak_from_this().lock());
        setExpressionEntry(std::move(copy));
    }
}

// ---- Mounting

Result<void> QuorlElement::setMountedToWidgetTree()
{
    // Macro definitions are not mounted themselves. For other elements a second call does nothing,
    // as the first one has used up the raw values.
    if (kind() == QuorlElementKind::Macros || m_isMounted)
        return {};
    // Set before the work starts, so that a mount that comes back here through object parameters
    // returns at once instead of going round.
    m_isMounted = true;
    // Raw values go first, since they create the variables that this element's expressions may
    // read. Objects come last, when the parameters they look up through their parent are in place.
    mountRawValues();
    TRY(prepareExpressions());
    return mountObjectElements();
}

void QuorlElement::mountRawValues()
{
    if (!m_rare || m_rare->mountInitializeParams.empty())
        return;
    // Taken out first, as mounting leaves none.
    ValueMapWithRoom<2> entries;
    entries = std::move(m_rare->mountInitializeParams);
    m_rare->mountInitializeParams.clear();
    for (const auto& [key, raw] : entries) {
        if (!raw.isString()) {
            // A collection literal under an "@" key (or moved here from a macro use).
            if (key.isString() && key.toString().startsWith(u'@'))
                m_params.insert(Value(key.toString().mid(1)), newVariableValue(raw));
            else if (key.isString())
                m_params.insert(key, raw);
            else
                placePositional(m_positionalParams, key, raw);
            continue;
        }
        const QString& text = raw.toString();
        bool declaresVariable = text.startsWith(u'@');
        // The name a "@" value declares; a "$" value declares none and needs no text for it.
        if (key.isString()) {
            // A value "@count" makes a new, empty variable, while other texts are parsed, which
            // for "$" means a lookup. With "value:@count" and no "count" yet, both names get the
            // same variable, so a change through one is seen through the other.
            Value value = declaresVariable ? newVariableValue(Value()) : parseStringValue(text);
            if (declaresVariable) {
                Value declaredName(text.mid(1));
                if (!m_params.contains(declaredName))
                    m_params.insert(declaredName, value);
            }
            const QString& keyText = key.toString();
            // An "@" key asks for a reactive value: "@size:10" stores a variable around the parsed
            // value under "size". A value that is a variable already is kept, so "@size:$w" shares
            // the variable of "w" instead of nesting it in a second one.
            if (keyText.startsWith(u'@') && !isQuorlVariable(value))
                value = newVariableValue(value);
            m_params.insert(Value(withoutLeadingAt(keyText)), value);
        } else {
            // A positional "@x" both declares "x" and fills its index with the same variable. If
            // the name is taken, or the text is a lone "@", nothing is declared and the text is
            // parsed as a value.
            Value declaredName = declaresVariable && text.size() > 1 ? Value(text.mid(1)) : Value();
            if (!declaredName.isNull() && !m_params.contains(declaredName)) {
                Value variable = newVariableValue(Value());
                m_params.insert(declaredName, variable);
                placePositional(m_positionalParams, key, variable);
            } else {
                placePositional(m_positionalParams, key, parseStringValue(text));
            }
        }
    }
}

Result<void> QuorlElement::prepareExpressions()
{
    if (m_expressionContexts.empty())
        return {};
    // Counts the expressions that are finished. If the second of three fails, it stands at 1, so
    // the first is removed below and the other two stay.
    std::size_t done = 0;
    Result<void> outcome;
    for (; done < m_expressionContexts.size(); ++done) {
        // The key and the context pointer are copied out, so that both stay valid even if the list
        // of entries changes during the preparation.
        const Value key = m_expressionContexts[done].key;
        const std::shared_ptr<QuorlExpressionContext> context =
            contextOf(m_expressionContexts[done]);
        bool named = key.isString();
        // The earlier mark is put back after the call, in case this runs while another expression
        // of the element is being prepared. Only named expressions set it, since a positional one
        // has no name that a lookup could meet.
        const std::int32_t saved = m_evaluatingEntry;
        if (named)
            m_evaluatingEntry = std::int32_t(done);
        Result<Value> prepared = context->prepare(expressionScopeFor());
        m_evaluatingEntry = saved;
        if (!prepared) {
            outcome = tl::unexpected(prepared.error());
            break;
        }
        if (!named) {
            placePositional(m_positionalParams, key, std::move(*prepared));
            continue;
        }
        const QString& keyText = key.toString();
        Value value = std::move(*prepared);
        // Any listenable result is kept as it is, not just a variable, because wrapping it would
        // hide its own changes behind a second layer.
        if (keyText.startsWith(u'@') && !value.hostAs<QuorlListenable>())
            value = newVariableValue(value);
        // Replaces the null that addExpressionEntry put under the plain name.
        m_params.insert(Value(withoutLeadingAt(keyText)), std::move(value));
    }
    // What failed and what was not reached stay for a later look; the rest is prepared.
    m_expressionContexts.erase(m_expressionContexts.begin(),
                               m_expressionContexts.begin() + std::ptrdiff_t(done));
    return outcome;
}

Result<void> QuorlElement::mountObjectElements()
{
    // Gathered first (mounting an object may change this element's parameters); an element holds
    // a few at most.
    QVarLengthArray<QuorlElementRef, 4> objects;
    for (const auto& [key, value] : m_params) {
        if (QuorlElementRef element = elementOf(value); element && element->isObjectElement())
            objects.push_back(std::move(element));
    }
    for (const Value& value : m_positionalParams) {
        if (QuorlElementRef element = elementOf(value); element && element->isObjectElement())
            objects.push_back(std::move(element));
    }
    for (const QuorlElementRef& object : objects) {
        // Asked again for each object, since one object may stand under two parameters or have
        // been mounted along with an earlier one.
        if (!object->isMountedToWidgetTree())
            TRY(object->setMountedToWidgetTree());
    }
    return {};
}

// Reads the raw values that still wait for mounting, so the list is empty once they have been
// mounted. Expressions under "@" keys are not among them.
QStringList QuorlElement::reactiveParamNames() const
{
    QStringList names;
    for (const auto& [key, value] : mountInitializeParams()) {
        if (key.isString() && key.toString().startsWith(u'@'))
            names.append(key.toString().mid(1));
    }
    return names;
}

QStringList QuorlElement::reactiveVariableNames() const
{
    QStringList names = reactiveParamNames();
    names.removeDuplicates();
    // Adds the parameters that hold a variable by now, which covers elements that are mounted and
    // names declared by an "@" value.
    for (const auto& [key, value] : m_params) {
        if (key.isString() && isQuorlVariable(value) && !names.contains(key.toString()))
            names.append(key.toString());
    }
    return names;
}

// ---- Lookups

bool QuorlElement::hasVariable(const QString& name) const
{
    // A dotted name is looked for as a whole key on this element alone, so the loop ends after its
    // first round. A plain name is searched through all the parents. Resolvers are not asked, so
    // false does not mean that getVariableValue finds nothing.
    bool dotted = name.contains(u'.');
    for (const QuorlElement* element = this; element; element = element->parent()) {
        bool skipped = element->skipsLookupOf(name);
        const Value* value = skipped ? nullptr : element->m_params.find(Value(name));
        if (value && !isObjectAround(*this, *element, *value))
            return true;
        if (dotted)
            return false;
    }
    return false;
}

// The nearest element with the name wins, starting at this one. A parameter is passed over when it
// is the one being computed or when it is an object that this element lies in; the search then
// goes on outward.
Value QuorlElement::lookUpPlainName(const QString& name) const
{
    const QuorlElement* element = this;
    while (true) {
        bool skipped = element->skipsLookupOf(name);
        const Value* value = skipped ? nullptr : element->m_params.find(Value(name));
        if (value && !isObjectAround(*this, *element, *value))
            return *value;
        const QuorlElement* parent = element->parent();
        if (!parent)
            break;
        element = parent;
    }
    // The loop leaves the topmost element here, so a resolver set further down is not consulted.
    // When there is one, its answer is final, even if it is null.
    if (element->m_rare && element->m_rare->variableResolver)
        return element->m_rare->variableResolver(name);
    return QuorlAmbientResolver::resolve(name);
}

Value QuorlElement::getVariableValue(const QString& name) const
{
    // The search for a dot starts at the second character, so a leading dot does not split the
    // name into an empty head and a rest.
    qsizetype dot = name.indexOf(u'.', 1);
    if (dot < 0)
        return lookUpPlainName(name);
    bool skipped = skipsLookupOf(name);
    if (!skipped) {
        // A parameter stored under the full dotted name comes before the member path, but only on
        // this element.
        if (const Value* value = m_params.find(Value(name)))
            return *value;
    }
    // The head ("theme" of "theme.colors.primary") is short and repeats all through a page.
    Value head = lookUpPlainName(recentText(QStringView(name).left(dot)));
    // A head nothing knows (a page read without its project's theme) needs no member path.
    if (head.isNull())
        return Value();
    // "theme.colors.primary" has its first dot at 5, so the head is "theme" and the path is
    // "colors", "primary".
    QStringList path = name.mid(dot + 1).split(u'.');
    // A variable as head gives a variable for the member instead of the member's present value, so
    // the caller gets something that can still be listened to.
    if (std::shared_ptr<QuorlSubscribeVariable> variable = quorlVariableOf(head))
        return Value(HostRef(QuorlMemberSubscribeVariable::create(variable, std::move(path))));
    return walkMemberPath(head, path);
}

// Searches outward, looking at each level among the children before the parameters, so the nearest
// definition hides those further out. A parameter with the right name that is no macro definition
// does not stop the search.
std::shared_ptr<QuorlMacrosElement> QuorlElement::getMacrosElement(const QString& name) const
{
    for (const QuorlElement* element = this; element; element = element->parent()) {
        if (element->isMultiChild()) {
            const auto& children = static_cast<const QuorlMultiChildElement*>(element)->children();
            for (const QuorlElementRef& child : children) {
                if (child->kind() == QuorlElementKind::Macros && child->name() == name)
                    return std::static_pointer_cast<QuorlMacrosElement>(child);
            }
        }
        if (const Value* value = element->m_params.find(Value(name))) {
            QuorlElementRef held = elementOf(*value);
            if (held && held->kind() == QuorlElementKind::Macros)
                return std::static_pointer_cast<QuorlMacrosElement>(held);
        }
    }
    return nullptr;
}

Value QuorlElement::parseStringValue(const QString& text) const
{
    if (startsWithUnit(text, u'$')) {
        QString name = getParseKeyOrValue(recentTextFrom(text, 1));
        // A reference starts at the parent, so "width:$width" reads the width further out and not
        // the parameter being filled. An element without a parent gets null.
        const QuorlElement* parent = this->parent();
        Value value = parent ? parent->getVariableValue(name) : Value();
        // A reference to an enclosing element reads as null: an element cannot hold what holds it.
        return holdsEnclosingElement(*this, value) ? Value() : value;
    }
    return parseLiteralValue(text);
}

// Replaces a shortened key of a packed document with its full form. If "a" stands for "width",
// then "$a" becomes "$width": the sigil is set aside for the search and put back. Texts without an
// entry, and documents that are not packed, come back unchanged.
QString QuorlElement::getParseKeyOrValue(const QString& text) const
{
    if (!m_root || !m_root->isPacked() || text.isEmpty())
        return text;
    if (isSigil(text[0])) {
        QString full = m_root->getUnpackedKey(text.mid(1));
        return full.isNull() ? text : text[0] + full;
    }
    QString full = m_root->getUnpackedKey(text);
    return full.isNull() ? text : full;
}

// An element outside a document has no limits of its own to report; the empty result leaves the
// choice to the caller.
std::optional<QuorlLimits> QuorlElement::documentLimits() const
{
    return m_root ? std::optional<QuorlLimits>(m_root->limits()) : std::nullopt;
}

// ---- Tree

void QuorlElement::ParentLink::set(QuorlElement* element)
{
    // The plain pointer and the weak reference must name the same element, so they are set
    // together here. The weak one does not keep the parent alive, which would otherwise form a
    // cycle with the child it owns.
    m_element = element;
    m_life = element ? element->weak_from_this() : std::weak_ptr<QuorlElement>();
}

// Sets the links of the child only; storing it, and so keeping it alive, is up to the kind of
// element that has children.
void QuorlElement::linkChild(QuorlElement& child, std::int64_t depth)
{
    child.m_root = m_root;
    child.m_parent.set(this);
    child.m_depth = narrowDepth(depth);
}

void QuorlElement::addChild(const QuorlElementRef& element)
{
    // The sum is made in 64 bits, so it cannot overflow before linkChild narrows it.
    linkChild(*element, std::int64_t(m_depth) + 1);
}

// An element of this base kind stores no children, so there is nothing to replace and the answer
// says so. Kinds that store some override this and the visit below.
bool QuorlElement::replaceChild(QuorlElement&, const QuorlElementRef&)
{
    return false;
}

Result<void> QuorlElement::visitChildElements(const ChildVisitor&) const
{
    return {};
}

// Moves the content over and leaves the old element empty, unlike adoptPlaceAndContentOf, which
// shares it. The name, the place in the tree and the other links stay with the old element.
void QuorlElement::takeContentOf(QuorlElement& old)
{
    m_params = std::move(old.m_params);
    // A moved-from map may hold anything, so it is cleared to make the old element surely empty.
    old.m_params.clear();
    m_positionalParams = std::exchange(old.m_positionalParams, ValueList());
    m_expressionContexts = std::exchange(old.m_expressionContexts, {});
    if (old.m_rare) {
        rareParts().mountInitializeParams = std::move(old.m_rare->mountInitializeParams);
        old.m_rare->mountInitializeParams.clear();
        m_rare->boundVariableNames = std::exchange(old.m_rare->boundVariableNames, {});
    }
    QuorlElementRef self = weak_from_this().lock();
    for (QuorlExpressionEntry& entry : m_expressionContexts) {
        // Entries that are still packed need no new owner, as contextOf will set this element when
        // it makes their context.
        if (entry.context)
            entry.context->setOwner(self);
    }
}

void QuorlElement::adoptPlaceAndContentOf(QuorlElement& old)
{
    // The place comes first, so that this element has the right parent, root and depth before it
    // takes over any content.
    m_parent.set(old.parent());
    m_root = old.m_root;
    m_depth = old.m_depth;
    m_lineDepth = old.m_lineDepth;
    setSourceParent(old.sourceParent());

    m_name = old.m_name;
    m_isChild = old.m_isChild;
    m_isMounted = old.m_isMounted;
    m_sourcePath = old.m_sourcePath;
    m_sourceOffset = old.m_sourceOffset;
    m_headerEndOffset = old.m_headerEndOffset;

    // `old` keeps its own content: a caller may still hold it (a macro use that the renderer
    // expands again).
    mergeInto(m_params, old.m_params);
    // Read through const: asking a non-const element makes its rare part.
    const QuorlElement& source = old;
    if (!source.mountInitializeParams().empty())
        mergeInto(rareParts().mountInitializeParams, source.mountInitializeParams());
    QuorlElementRef self = weak_from_this().lock();
    for (const QuorlExpressionEntry& entry : old.m_expressionContexts) {
        // Made now, so that `old` and this element share the one context as they share the rest.
        QuorlExpressionEntry moved;
        // The shared context now belongs to this element, so its names are looked up from here
        // even when it is reached through the old one.
        moved.key = entry.key;
        moved.context = old.contextOf(entry);
        moved.context->setOwner(self);
        setExpressionEntry(std::move(moved));
    }
    for (const QString& name : source.boundVariableNames())
        addBoundVariableName(name);
    if (m_positionalParams.empty()) {
        m_positionalParams = old.m_positionalParams;
    } else {
        // The old element's values win index by index. With a, b, c here and x, y there, the
        // result is x, y, c.
        for (std::size_t i = 0; i < old.m_positionalParams.size(); ++i) {
            if (i < m_positionalParams.size())
                m_positionalParams[i] = old.m_positionalParams[i];
            else
                m_positionalParams.push_back(old.m_positionalParams[i]);
        }
    }

    // Object parameters now belong to this element; their links must not point at `old`, which
    // is about to leave the tree.
    auto reparent = [&](const Value& value) {
        QuorlElementRef object = elementOf(value);
        // Only objects that hang below the old element are moved. One that is merely referred to
        // keeps its own parent, as its lookups must go on from there.
        if (!object || object->parent() != &old)
            return;
        object->m_parent.set(this);
        // The source parent is a separate link and may point elsewhere, in which case it is left
        // alone.
        if (object->sourceParent().get() == &old)
            object->setSourceParent(self);
    };
    for (const auto& [key, value] : m_params)
        reparent(value);
    for (const Value& value : m_positionalParams)
        reparent(value);
}

Result<QuorlElementRef> QuorlElement::clone(CloneContext& context, QuorlElement& newParent) const
{
    if (context.budget) {
        QuorlExpansionBudget& budget = *context.budget;
        // Checked before the element is counted, so a limit of 3 allows three copies and refuses
        // the fourth.
        if (budget.used >= budget.limit) {
            return fail(QString(markup_errors::kExpansionLimitReached),
                        QStringLiteral("Macro expansion passed %1 elements").arg(budget.limit));
        }
        // The text is added after the check, so one element can pass the limit and the next is
        // refused. With a limit of 100 and 90 used, an element of 40 brings the total to 130 and
        // still goes through.
        if (budget.textUsed >= budget.textLimit) {
            return fail(QString(markup_errors::kExpansionLimitReached),
                        QStringLiteral("Macro expansion passed %1 characters of copied text")
                            .arg(budget.textLimit));
        }
        ++budget.used;
        budget.textUsed += ownTextUnits();
    }
    // Checked before the copy is made, which also ends a recursion through nested parameters while
    // the call stack is still shallow.
    if (newParent.depth() + 1 > kMaxElementDepth) {
        return fail(QString(markup_errors::kTooDeep),
                    QStringLiteral("Elements nest deeper than %1 levels").arg(kMaxElementDepth));
    }
    TRY_ASSIGN(copy, createElement());

    // Object parameters are cloned by calls nested in this one. The counter tells the outermost
    // call, which alone deals with the macro uses gathered on the way.
    ++context.nesting;
    Result<void> copied = deepClone(context, newParent, *copy);
    --context.nesting;
    bool outermost = context.nesting == 0;
    if (!copied) {
        // After a failure the gathered uses belong to a copy that is thrown away, so they must not
        // be registered by a later clone with the same context.
        if (outermost)
            context.copiedUses.clear();
        return tl::unexpected(copied.error());
    }
    // Done only after the copy has succeeded; it marks the copy as a clone and points it back at
    // this element.
    copy->setClonedFrom(std::const_pointer_cast<QuorlElement>(weak_from_this().lock()));
    copy->m_sourcePath = m_sourcePath;
    copy->m_sourceOffset = m_sourceOffset;
    copy->m_headerEndOffset = m_headerEndOffset;
    if (outermost) {
        for (std::shared_ptr<QuorlFutureLoadingElement>& use : context.copiedUses) {
            // Uses are registered with the root once the whole copy stands, so the root does not
            // learn of uses in a copy that failed halfway.
            if (QuorlRootElement* root = use->root())
                root->registerFutureLoadingElement(std::move(use));
        }
        context.copiedUses.clear();
    }
    return copy;
}

// Measures the text that a copy of this element repeats: its name, parameter keys and values, and
// expression tokens. Clone charges the result to the budget.
std::int64_t QuorlElement::ownTextUnits() const
{
    // Element-valued parameters are counted when they are cloned themselves.
    constexpr std::int64_t kRoom = kQuorlDefaultLimits.maxResultChars;
    std::int64_t units = m_name.size();
    auto add = [&](const Value& value) {
        if (!elementOf(value))
            units += QuorlResultLimit::units(value, kRoom);
    };
    for (const Value& value : m_positionalParams)
        add(value);
    for (const auto& [key, value] : m_params) {
        units += QuorlResultLimit::units(key, kRoom);
        add(value);
    }
    for (const QuorlExpressionEntry& entry : m_expressionContexts) {
        // Tokens are read from whichever form the entry has, so counting does not unpack an
        // expression.
        for (const QString& token : entry.tokens())
            units += token.size();
    }
    return units;
}

Result<void> QuorlElement::deepClone(CloneContext& context, QuorlElement& newParent,
                                     QuorlElement& copy) const
{
    // The copy needs its parent, root and depth first, because the object parameters cloned below
    // take theirs from it.
    copy.m_parent.set(&newParent);
    copy.m_root = newParent.m_root;
    copy.m_depth = narrowDepth(std::int64_t(newParent.m_depth) + 1);
    copy.m_lineDepth = m_lineDepth;
    // Values that are not elements are copied as they are, so a mounted element would share its
    // live variables with the copy. Cloning is therefore limited to elements that still hold their
    // raw form.
    if (m_isMounted || copy.m_isMounted)
        return fail(QString(markup_errors::kClone), QStringLiteral("Object can't deep cloned"));

    // Object parameters are cloned below the copy, so that their variable lookups pass through
    // the element that holds them, as in the original.
    auto copyValue = [&](const Value& value) -> Result<Value> {
        QuorlElementRef object = elementOf(value);
        if (!object)
            return value;
        TRY_ASSIGN(objectCopy, object->clone(context, copy));
        return Value(HostRef(std::move(objectCopy)));
    };
    copy.m_positionalParams.reserve(m_positionalParams.size());
    for (const Value& value : m_positionalParams) {
        TRY_ASSIGN(copiedValue, copyValue(value));
        copy.m_positionalParams.push_back(std::move(copiedValue));
    }
    for (const auto& [key, value] : m_params) {
        TRY_ASSIGN(copiedValue, copyValue(value));
        copy.m_params.insert(key, std::move(copiedValue));
    }
    // The rare part is made for the copy only when there is something to put in it. Of its
    // contents just these two are copied; the promotion link and the resolver belong to the
    // original.
    if (m_rare && (!m_rare->mountInitializeParams.empty() || !m_rare->boundVariableNames.empty())) {
        copy.rareParts().mountInitializeParams = m_rare->mountInitializeParams;
        copy.rareParts().boundVariableNames = m_rare->boundVariableNames;
    }
    QuorlElementRef copyRef = copy.weak_from_this().lock();
    for (const QuorlExpressionEntry& entry : m_expressionContexts) {
        QuorlExpressionEntry entryCopy;
        entryCopy.key = entry.key;
        // Each copy gets contexts of its own with itself as owner, so its expressions look names
        // up from the new place.
        entryCopy.context = contextOf(entry)->deepClone();
        entryCopy.context->setOwner(copyRef);
        copy.m_expressionContexts.push_back(std::move(entryCopy));
    }
    copy.m_isChild = m_isChild;
    copy.m_name = m_name;
    // Reports the copied "child" element through the context. If several are marked, the one
    // copied last remains.
    if (m_isChild)
        context.childMarked = copyRef;
    return {};
}

// ---- Debug text

QString QuorlElement::paramsToString() const
{
    // Without parameters the text is empty, not a pair of braces. Otherwise positional values come
    // first by index, as in ' params: {0: "a", color: "red"}', with a leading space to follow the
    // name directly.
    if (m_params.empty() && m_positionalParams.empty())
        return QString();
    QStringList entries;
    for (std::size_t i = 0; i < m_positionalParams.size(); ++i)
        entries.append(QString::number(i) + u": " + debugValueText(m_positionalParams[i]));
    for (const auto& [key, value] : m_params)
        entries.append(debugKeyText(key) + u": " + debugValueText(value));
    return QStringLiteral(" params: {") + entries.join(QStringLiteral(", ")) + u'}';
}

QString QuorlElement::toString() const
{
    // An element named "row" without parameters reads "[row]", and one without a name reads
    // "[null]".
    QString text = u'[' + (hasName() ? m_name : QStringLiteral("null")) + u']' + paramsToString();
    if (m_isChild)
        text += QStringLiteral(" child");
    return text;
}

QString QuorlElement::typeName() const
{
    // The switch has no default, so a compiler that checks enum switches can warn when a new kind
    // is not handled. The return after it answers for a value outside the listed kinds.
    switch (kind()) {
    case QuorlElementKind::Single:
        return QStringLiteral("QuorlSingleElement");
    case QuorlElementKind::Chain:
        return QStringLiteral("QuorlChainElement");
    case QuorlElementKind::MacrosBuilt:
        return QStringLiteral("QuorlMacrosBuiltElement");
    case QuorlElementKind::Macros:
        return QStringLiteral("QuorlMacrosElement");
    case QuorlElementKind::FutureLoading:
        return QStringLiteral("QuorlFutureLoadingElement");
    case QuorlElementKind::Multi:
        return QStringLiteral("QuorlMultiElement");
    case QuorlElementKind::Root:
        return QStringLiteral("QuorlRootElement");
    case QuorlElementKind::Object:
        return QStringLiteral("QuorlObjectElement");
    case QuorlElementKind::Import:
        return QStringLiteral("QuorlImportElement");
    }
    return QStringLiteral("QuorlElement");
}

} // namespace quorl
