#pragma once

// jsonEncode and jsonDecode: values to compact JSON text and back, within the result limits.

namespace quorl {

// Registers jsonEncode, then jsonDecode.
void registerJsonFunctions();

} // namespace quorl
