#pragma once

namespace tk {

// Whether a colour scheme or a desktop prefers light backgrounds with dark text, or the opposite.
enum class Brightness { light, dark };

} // namespace tk
