/*
 * Tests the process-wide binding of a CBLAS/LAPACKE shared library through dlopen. Every LoadCBLAS
 * call is counted, including calls that find no library or that are rejected. The library stays
 * bound until the count drops back to zero. A lazy load defers dlopen until the first entry
 * look-up. The BlasBinding tests cover a second loader that returns a bool and exposes a table of
 * entries. All of these share global state, so each test unloads fully before it ends, and the
 * next test starts unbound.
 */
#include "common/blas_binding.h"
#include "common/error.h"
#include "common/lib_cblas.h"
#include "gtest_qt.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace lumora::common;

namespace {

const char* kOpenBlas = "libopenblas.so.0";
const char* kMissing = "liblumora-no-such-library.so.7";

// Checks only whether dlopen succeeds; the handle is closed at once, so the probe leaves no extra
// reference behind.
bool LibraryPresent(const char* name) {
    void* h = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (h)
        dlclose(h);
    return h != nullptr;
}

// Counts the non-null entries over every known name; 0 means nothing is bound, and the lazy test
// compares this count with an eager load.
int BoundEntries() {
    int n = 0;
    for (const char* name : CBLASEntryNames())
        n += CBLASEntry(name) != nullptr;
    return n;
}

// Each load adds one to the count, even a failed or rejected one, so unloading repeats until zero;
// clearing the name then lets a later test bind a different library.
void UnloadAll() {
    while (CBLASLoadCount() > 0)
        UnloadCBLAS();
    ClearCBLASLibraryName();
}

using TDdot = double (*)(int, const double*, int, const double*, int);

} // namespace

TEST(LibCBLAS, EntryNamesInBindingOrder) {
    const auto& names = CBLASEntryNames();
    EXPECT_STREQ(names[0], "openblas_set_num_threads");
    EXPECT_STREQ(names[5], "cblas_sdsdot");
    EXPECT_STREQ(names[146], "cblas_zher2k");
    // The CBLAS-side entries fill indices 0 to 146 and the two LAPACKE entries follow; that is why
    // a full OpenBLAS load expects at least 147 bound entries even without LAPACKE.
    EXPECT_STREQ(names[147], "LAPACKE_sgetrf");
    EXPECT_STREQ(names[148], "LAPACKE_sgetri");
}

TEST(LibCBLAS, MissingLibraryIsSilentAndCounted) {
    LoadCBLAS(kMissing);
    EXPECT_FALSE(CBLASLoaded());
    EXPECT_EQ(BoundEntries(), 0);
    EXPECT_EQ(CBLASProc("ddot"), nullptr);
    LoadCBLAS(kMissing); // counted, nothing retried
    EXPECT_EQ(CBLASLoadCount(), 2);
    UnloadCBLAS();
    UnloadCBLAS();
    EXPECT_EQ(CBLASLoadCount(), 0);
    ClearCBLASLibraryName();
}

TEST(LibCBLAS, BindsOpenBlasAndCountsLoads) {
    if (!LibraryPresent(kOpenBlas))
        GTEST_SKIP() << "OpenBLAS is not installed";
    LoadCBLAS(kOpenBlas);
    ASSERT_TRUE(CBLASLoaded());
    EXPECT_GE(BoundEntries(), 147);
    const auto ddot = reinterpret_cast<TDdot>(CBLASEntry("cblas_ddot"));
    ASSERT_NE(ddot, nullptr);
    const double x[] = {1, 2, 3}, y[] = {4, 5, 6};
    // 1*4 + 2*5 + 3*6 = 32.
    EXPECT_EQ(ddot(3, x, 1, y, 1), 32.0);
    // CBLASProc takes the short name and resolves to the same pointer as the prefixed cblas_
    // entry.
    EXPECT_EQ(CBLASProc("dgemm"), CBLASEntry("cblas_dgemm"));
    if (LibraryPresent("liblapacke.so.3")) {
        EXPECT_NE(CBLASEntry("LAPACKE_sgetri"), nullptr);
    }

    LoadCBLAS(kOpenBlas);
    EXPECT_EQ(CBLASLoadCount(), 2);
    try {
        LoadCBLAS("libopenblas64.so.0");
        ADD_FAILURE() << "a second library was accepted";
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), "LibCBLAS already loaded from a different DLL");
    }
    // The rejected load still counted: 2 becomes 3, and three unloads are needed below.
    EXPECT_EQ(CBLASLoadCount(), 3);
    UnloadCBLAS();
    UnloadCBLAS();
    EXPECT_TRUE(CBLASLoaded());
    EXPECT_NE(CBLASEntry("cblas_ddot"), nullptr);
    UnloadCBLAS();
    EXPECT_FALSE(CBLASLoaded());
    EXPECT_EQ(BoundEntries(), 0);
    UnloadAll();
}

