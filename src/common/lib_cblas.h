#pragma once
// Run-time binding of the optional OpenBLAS library: 5 service entries, 142 CBLAS entries and 2
// LAPACKE entries looked up by name (at once, or on the first look-up). Nothing calls them; a
// missing library or entry changes nothing a user sees. Debian's OpenBLAS carries no LAPACKE, so
// those two entries come from the separate LAPACKE library when OpenBLAS itself lacks them.
#include <QString>
#include <array>
#include <string_view>

namespace lumora::common {

inline constexpr int kCBLASEntryCount = 149;

// The bound entry names, in binding order ("openblas_...", "cblas_...", "LAPACKE_...").
const std::array<const char*, kCBLASEntryCount>& CBLASEntryNames();

// Counts loads; only the first one loads the library and binds the entries. A later call with
// another name raises lumora::Error "LibCBLAS already loaded from a different DLL" (the count
// stays raised). A library that cannot be loaded leaves every entry empty, silently.
void LoadCBLAS(const QString& libName,
               const QString& lapackeLibName = QStringLiteral("liblapacke.so.3"));
// Counted like LoadCBLAS, but the libraries are loaded and bound only on the first look-up
// (CBLASProc, LAPACKEProc, CBLASEntry, CBLASLoaded): loading OpenBLAS starts its threads, which
// would wait for work that no call brings. Look-ups may come from several threads.
void LoadCBLASLazily(const QString& libName,
                     const QString& lapackeLibName = QStringLiteral("liblapacke.so.3"));
// Drops one load; the last one frees the libraries and clears every entry.
void UnloadCBLAS();
// Forgets the stored library name (module end).
void ClearCBLASLibraryName();

// Address of "cblas_" + name / "LAPACKE_" + name in the loaded libraries, nullptr when missing.
void* CBLASProc(std::string_view name);
void* LAPACKEProc(std::string_view name);

bool CBLASLoaded();
int CBLASLoadCount();
// The bound address of an entry by its full name ("cblas_dgemm"), nullptr when unbound.
void* CBLASEntry(std::string_view fullName);

} // namespace lumora::common
