#pragma once

namespace tk {

// The horizontal line text sits on: the alphabetic baseline of Latin scripts, or the ideographic
// one below CJK characters.
enum class TextBaseline { alphabetic, ideographic };

} // namespace tk
