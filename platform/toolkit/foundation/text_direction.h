#pragma once

namespace tk {

// The reading direction that directional insets and alignments resolve against.
enum class TextDirection { ltr, rtl };

} // namespace tk
