#pragma once

// What the web compiler tests share: an engine made current for the test, with the built-in
// expression functions registered, and markup parsed and mounted into elements.

#include "element_parser/markup/element.h"
#include "element_parser/testing/markup_test_support.h"
#include "web_render/web_ambient.h"
#include "web_render/web_node.h"

#include <QString>

#include <memory>
#include <optional>

namespace quorl {
class QuorlRootElement;
}

namespace quorl::testing {

// Whether acorn reads the script as ES2020, the version pages are held to; the failure message
// otherwise. acorn comes from the web tools folder that scripts/install-deps.sh fills.
[[nodiscard]] std::optional<QString> es2020SyntaxProblem(const QString& script);

class WebTest : public MarkupTest {
protected:
    WebTest();

    // Parses and mounts a document; the root stays alive for the test.
    std::shared_ptr<QuorlRootElement> parse(const QString& markup);
    // The top-level element at the index (macro definitions and imports counted too).
    QuorlElementRef top(std::size_t index = 0) const;
    // The first object parameter of the top-level element's named value.
    QuorlElementRef object(const QString& markup, const QString& name);

    // Ambient inputs whose light scheme sets only the primary colour (#6750A4).
    static QuorlWebAmbientInputs inputsWithPrimaryColour();

    std::shared_ptr<QuorlRootElement> m_root;
    WebNodeArena m_nodes;
};

} // namespace quorl::testing
