/*
 * Loads a CBLAS library at run time with dlopen and binds six entries by name into a module-wide
 * table. A load can be made at once with LoadBLAS or deferred with LoadBLASLazily. A deferred load
 * is performed by BindPending on the first call of LoadBLAS, BLASLoaded or BlasEntries. g_bindLock
 * guards the pending name and flag, and the atomic flag lets calls skip the lock when nothing is
 * pending.
 */
#include "common/blas_binding.h"

#include <atomic>
#include <dlfcn.h>
#include <mutex>
#include <string>

namespace lumora::common {

namespace {

void* g_library = nullptr;
TBlasEntries g_entries;
// A load asked for lazily and not done yet.
std::atomic<bool> g_pending{false};
std::string g_pendingName;
std::mutex g_bindLock;

bool Load(const char* libName);

// A lazily asked load happens on the first use.
void BindPending() {
    // Double-checked: the acquire load skips the mutex once nothing is pending. The second check
    // under the lock stops two threads from both performing the load.
    if (!g_pending.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(g_bindLock);
    if (g_pending.load(std::memory_order_relaxed)) {
        Load(g_pendingName.c_str());
        g_pending.store(false, std::memory_order_release);
    }
}

template <typename F> bool Bind(F& entry, const char* name) {
    entry = reinterpret_cast<F>(dlsym(g_library, name));
    return entry != nullptr;
}

bool Load(const char* libName) {
    if (g_library)
        return true;
    g_library = dlopen(libName, RTLD_NOW | RTLD_LOCAL);
    if (!g_library)
        return false;
    // Every Bind runs even after an earlier one fails, so each entry the library has is bound. all
    // only records whether any entry was missing.
    bool all = Bind(g_entries.dgemv, "cblas_dgemv");
    all = Bind(g_entries.dgemm, "cblas_dgemm") && all;
    all = Bind(g_entries.ddot, "cblas_ddot") && all;
    all = Bind(g_entries.sgemv, "cblas_sgemv") && all;
    all = Bind(g_entries.sgemm, "cblas_sgemm") && all;
    all = Bind(g_entries.sdot, "cblas_sdot") && all;
    return all;
}

} // namespace

bool LoadBLAS(const char* libName) {
    BindPending();
    return Load(libName);
}

void LoadBLASLazily(const char* libName) {
    std::lock_guard lock(g_bindLock);
    // A library that is already loaded, or a load already pending, takes precedence; a later name
    // is ignored.
    if (g_library || g_pending)
        return;
    g_pendingName = libName;
    g_pending.store(true, std::memory_order_release);
}

void UnloadBLAS() {
    {
        std::lock_guard lock(g_bindLock);
        g_pending.store(false); // never used: nothing to free
    }
    if (!g_library)
        return;
    dlclose(g_library);
    g_library = nullptr;
}

bool BLASLoaded() {
    BindPending();
    return g_library != nullptr;
}

const TBlasEntries& BlasEntries() {
    BindPending();
    return g_entries;
}

} // namespace lumora::common
