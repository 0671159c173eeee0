#include "editor_builders/services/git_session.h"

namespace quorl {

GitSession::~GitSession() = default;

} // namespace quorl
