#pragma once

// QuorlCompletionProvider: the analyzer's completion proposals for one markup document over one
// element vocabulary. It sorts the text around the cursor into one of eleven contexts, tested in a
// fixed order (import line, namespace member, expression, theme or strings member, macro, variable,
// object parameter line, element head line, parameter line, indented body, anything else); the
// first context that applies decides the items, in the order the rules produce them. Nothing is
// ranked, folded or cut.
//
// The collaborators are fixed at construction; the theme catalogue is asked at each call. The
// provider keeps no state: any number of calls may run, one per thread at a time on the engine
// that owns the analysed tree.

#include "analyzer/language_services.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace quorl {

class BuilderRegistry;
class QuorlThemeCatalog;

using ThemeCatalogSource = std::function<std::shared_ptr<const QuorlThemeCatalog>()>;

class QuorlCompletionProvider final : public CompletionProvider {
public:
    // `registry` must not be null. `importPaths` are what may follow "import" (none in the code
    // editor). A null or absent catalogue completes no theme member and no string key.
    QuorlCompletionProvider(std::shared_ptr<const BuilderRegistry> registry,
                            QStringList importPaths, ThemeCatalogSource themeCatalog);

    // `offset` is clamped into 0..length of `text` (UTF-16 code units).
    [[nodiscard]] std::vector<CompletionItem>
    complete(const AnalysisResult& result, const QString& text, int offset,
             const AnalysisResult* importScope) const override;

private:
    std::shared_ptr<const BuilderRegistry> m_registry;
    QStringList m_importPaths;
    ThemeCatalogSource m_themeCatalog;
};

// The name of a completion kind, as the JSON form writes it ("elementName", "paramName", ...).
[[nodiscard]] QString completionKindName(CompletionKind kind);

} // namespace quorl
