/*
 * Holds the one out-of-line destructor of the abstract model services.
 */
#include "editor_builders/services/local_models.h"

namespace quorl {

LocalModelServices::~LocalModelServices() = default;

} // namespace quorl
