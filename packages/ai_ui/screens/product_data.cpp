/*
 * Supplies one shared bundle in which every source is set, so callers can invoke any of them
 * without testing for an unset function.
 */
#include "ai_ui/screens/product_data.h"

namespace quorl {

const ProductData& ProductData::empty()
{
    // Built on the first call and kept until exit, so pointers to it stay valid.
    static const ProductData data{
        .users = [] { return ValueList(); },
        .workspaces = [] { return ValueList(); },
        .projects = [] { return ValueList(); },
        .brandKits = [] { return ValueList(); },
        .notifications = [] { return ValueList(); },
        .aiModels = [] { return ValueList(); },
        .spend = [] { return ValueList(); },
        .notificationPreferences = [] { return ValueList(); },
        .styleRecipes = [] { return std::vector<StyleRecipe>(); },
        .projectVersions = [] { return std::vector<ProjectVersion>(); },
    };
    return data;
}

} // namespace quorl
