#pragma once
// The small BLAS binding: six CBLAS entries of the dense matrix and vector products, bound from
// the same library file as the full binding but with a load of its own.
namespace lumora::common {

// CBLAS signatures as OpenBLAS publishes them (order, transpose flags as int).
using TCblasDgemv = void (*)(int order, int trans, int m, int n, double alpha, const double* a,
                             int lda, const double* x, int incx, double beta, double* y, int incy);
using TCblasDgemm = void (*)(int order, int transA, int transB, int m, int n, int k, double alpha,
                             const double* a, int lda, const double* b, int ldb, double beta,
                             double* c, int ldc);
using TCblasDdot = double (*)(int n, const double* x, int incx, const double* y, int incy);
using TCblasSgemv = void (*)(int order, int trans, int m, int n, float alpha, const float* a,
                             int lda, const float* x, int incx, float beta, float* y, int incy);
using TCblasSgemm = void (*)(int order, int transA, int transB, int m, int n, int k, float alpha,
                             const float* a, int lda, const float* b, int ldb, float beta, float* c,
                             int ldc);
using TCblasSdot = float (*)(int n, const float* x, int incx, const float* y, int incy);

struct TBlasEntries {
    TCblasDgemv dgemv = nullptr;
    TCblasDgemm dgemm = nullptr;
    TCblasDdot ddot = nullptr;
    TCblasSgemv sgemv = nullptr;
    TCblasSgemm sgemm = nullptr;
    TCblasSdot sdot = nullptr;
};

// True at once when a library is already loaded. Otherwise loads libName and binds the six
// entries: false when the library cannot be loaded or any entry is missing (the library then stays
// loaded and the entries found stay bound).
bool LoadBLAS(const char* libName);
// Loads the library only when BlasEntries or BLASLoaded is first called: loading OpenBLAS starts
// its threads, which would wait for work that no call brings.
void LoadBLASLazily(const char* libName);
// Frees the library (or forgets a load not done yet); the entries keep their values.
void UnloadBLAS();
bool BLASLoaded();
const TBlasEntries& BlasEntries();

} // namespace lumora::common
