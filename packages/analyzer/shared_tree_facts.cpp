/*
 * Computes the child groups on the first request and returns the stored list afterwards.
 */
#include "analyzer/shared_tree_facts.h"

namespace quorl {

const std::vector<ChildGroup>& SharedTreeFacts::childGroupsAsWritten()
{
    if (!m_childGroupsAsWritten)
        m_childGroupsAsWritten = quorl::childGroupsAsWritten(m_result);
    return *m_childGroupsAsWritten;
}

} // namespace quorl
