#pragma once

// The preview guest's per-engine state: whether this engine runs the preview guest application,
// and the platform account key its host window handed over, with those who follow it. Engine
// thread only.

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

// True in the preview guest's engine; set once, by the guest's entry point.
[[nodiscard]] bool isPreviewGuest();
void markPreviewGuest();

// Stores the key (none allowed) and tells every follower, in order. A follower added meanwhile
// waits for the next key; a follower that throws stops the rest, and the exception reaches the
// caller.
void setPreviewGuestAccount(std::optional<QString> key);
// Adds a follower; it hears the stored key at once when one was delivered before.
void followPreviewGuestAccount(std::function<void(const std::optional<QString>& key)> follower);

} // namespace quorl
