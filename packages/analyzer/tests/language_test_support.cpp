/*
 * Turns marked source into text and an offset, parses it, supplies the vocabulary and theme
 * catalogue, and renders values as JSON, where the two helpers that can fail still return
 * something a test can go on with.
 */
#include "language_test_support.h"

#include "analyzer/project_catalogues.h"
#include "analyzer_test_support.h"
#include "base/json.h"
#include "base/value.h"
#include "vocabulary/builder_registry.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl::testing {

MarkedSource marked(const QString& source)
{
    const qsizetype at = source.indexOf(u'^');
    // Only the first "^" counts: "Col^umn" gives "Column" and 3, while a second one would stay in
    // the text.
    if (at < 0)
        return {source, int(source.size())};
    QString text = source;
    text.remove(at, 1);
    return {text, int(at)};
}

std::shared_ptr<const BuilderRegistry> languageVocabulary()
{
    Result<std::shared_ptr<BuilderRegistry>> registry =
        BuilderRegistry::fromQuorl(analyzerTestData(u"language_vocabulary.quorl"_s));
    if (!registry) {
        ADD_FAILURE() << "the vocabulary does not read: " << registry.error().message.toStdString();
        // An empty registry rather than null lets callers dereference the result after the failure
        // is recorded.
        return std::make_shared<BuilderRegistry>();
    }
    return *registry;
}

std::shared_ptr<const QuorlThemeCatalog> languageThemeCatalog()
{
    QHash<QString, ThemeToken> tokens{
        {u"colors.primary"_s, {u"#6750A4"_s, u"project"_s}},
        {u"colors.surface"_s, {u"#FFFFFF"_s, u"builtin"_s}},
        {u"spacing"_s, {u"8"_s, u"base"_s}},
    };
    return std::make_shared<const QuorlThemeCatalog>(tokens, QSet<QString>{u"colors"_s},
                                                     QStringList{u"title"_s, u"tips.first"_s});
}

AnalysisResult parsed(const QString& text)
{
    return AnalyzingParser::parse(text);
}

// An encoding error becomes text beginning "<not JSON", which no JSON text can equal, so the
// comparison fails and shows the reason.
QString compactJson(const Value& value)
{
    const Result<QString> text = encodeJson(value, JsonStyle::Compact);
    return text ? *text : u"<not JSON: "_s + text.error().message + u'>';
}

} // namespace quorl::testing
