#pragma once

// HoverController: what the hover tooltip of one code editor view shows: the analyzer's hover
// information at the text position under the pointer, and that position. It asks the hover
// resolver (none without an element vocabulary: no tooltip ever shows) and notifies only when
// what is shown changes, so pointer moves over one thing rebuild nothing.
//
// Owned by the editor model; used on its engine's thread.

#include "analyzer/language_services.h"
#include "async/notifier.h"

#include <memory>
#include <optional>

namespace quorl {

class AnalysisResult;

class HoverController : public ChangeNotifier {
public:
    void setResolver(std::shared_ptr<const HoverResolver> resolver)
    {
        m_resolver = std::move(resolver);
    }
    [[nodiscard]] bool hasResolver() const { return m_resolver != nullptr; }

    // Resolves the offset; without a resolver or an analysis nothing changes (a tooltip already
    // shown stays).
    void show(const AnalysisResult* result, int column, int line, int offset, const QString& source);
    void dismiss();

    [[nodiscard]] const std::optional<HoverInfo>& info() const { return m_info; }
    [[nodiscard]] std::optional<int> line() const { return m_line; }
    [[nodiscard]] std::optional<int> column() const { return m_column; }
    // How often the shown content changed (for tests and benchmarks).
    [[nodiscard]] int changes() const { return m_changes; }

private:
    std::shared_ptr<const HoverResolver> m_resolver;
    std::optional<HoverInfo> m_info;
    std::optional<int> m_line;
    std::optional<int> m_column;
    int m_changes = 0;
};

} // namespace quorl
