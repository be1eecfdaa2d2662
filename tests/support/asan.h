// QV_TEST_ASAN is defined where the address sanitizer keeps the allocator for itself: a test that
// replaces the global allocation functions leaves them alone there and skips its cases.
#pragma once

// gcc names the address sanitizer with a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_TEST_ASAN 1
#endif
#endif
