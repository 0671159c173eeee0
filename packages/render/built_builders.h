#pragma once

// The element builders that exist, by element name: registerDefault() takes these and fills the
// rest of the default vocabulary with placeholders. Each issue that builds elements adds its
// builders here.

#include "render/builder_kinds.h"

#include <QString>

namespace quorl {

// A new builder for the element name, or null when the name's builder is not built yet.
[[nodiscard]] QuorlElementBuilderRef makeBuiltBuilder(const QString& name);

} // namespace quorl
