/*
 * Keeps one process-wide binding of OpenBLAS and, for the LAPACKE entries, of an optional separate
 * library. LoadCBLAS and LoadCBLASLazily count their callers. The first one either calls Bind at
 * once or only marks the load as pending. CBLASProc, LAPACKEProc, CBLASEntry and CBLASLoaded all
 * go through BoundState, which runs a pending Bind under bindLock. Bind fills entries in the same
 * order that MakeEntryNames lays out the names, so index i of CBLASEntryNames matches entries[i].
 * Only the UnloadCBLAS call that brings the count to zero closes the libraries.
 */
#include "common/lib_cblas.h"

#include "common/error.h"

#include <atomic>
#include <dlfcn.h>
#include <mutex>
#include <string>

namespace lumora::common {

namespace {

// These service names are looked up exactly as written, with no prefix.
constexpr const char* kServiceNames[] = {"openblas_set_num_threads", "openblas_get_num_threads",
                                         "openblas_get_num_procs", "openblas_get_config",
                                         "openblas_get_corename"};

// Each is bound with "cblas_" in front; their order here is the order of the middle block of
// entries.
constexpr const char* kCblasNames[] = {
    "sdsdot", "dsdot",  "sdot",   "ddot",   "cdotu_sub", "cdotc_sub", "zdotu_sub", "zdotc_sub",
    "snrm2",  "sasum",  "dnrm2",  "dasum",  "scnrm2",    "scasum",    "dznrm2",    "dzasum",
    "isamax", "idamax", "icamax", "izamax", "sswap",     "scopy",     "saxpy",     "dswap",
    "dcopy",  "daxpy",  "cswap",  "ccopy",  "caxpy",     "zswap",     "zcopy",     "zaxpy",
    "srotg",  "srotmg", "srot",   "srotm",  "drotg",     "drotmg",    "drot",      "drotm",
    "sscal",  "dscal",  "cscal",  "zscal",  "csscal",    "zdscal",    "sgemv",     "sgbmv",
    "strmv",  "stbmv",  "stpmv",  "strsv",  "stbsv",     "stpsv",     "dgemv",     "dgbmv",
    "dtrmv",  "dtbmv",  "dtpmv",  "dtrsv",  "dtbsv",     "dtpsv",     "cgemv",     "cgbmv",
    "ctrmv",  "ctbmv",  "ctpmv",  "ctrsv",  "ctbsv",     "ctpsv",     "zgemv",     "zgbmv",
    "ztrmv",  "ztbmv",  "ztpmv",  "ztrsv",  "ztbsv",     "ztpsv",     "ssymv",     "ssbmv",
    "sspmv",  "sger",   "ssyr",   "sspr",   "ssyr2",     "sspr2",     "dsymv",     "dsbmv",
    "dspmv",  "dger",   "dsyr",   "dspr",   "dsyr2",     "dspr2",     "chemv",     "chbmv",
    "chpmv",  "cgeru",  "cgerc",  "cher",   "chpr",      "cher2",     "chpr2",     "zhemv",
    "zhbmv",  "zhpmv",  "zgeru",  "zgerc",  "zher",      "zhpr",      "zher2",     "zhpr2",
    "sgemm",  "ssymm",  "ssyrk",  "ssyr2k", "strmm",     "strsm",     "dgemm",     "dsymm",
    "dsyrk",  "dsyr2k", "dtrmm",  "dtrsm",  "cgemm",     "csymm",     "csyrk",     "csyr2k",
    "ctrmm",  "ctrsm",  "zgemm",  "zsymm",  "zsyrk",     "zsyr2k",    "ztrmm",     "ztrsm",
    "chemm",  "cherk",  "cher2k", "zhemm",  "zherk",     "zher2k"};

constexpr const char* kLapackeNames[] = {"sgetrf", "sgetri"};

// Adding or removing a name does not compile until kCBLASEntryCount in the header matches, so the
// fixed-size arrays are always exactly filled.
static_assert(std::size(kServiceNames) + std::size(kCblasNames) + std::size(kLapackeNames) ==
              kCBLASEntryCount);

std::array<const char*, kCBLASEntryCount> MakeEntryNames() {
    // Static so the c_str pointers handed out stay valid for the whole program; CBLASEntryNames
    // calls this once, from its own static initialiser.
    static std::array<std::string, kCBLASEntryCount> storage;
    std::array<const char*, kCBLASEntryCount> names{};
    size_t i = 0;
    for (const char* n : kServiceNames)
        storage[i++] = n;
    for (const char* n : kCblasNames)
        storage[i++] = std::string("cblas_") + n;
    for (const char* n : kLapackeNames)
        storage[i++] = std::string("LAPACKE_") + n;
    for (size_t k = 0; k < storage.size(); ++k)
        names[k] = storage[k].c_str();
    return names;
}

struct CblasState {
    // Loads not yet undone; both load functions treat any call after the first as a repeat.
    std::atomic<int> loadCount{0};
    QString libraryName;
    void* library = nullptr;
    void* lapackeLibrary = nullptr;
    // Set only after Bind opened the main library; single entries may still be null where a symbol
    // is missing.
    bool loaded = false;
    // Parallel to CBLASEntryNames; null until a successful Bind and again after the last unload.
    std::array<void*, kCBLASEntryCount> entries{};
    // A load asked for lazily and not done yet, and the LAPACKE library it names.
    std::atomic<bool> pending{false};
    QString pendingLapacke;
    // Serialises the pending hand-off among LoadCBLASLazily, BoundState and UnloadCBLAS, so a
    // pending load binds once.
    std::mutex bindLock;
};

CblasState& State() {
    static CblasState state;
    return state;
}

// A null handle yields null, so a LAPACKE library that failed to open just leaves its entries
// empty.
void* Lookup(void* handle, const std::string& name) {
    return handle ? dlsym(handle, name.c_str()) : nullptr;
}

// Asks dlsym afresh rather than reading entries, so names outside the bound list are found too.
void* CBLASProcOf(const CblasState& s, std::string_view name) {
    return Lookup(s.library, "cblas_" + std::string(name));
}

void* LAPACKEProcOf(const CblasState& s, std::string_view name) {
    const std::string full = "LAPACKE_" + std::string(name);
    // The main library wins; the separate LAPACKE library is asked only when OpenBLAS lacks the
    // symbol.
    if (void* p = Lookup(s.library, full))
        return p;
    return Lookup(s.lapackeLibrary, full);
}

// Loads the library named in the state and binds every entry.
void Bind(CblasState& s, const QString& lapackeLibName) {
    // RTLD_NOW resolves the library's symbols at open time, so a broken library fails here;
    // RTLD_LOCAL keeps its symbols out of the global namespace.
    s.library = dlopen(s.libraryName.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!s.library) {
        s.loaded = false;
        return;
    }
    // A failure here is tolerated and only leaves lapackeLibrary null.
    s.lapackeLibrary = dlopen(lapackeLibName.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    size_t i = 0;
    for (const char* n : kServiceNames)
        s.entries[i++] = Lookup(s.library, n);
    for (const char* n : kCblasNames)
        s.entries[i++] = CBLASProcOf(s, n);
    for (const char* n : kLapackeNames)
        s.entries[i++] = LAPACKEProcOf(s, n);
    s.loaded = true;
}

// The state with a lazily asked load done.
CblasState& BoundState() {
    CblasState& s = State();
    // Fast path: an acquire load that reads false also sees everything a finished Bind wrote,
    // because the store below uses release.
    if (s.pending.load(std::memory_order_acquire)) {
        std::lock_guard lock(s.bindLock);
        // Checked again under the lock: a thread that waited here finds pending cleared and does
        // not bind a second time.
        if (s.pending.load(std::memory_order_relaxed)) {
            Bind(s, s.pendingLapacke);
            s.pending.store(false, std::memory_order_release);
        }
    }
    return s;
}

} // namespace

const std::array<const char*, kCBLASEntryCount>& CBLASEntryNames() {
    static const std::array<const char*, kCBLASEntryCount> names = MakeEntryNames();
    return names;
}

void* CBLASProc(std::string_view name) {
    return CBLASProcOf(BoundState(), name);
}

void* LAPACKEProc(std::string_view name) {
    return LAPACKEProcOf(BoundState(), name);
}

void LoadCBLAS(const QString& libName, const QString& lapackeLibName) {
    CblasState& s = State();
    // fetch_add returns the old value, so this is true for every call after the first; the count
    // stays raised when the name check throws.
    if (s.loadCount.fetch_add(1) + 1 > 1) {
        if (libName != s.libraryName)
            throw Error("LibCBLAS already loaded from a different DLL");
        return;
    }
    s.libraryName = libName;
    Bind(s, lapackeLibName);
}

void LoadCBLASLazily(const QString& libName, const QString& lapackeLibName) {
    CblasState& s = State();
    if (s.loadCount.fetch_add(1) + 1 > 1) {
        if (libName != s.libraryName)
            throw Error("LibCBLAS already loaded from a different DLL");
        return;
    }
    // Both names are set under the lock before pending is raised, so BoundState never binds with
    // half-written names.
    std::lock_guard lock(s.bindLock);
    s.libraryName = libName;
    s.pendingLapacke = lapackeLibName;
    s.pending.store(true, std::memory_order_release);
}

void UnloadCBLAS() {
    CblasState& s = State();
    // Two loads need two unloads; only the one reaching zero goes on.
    if (s.loadCount.fetch_sub(1) - 1 != 0)
        return;
    {
        // Waits for a Bind that BoundState has already started.
        std::lock_guard lock(s.bindLock);
        s.pending.store(false); // never looked up: nothing to free
    }
    if (!s.library)
        return;
    if (s.lapackeLibrary)
        dlclose(s.lapackeLibrary);
    dlclose(s.library);
    s.library = nullptr;
    s.lapackeLibrary = nullptr;
    // From here CBLASEntry yields null for every name until the next first load.
    s.entries.fill(nullptr);
    s.loaded = false;
}

void ClearCBLASLibraryName() {
    State().libraryName.clear();
}

bool CBLASLoaded() {
    // Going through BoundState means this call performs a pending lazy load.
    return BoundState().loaded;
}

int CBLASLoadCount() {
    // Reads the count only and never triggers a pending load.
    return State().loadCount.load();
}

void* CBLASEntry(std::string_view fullName) {
    // A linear search by content; BoundState is reached only on a match, so an unknown name never
    // triggers a pending load.
    const auto& names = CBLASEntryNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (fullName == names[i])
            return BoundState().entries[i];
    return nullptr;
}

} // namespace lumora::common
