#pragma once

// Which sanitizers this build runs under: for the leak checker's calls (it comes with the address
// sanitizer) and for tests whose measure a sanitizer changes (peak memory, limits on the address
// space). g++ says so with __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__; clang (before 18) only
// through __has_feature.

#if defined(__SANITIZE_ADDRESS__)
#define QUORL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORL_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define QUORL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORL_THREAD_SANITIZER 1
#endif
#endif
