#pragma once

// Where work passes between the UI thread and the conversion worker. Qt's own libraries are not
// built with ThreadSanitizer, so it cannot see that a queued call or a thread's end orders memory
// between the two threads; these calls inform it. Elsewhere they compile to nothing.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace tarnex {

// Everything this thread wrote before is seen by the thread that next takes over `token`.
inline void handOver([[maybe_unused]] const void* token) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(token));
#endif
}

// Sees everything written before the last handOver of `token`.
inline void takeOver([[maybe_unused]] const void* token) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(token));
#endif
}

}  // namespace tarnex
