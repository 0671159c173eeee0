#pragma once

// RenderPlan: what one page compile gives: the compiled node tree, the stylesheet parts, the
// build-time data, the locale runtime, the warnings and the page's metadata. It owns the nodes of
// its page, so the tree stays valid as long as the plan lives; later compiles do not change it.

#include "base/value_map.h"
#include "web_render/author_assets.h"
#include "web_render/compile_warning.h"
#include "web_render/compiled_page.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class WebNode;
class WebNodeArena;

struct RenderPlan {
    // The page's root node: its only top-level node, or a "div" holding them all.
    const WebNode* root = nullptr;
    // The store of the page's nodes; keeps `root` alive.
    std::shared_ptr<const WebNodeArena> nodes;
    // The body HTML of the tree.
    QString html;
    // The base stylesheet (the theme's variables and what every page carries) and the page's own
    // rules; `css` is the two together.
    QString baseCss;
    QString pageCss;
    QString css;
    // The client script; empty when the page needs none.
    QString js;
    ValueMap data;
    QString localeRuntime;
    std::vector<CompileWarning> warnings;
    std::optional<QString> title;
    // The static text of the page's "h1", which names the page when it has no title of its own.
    std::optional<QString> heading;
    std::optional<QString> description;
    QString language;
    QStringList jsonLdBlocks;
    std::vector<AuthorScript> authorScripts;
    QStringList preloadFonts;
    QHash<QString, QSet<QString>> iconNames;

    // The page to serve: the plan's texts and metadata, without the node tree.
    [[nodiscard]] CompiledPage toPage() const
    {
        return CompiledPage{html,     css,      iconNames,    preloadFonts,
                            baseCss,  pageCss,  js,           description,
                            title,    language, jsonLdBlocks, authorScripts,
                            warnings, data,     localeRuntime};
    }
};

} // namespace quorl
