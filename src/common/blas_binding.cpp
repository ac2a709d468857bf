#include "common/blas_binding.h"

#include <dlfcn.h>

namespace lumora::common {

namespace {

void* g_library = nullptr;
TBlasEntries g_entries;

template <typename F> bool Bind(F& entry, const char* name) {
    entry = reinterpret_cast<F>(dlsym(g_library, name));
    return entry != nullptr;
}

} // namespace

bool LoadBLAS(const char* libName) {
    if (g_library)
        return true;
    g_library = dlopen(libName, RTLD_NOW | RTLD_LOCAL);
    if (!g_library)
        return false;
    bool all = Bind(g_entries.dgemv, "cblas_dgemv");
    all = Bind(g_entries.dgemm, "cblas_dgemm") && all;
    all = Bind(g_entries.ddot, "cblas_ddot") && all;
    all = Bind(g_entries.sgemv, "cblas_sgemv") && all;
    all = Bind(g_entries.sgemm, "cblas_sgemm") && all;
    all = Bind(g_entries.sdot, "cblas_sdot") && all;
    return all;
}

void UnloadBLAS() {
    if (!g_library)
        return;
    dlclose(g_library);
    g_library = nullptr;
}

bool BLASLoaded() {
    return g_library != nullptr;
}

const TBlasEntries& BlasEntries() {
    return g_entries;
}

} // namespace lumora::common
