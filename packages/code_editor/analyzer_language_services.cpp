/*
 * Assigns the language-service callbacks of an editor's options. Three of them are factories that
 * build a service for the registry they are given, so nothing is constructed when the options are
 * filled; the fourth answers definition queries directly through a shared provider instance.
 */
#include "code_editor/analyzer_language_services.h"

#include "analyzer/affordances/typed_affordances.h"
#include "analyzer/hover/quorl_hover_resolver.h"
#include "analyzer/navigation/definition_provider.h"

namespace quorl {

void useAnalyzerLanguageServices(CodeEditorModel::Options& options, ThemeCatalogSource themeCatalog)
{
    // The theme source is captured by copy, because the callbacks outlive this call and its
    // parameter.
    options.completionProvider =
        [themeCatalog](const std::shared_ptr<const BuilderRegistry>& registry) {
            return std::make_shared<const QuorlCompletionProvider>(registry, QStringList(),
                                                                   themeCatalog);
        };
    options.hoverResolver = [themeCatalog](const std::shared_ptr<const BuilderRegistry>& registry) {
        return std::make_shared<const QuorlHoverResolver>(registry, themeCatalog);
    };
    options.typedAffordances = [](const std::shared_ptr<const BuilderRegistry>& registry) {
        return makeTypedAffordanceDetector(registry);
    };
    options.findDefinition = [](const AnalysisResult& analysis, const QString& text, int offset) {
        return DefinitionProvider::instance().findDefinition(analysis, text, offset);
    };
}

} // namespace quorl
