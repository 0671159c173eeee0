/*
 * Remembers which variable each key of the `Storage` and `Records` elements was first bound to,
 * and reports a later binding of that key to another variable. The parameter's name is taken as
 * the key and its value as the variable. The table belongs to the check object and grows during
 * the walk, so the order of the visits decides which binding the later ones are held against.
 */
#include "analyzer/duplicate_name_validator.h"

#include "analyzer/analysis_result.h"
#include "analyzer/element_pass.h"
#include "base/value_map.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element.h"

#include <QHash>

namespace quorl {

namespace {

using namespace Qt::StringLiterals;

QString lineText(int zeroBasedLine)
{
    return QString::number(zeroBasedLine + 1);
}

Diagnostic duplicateStorageKey(const QString& element, const QString& key, const QString& variable,
                               const QString& firstVariable, int firstLine,
                               const SourceRange& range)
{
    return Diagnostic{
        DiagnosticSeverity::warning, range,
        u"The "_s + element + u" key '"_s + key + u"' already stores '"_s + firstVariable +
            u"' at line "_s + lineText(firstLine) + u"; here it stores '"_s + variable +
            u"'. One key is one stored value, so each overwrites the other's data. Give each "
            u"value a key of its own."_s,
        u"duplicate_storage_key"_s,
        u"Ключ "_s + element + u" “"_s + key + u"” уже хранит “"_s + firstVariable +
            u"” в строке "_s + lineText(firstLine) + u", а здесь — “"_s + variable +
            u"”. Один ключ — одно сохранённое значение, и они затрут друг друга. Дайте каждому "
            u"значению свой ключ."_s};
}

// The variable a parameter is bound to, written `$name` or `@name`; none for other values.
std::optional<QString> boundVariable(const Value& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // A lone `$` or `@` binds nothing. `$count` and `@count` both give `count`, so the two
    // spellings compare as the same variable.
    if (text.size() < 2 || (text[0] != u'$' && text[0] != u'@'))
        return std::nullopt;
    return text.mid(1);
}

// The variable that took a key first, with the zero-based line on which its element starts, not
// the line of the parameter.
struct FirstUse {
    QString variable;
    int line = 0;
};

// The keys a storage element binds: every parameter bound to a variable but its settings.
void checkStorageKeys(const QuorlElement& element, const SourceRange& range,
                      QHash<QString, FirstUse>& keys, std::vector<Diagnostic>& found)
{
    // Variables bound to these names are not taken for stored values: `loaded:$ready` on two
    // elements with different variables gives no finding.
    static const QStringList settings{u"scope"_s,          u"key"_s,  u"collection"_s, u"name"_s,
                                      u"includeDeleted"_s, u"data"_s, u"count"_s,      u"loaded"_s,
                                      u"error"_s,          u"if"_s};
    const bool records = element.name() == QStringLiteral("Records");
    for (auto it = element.params().begin(); it != element.params().end(); ++it) {
        if (!it->first.isString())
            continue;
        const QString param = it->first.toString();
        const std::optional<QString> variable = boundVariable(it->second);
        if (!variable || settings.contains(param))
            continue;
        // The prefix keeps the two kinds apart in the shared table: `theme` on a `Storage` becomes
        // `Storage:theme` and does not clash with `Records:theme`.
        const QString key = (records ? u"Records:"_s : u"Storage:"_s) + param;
        const auto first = keys.constFind(key);
        // Given `theme:$a`, then `theme:$a` again, then `theme:$b`, the first is stored, the
        // second passes and the third is reported with `a` as the first variable. The entry is not
        // replaced, so a further `theme:$b` is reported as well.
        if (first == keys.constEnd())
            keys.insert(key, {*variable, range.start.line});
        else if (first->variable != *variable)
            found.push_back(duplicateStorageKey(element.name(), param, *variable, first->variable,
                                                first->line, range));
    }
}

class DuplicateNameCheck final : public ElementCheck {
public:
    void element(const std::shared_ptr<QuorlElement>& element, const SourceRange& range,
                 std::vector<Diagnostic>& found) override
    {
        if (element->isObjectElement())
            return;
        if (element->name() == QStringLiteral("Storage") ||
            element->name() == QStringLiteral("Records"))
            checkStorageKeys(*element, range, m_storageKeys, found);
    }

private:
    // One table for all storage elements of a walk, which is how a clash between two distant
    // elements is found. A check used for a second document would still hold the first one's keys.
    QHash<QString, FirstUse> m_storageKeys;
};

} // namespace

void DuplicateNameValidator::validate(AnalysisResult& result, const DocumentFacts&) const
{
    DuplicateNameCheck check;
    runElementCheck(result, check);
}

std::unique_ptr<ElementCheck> DuplicateNameValidator::elementCheck(const AnalysisResult&,
                                                                   const DocumentFacts&) const
{
    // Starts with an empty table at each call, so checks handed out for different documents share
    // no keys.
    return std::make_unique<DuplicateNameCheck>();
}

} // namespace quorl
