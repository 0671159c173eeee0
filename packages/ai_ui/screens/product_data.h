#pragma once

// The studio's product data: the sources the element builders hand to the shell and the
// screens (users, workspaces, projects, brand kits, notifications, AI models, spend,
// notification preferences, style recipes and project versions). In this system every source is
// empty, so the sample screens never show real data; `empty()` is the one bundle every builder
// hands over.
//
// Immutable; engine thread.

#include "base/value.h"

#include <QString>

#include <functional>
#include <vector>

namespace quorl {

// The kind of a project version: made when one was restored, named by the user, or made
// automatically.
enum class VersionKind { restored, manual, automatic };

struct ProjectVersion {
    QString id;
    QString name;
    VersionKind kind = VersionKind::automatic;
};

// Who a style recipe belongs to.
enum class StyleRecipeScope { mine, quorl, team };

struct StyleRecipe {
    QString id;
    QString name;
    // "Minimal", "Bold", "Corporate", "Playful" or "Editorial".
    QString style;
    StyleRecipeScope scope = StyleRecipeScope::mine;
};

struct ProductData {
    using Source = std::function<ValueList()>;
    Source users;
    Source workspaces;
    Source projects;
    Source brandKits;
    Source notifications;
    Source aiModels;
    Source spend;
    Source notificationPreferences;
    std::function<std::vector<StyleRecipe>()> styleRecipes;
    std::function<std::vector<ProjectVersion>()> projectVersions;

    // The bundle of ten sources that all give empty lists.
    static const ProductData& empty();
};

} // namespace quorl
