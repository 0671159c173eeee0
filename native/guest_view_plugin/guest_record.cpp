/*
 * Defines GuestRecord's special members where QProcess and QTimer are complete, as its unique_ptr
 * members need.
 */
#include "guest_view_plugin/guest_record.h"

#include <QProcess>
#include <QTimer>

namespace quorl {

GuestRecord::GuestRecord() = default;
GuestRecord::~GuestRecord() = default;

} // namespace quorl
