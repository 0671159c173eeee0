#pragma once

// QuorlHoverResolver: what stands at one position of a markup document, for the code editor's
// tooltip: a theme or strings token, an element with its documentation and the parameter under
// the pointer, the descriptor behind an object parameter line, a macro definition or use, or a
// variable with its current value. Texts are English.
//
// The collaborators are fixed at construction; the theme catalogue is asked at each call. The
// resolver keeps no state; calls run on the engine that owns the analysed tree.

#include "analyzer/completion/quorl_completion_provider.h"
#include "analyzer/language_services.h"

#include <memory>

namespace quorl {

class BuilderRegistry;

class QuorlHoverResolver final : public HoverResolver {
public:
    // `registry` must not be null; a null or absent catalogue knows no token.
    QuorlHoverResolver(std::shared_ptr<const BuilderRegistry> registry,
                       ThemeCatalogSource themeCatalog);

    // `offset` is clamped into 0..length of `source` (UTF-16 code units).
    [[nodiscard]] std::optional<HoverInfo>
    resolve(const AnalysisResult& result, const QString& source, int offset) const override;

private:
    std::shared_ptr<const BuilderRegistry> m_registry;
    ThemeCatalogSource m_themeCatalog;
};

} // namespace quorl
