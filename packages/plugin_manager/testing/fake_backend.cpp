/*
 * Stores the identity and the dormant flag given at construction.
 */
#include "fake_backend.h"

namespace quorl::testing {

FakeBackend::FakeBackend(QString id, bool dormant)
    : m_id(std::move(id))
    , m_dormant(dormant)
{}

FakeBackend::~FakeBackend() = default;

} // namespace quorl::testing
