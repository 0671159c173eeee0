/*
 * Gives the abstract session's virtual destructor its single out-of-line definition.
 */
#include "editor_builders/services/git_session.h"

namespace quorl {

GitSessionView::~GitSessionView() = default;

} // namespace quorl
