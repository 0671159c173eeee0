#pragma once

// Link claims: how the windows of the user's editor processes agree that exactly one of them acts
// on a link that all of them received. A claim is an empty file in the user's claims folder,
// named "open-" followed by the lower-case hexadecimal 32-bit FNV-1a hash of the key's UTF-8
// bytes; it holds while the file is younger than the claim's lifetime. The window that claimed
// never removes its file; an expired file is replaced by the next claimant.
//
// The claims folder is "quorl-open-claims" in $XDG_RUNTIME_DIR (private to the user), else in
// the user's ".quorl" folder. It is created with mode 0700 and used only when it is a real folder
// (not a link) owned by this user; files inside are created exclusively and never through a link.
// When the folder cannot be used the claim answers true: a link is never lost for it, at worst
// two windows act on it.
//
// Blocking (a few system calls): run it on a file worker. Thread-safe.

#include <QString>

#include <chrono>

namespace quorl {

inline constexpr std::chrono::seconds kLinkClaimLifetime{10};
// The launch command's claim lasts a year: the key names the process, which runs it once.
inline constexpr std::chrono::seconds kLaunchClaimLifetime{31'536'000};

// The claims folder of this user (not created here).
[[nodiscard]] QString linkClaimsFolder();

// "open-" and the hexadecimal FNV-1a hash of the key's UTF-8 bytes, without leading zeros.
[[nodiscard]] QString linkClaimFileName(const QString& key);

// Whether this window may act on the link named by `key`.
[[nodiscard]] bool claimEditorLink(const QString& key,
                                   std::chrono::seconds lifetime = kLinkClaimLifetime,
                                   const QString& folder = linkClaimsFolder());

// The key of a launch command's claim: "launch:", this process's id and start time, ":" and the
// command's canonical link. The start time keeps a later process that got the same id from
// finding an earlier process's claim.
[[nodiscard]] QString launchClaimKey(const QString& canonicalLink);

} // namespace quorl