TEST(LibCBLAS, LibraryLackingLapackeEntriesStillLoads) {
    if (!LibraryPresent(kOpenBlas))
        GTEST_SKIP() << "OpenBLAS is not installed";
    // If this OpenBLAS exports LAPACKE itself, the separate LAPACKE library passed below would not
    // matter, so the case is skipped.
    void* probe = dlopen(kOpenBlas, RTLD_NOW | RTLD_LOCAL);
    const bool ownLapacke = dlsym(probe, "LAPACKE_sgetri") != nullptr;
    dlclose(probe);
    if (ownLapacke)
        GTEST_SKIP() << "this OpenBLAS carries its own LAPACKE";
    // The second argument names the LAPACKE library; when it is missing, only the LAPACKE entries
    // stay null and the CBLAS part still loads.
    LoadCBLAS(kOpenBlas, QString::fromLatin1(kMissing));
    EXPECT_TRUE(CBLASLoaded());
    EXPECT_EQ(CBLASEntry("LAPACKE_sgetri"), nullptr);
    EXPECT_EQ(CBLASEntry("LAPACKE_sgetrf"), nullptr);
    EXPECT_NE(CBLASEntry("cblas_sgemm"), nullptr);
    UnloadAll();
}

TEST(BlasBinding, LoadsOnceAndReportsMissingEntries) {
    EXPECT_FALSE(LoadBLAS(kMissing));
    EXPECT_FALSE(BLASLoaded());
    // A library without the entries: false, but it stays loaded.
    EXPECT_FALSE(LoadBLAS("libm.so.6"));
    EXPECT_TRUE(BLASLoaded());
    EXPECT_TRUE(LoadBLAS(kOpenBlas)); // already loaded: true at once
    // Drops the libm binding; otherwise the OpenBLAS load below would return true without binding
    // anything.
    UnloadBLAS();
    EXPECT_FALSE(BLASLoaded());
    if (!LibraryPresent(kOpenBlas))
        GTEST_SKIP() << "OpenBLAS is not installed";
    ASSERT_TRUE(LoadBLAS(kOpenBlas));
    const double x[] = {1, 2}, y[] = {3, 4};
    // 1*3 + 2*4 = 11.
    EXPECT_EQ(BlasEntries().ddot(2, x, 1, y, 1), 11.0);
    EXPECT_NE(BlasEntries().sgemm, nullptr);
    UnloadBLAS();
}

namespace {

// Whether the library is in the process now (looked up without loading it).
bool Resident(const char* name) {
    // RTLD_NOLOAD returns a handle only for a library already in the process; closing it releases
    // the reference this call added.
    void* h = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h != nullptr;
}

} // namespace

TEST(LibCBLAS, ALazyLoadBindsTheSameEntriesOnTheFirstLookUp) {
    if (!LibraryPresent(kOpenBlas))
        GTEST_SKIP() << "OpenBLAS is not installed";
    UnloadAll();
    LoadCBLAS(kOpenBlas);
    const int eager = BoundEntries();
    UnloadAll();

    // If OpenBLAS is already resident, residency cannot show that the lazy load deferred dlopen,
    // so that check is skipped.
    const bool residentBefore = Resident(kOpenBlas);
    LoadCBLASLazily(kOpenBlas);
    EXPECT_EQ(CBLASLoadCount(), 1);
    if (!residentBefore)
        EXPECT_FALSE(Resident(kOpenBlas)); // nothing loaded before a look-up
    const auto ddot = reinterpret_cast<TDdot>(CBLASProc("ddot"));
    ASSERT_NE(ddot, nullptr);
    const double x[] = {1, 2}, y[] = {3, 4};
    EXPECT_EQ(ddot(2, x, 1, y, 1), 11.0);
    EXPECT_TRUE(CBLASLoaded());
    EXPECT_EQ(BoundEntries(), eager);
    LoadCBLAS(kOpenBlas); // counted like any load
    EXPECT_EQ(CBLASLoadCount(), 2);
    // A lazy load of a different library is rejected just like an eager one.
    EXPECT_THROW(LoadCBLASLazily("libopenblas64.so.0"), lumora::Error);
    UnloadAll();
    EXPECT_FALSE(CBLASLoaded());

    // Never looked up: the last unload has nothing to free and nothing stays bound.
    LoadCBLASLazily(kOpenBlas);
    UnloadCBLAS();
    ClearCBLASLibraryName();
    EXPECT_EQ(CBLASLoadCount(), 0);
    EXPECT_FALSE(CBLASLoaded());
    EXPECT_EQ(BoundEntries(), 0);
}

TEST(BlasBinding, ALazyLoadBindsOnTheFirstUse) {
    if (!LibraryPresent(kOpenBlas))
        GTEST_SKIP() << "OpenBLAS is not installed";
    UnloadBLAS();
    LoadBLASLazily(kOpenBlas);
    const double x[] = {1, 2}, y[] = {3, 4};
    ASSERT_NE(BlasEntries().ddot, nullptr);
    EXPECT_EQ(BlasEntries().ddot(2, x, 1, y, 1), 11.0);
    EXPECT_TRUE(BLASLoaded());
    UnloadBLAS();
    EXPECT_FALSE(BLASLoaded());
    // A lazy load that is never used binds nothing, so BLASLoaded stays false after the unload.
    LoadBLASLazily(kMissing);
    UnloadBLAS(); // forgotten before any use
    EXPECT_FALSE(BLASLoaded());
}
