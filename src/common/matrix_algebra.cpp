#include "common/matrix_algebra.h"

#include "common/error.h"
#include "common/math_tools.h"
#include "common/matrices.h"
#include "common/parallel_loop.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <dataanalysis.h>
#include <linalg.h>

namespace lumora::common {

int MatrixRowCount(const DoubleMatrix& m) {
    return static_cast<int>(m.size());
}
int MatrixRowCount(const SingleMatrix& m) {
    return static_cast<int>(m.size());
}
int MatrixColCount(const DoubleMatrix& m) {
    return m.empty() ? 0 : static_cast<int>(m[0].size());
}
int MatrixColCount(const SingleMatrix& m) {
    return m.empty() ? 0 : static_cast<int>(m[0].size());
}

double InnerProduct(const DoubleVector& a, const DoubleVector& b) {
    const size_t n = std::min(a.size(), b.size());
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

float InnerProduct(const SingleVector& a, const SingleVector& b) {
    const size_t n = std::min(a.size(), b.size());
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += static_cast<double>(a[i]) * static_cast<double>(b[i]);
    return static_cast<float>(sum);
}

void AddToVector(SingleVector& a, const SingleVector& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        a[i] += b[i];
}

DoubleVector MatrixTimesVector(const DoubleMatrix& m, const DoubleVector& v) {
    DoubleVector result(m.size());
    for (size_t i = 0; i < m.size(); ++i)
        result[i] = InnerProduct(m[i], v);
    return result;
}

SingleVector SingleMatrixTimesVector(const SingleMatrix& m, const SingleVector& v) {
    SingleVector result(m.size());
    for (size_t i = 0; i < m.size(); ++i)
        result[i] = InnerProduct(m[i], v);
    return result;
}

DoubleMatrix RowsExcept(const DoubleMatrix& m, int i) {
    DoubleMatrix result;
    result.reserve(m.size());
    for (size_t r = 0; r < m.size(); ++r)
        if (static_cast<int>(r) != i)
            result.push_back(m[r]);
    return result;
}

DoubleMatrix TransposeDoubleMatrix(const DoubleMatrix& m) {
    const size_t rows = m.size();
    const size_t cols = static_cast<size_t>(MatrixColCount(m));
    DoubleMatrix result(cols, DoubleVector(rows, 0.0));
    for (size_t j = 0; j < rows; ++j) {
        const size_t n = std::min(cols, m[j].size());
        for (size_t i = 0; i < n; ++i)
            result[i][j] = m[j][i];
    }
    return result;
}

SingleMatrix DoubleToSingleMatrix(const DoubleMatrix& m) {
    const size_t cols = static_cast<size_t>(MatrixColCount(m));
    SingleMatrix result(m.size(), SingleVector(cols, 0.0f));
    for (size_t i = 0; i < m.size(); ++i) {
        const size_t n = std::min(cols, m[i].size());
        for (size_t j = 0; j < n; ++j)
            result[i][j] = static_cast<float>(m[i][j]);
    }
    return result;
}

DoubleMatrix GramMatrix(const DoubleMatrix& m) {
    const size_t n = m.size();
    DoubleMatrix result(n, DoubleVector(n, 0.0));
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i; j < n; ++j)
            result[i][j] = result[j][i] = InnerProduct(m[i], m[j]);
    return result;
}

DoubleMatrix AngleMatrix(const DoubleMatrix& m) {
    int rows, cols;
    MatrixSize(m, rows, cols);
    DoubleMatrix result(rows, DoubleVector(cols, 0.0));
    for (int i = 0; i < rows; ++i) {
        const int n = std::min(cols, static_cast<int>(m[i].size()));
        for (int j = 0; j < n; ++j) {
            double x = m[i][j];
            if (x > 1.0)
                x = 1.0;
            else if (x < -1.0)
                x = -1.0;
            result[i][j] =
                std::atan2(std::sqrt((1.0 + x) * (1.0 - x)), x) * 180.0 / 3.141592653589793;
        }
    }
    return result;
}

DoubleVector RegressionCoefficients(const DoubleMatrix& x, const DoubleVector& y) {
    const int points = MatrixRowCount(x);
    const int vars = MatrixColCount(x);
    DoubleVector result(static_cast<size_t>(vars), 0.0);
    // The builder refuses these itself; deciding here spares building the table.
    if (vars < 1 || points < vars + 2 || y.size() < static_cast<size_t>(points))
        return result;
    try {
        alglib::real_2d_array table;
        table.setlength(points, vars + 1);
        for (int p = 0; p < points; ++p) {
            const DoubleVector& row = x[static_cast<size_t>(p)];
            for (int v = 0; v < vars; ++v)
                table[p][v] = static_cast<size_t>(v) < row.size() ? row[v] : 0.0;
            table[p][vars] = y[static_cast<size_t>(p)];
        }
        alglib::ae_int_t info = 0;
        alglib::linearmodel model;
        alglib::lrreport report;
        alglib::lrbuild(table, points, vars, info, model, report);
        if (info != 1)
            return result;
        alglib::real_1d_array coefficients;
        alglib::ae_int_t unpackedVars = 0;
        alglib::lrunpack(model, coefficients, unpackedVars);
        for (int v = 0; v < vars && v < unpackedVars; ++v)
            result[static_cast<size_t>(v)] = coefficients[v];
    } catch (const alglib::ap_error&) {
        // Non-finite data: the builder rejects it; the fit counts as refused.
        std::fill(result.begin(), result.end(), 0.0);
    }
    return result;
}

namespace {

double DependencyOfRow(const DoubleMatrix& m, size_t i) {
    const DoubleMatrix others = RowsExcept(m, static_cast<int>(i));
    const DoubleMatrix t = TransposeDoubleMatrix(others);
    const DoubleVector c = RegressionCoefficients(t, m[i]);
    const DoubleVector fit = MatrixTimesVector(t, c);
    return InnerProduct(m[i], fit);
}

// Past this bound on the condition number of the correlation matrix of the rows, the values
// from its inverse could stray from the regression's in the ninth digit.
constexpr double kMaxCorrelationCondition = 1e5;
// A row whose spread about its mean is below this share of its length is (nearly) constant: its
// centred values are mostly rounding.
constexpr double kMinCentredShare = 1e-4;

// Sum of a[k] * b[k] in four interleaved partial sums, which the compiler can keep in one vector
// register; the rounding differs from InnerProduct's by a few units in the last place.
double Dot4(const double* a, const double* b, size_t n) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        s0 += a[k] * b[k];
        s1 += a[k + 1] * b[k + 1];
        s2 += a[k + 2] * b[k + 2];
        s3 += a[k + 3] * b[k + 3];
    }
    for (; k < n; ++k)
        s0 += a[k] * b[k];
    return (s0 + s1) + (s2 + s3);
}

} // namespace

// With c_i row i minus its mean, S the Gram matrix of the c_i and G that of the rows
// themselves, the coefficients of row i's fit on the others are b_ij = -(S^-1)_ij / (S^-1)_ii,
// so its value is the sum over j != i of b_ij G_ij. The work is done on the correlation matrix
// C = D^-1 S D^-1 (D the spreads), whose inverse gives the same ratios after scaling back; n
// times the trace of C^-1 bounds the condition number of C, whose trace is n.
std::optional<DoubleVector> LinearDependencyByOneInverse(const DoubleMatrix& m) {
    const size_t n = m.size();
    if (n < 2)
        return std::nullopt;
    const size_t cols = m[0].size();
    if (cols < n + 1)
        return std::nullopt;
    for (const DoubleVector& row : m) {
        if (row.size() != cols)
            return std::nullopt;
        for (double x : row)
            if (!std::isfinite(x))
                return std::nullopt;
    }
    DoubleMatrix centred(n, DoubleVector(cols));
    DoubleVector spread(n);
    for (size_t i = 0; i < n; ++i) {
        double sum = 0.0;
        for (double x : m[i])
            sum += x;
        const double mean = sum / double(cols);
        for (size_t k = 0; k < cols; ++k)
            centred[i][k] = m[i][k] - mean;
        const double s = Dot4(centred[i].data(), centred[i].data(), cols);
        if (!(s > 0.0) ||
            s < kMinCentredShare * kMinCentredShare * Dot4(m[i].data(), m[i].data(), cols))
            return std::nullopt;
        spread[i] = std::sqrt(s);
    }
    // Lower triangle of C, then its Cholesky factor in place.
    DoubleMatrix l(n, DoubleVector(n, 0.0));
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < i; ++j)
            l[i][j] = Dot4(centred[i].data(), centred[j].data(), cols) / (spread[i] * spread[j]);
        l[i][i] = 1.0;
    }
    for (size_t j = 0; j < n; ++j) {
        double d = l[j][j];
        for (size_t k = 0; k < j; ++k)
            d -= l[j][k] * l[j][k];
        // The pivot is the share of row j the rows before it leave unexplained.
        if (!(d > 1.0 / kMaxCorrelationCondition))
            return std::nullopt;
        d = std::sqrt(d);
        l[j][j] = d;
        for (size_t i = j + 1; i < n; ++i) {
            double v = l[i][j];
            for (size_t k = 0; k < j; ++k)
                v -= l[i][k] * l[j][k];
            l[i][j] = v / d;
        }
    }
    // L^-1 (lower), then C^-1 = L^-T L^-1.
    DoubleMatrix li(n, DoubleVector(n, 0.0));
    for (size_t j = 0; j < n; ++j) {
        li[j][j] = 1.0 / l[j][j];
        for (size_t i = j + 1; i < n; ++i) {
            double v = 0.0;
            for (size_t k = j; k < i; ++k)
                v -= l[i][k] * li[k][j];
            li[i][j] = v / l[i][i];
        }
    }
    DoubleMatrix inv(n, DoubleVector(n, 0.0));
    double trace = 0.0;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j <= i; ++j) {
            double v = 0.0;
            for (size_t k = i; k < n; ++k)
                v += li[k][i] * li[k][j];
            inv[i][j] = inv[j][i] = v;
            if (i == j)
                trace += v;
        }
    if (!(double(n) * trace <= kMaxCorrelationCondition))
        return std::nullopt;
    // G = M M^T, each pair once.
    DoubleMatrix g(n, DoubleVector(n, 0.0));
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < i; ++j)
            g[i][j] = g[j][i] = Dot4(m[i].data(), m[j].data(), cols);
    DoubleVector out(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        double sum = 0.0;
        for (size_t j = 0; j < n; ++j)
            if (j != i)
                sum += inv[i][j] / spread[j] * g[i][j];
        out[i] = -sum * spread[i] / inv[i][i];
    }
    return out;
}

DoubleVector LinearDependency(const DoubleMatrix& m) {
    const size_t n = m.size();
    DoubleVector result(n, 0.0);
    // The fit cannot succeed with fewer points (columns) than rows + 1: every value stays 0.
    if (n < 2 || static_cast<size_t>(MatrixColCount(m)) < n + 1)
        return result;
    // One factorisation for all rows where it is sure to agree with the row-by-row fits.
    if (std::optional<DoubleVector> fast = LinearDependencyByOneInverse(m))
        return *std::move(fast);
    // The rows are independent fits, each a singular value decomposition: share them out over
    // the shared pool's threads (the caller works too), which stay alive between calls. Each
    // value is computed exactly as on one thread.
    const auto fit = [&](int i) { result[size_t(i)] = DependencyOfRow(m, size_t(i)); };
    // Small sets are done before a helper would have started.
    const size_t cols = static_cast<size_t>(MatrixColCount(m));
    if (n * n * cols < 16000) {
        for (size_t i = 0; i < n; ++i)
            fit(int(i));
    } else {
        ParallelFor(0, int(n), fit);
    }
    return result;
}

double EffectiveRank(const DoubleMatrix& m) {
    const int rows = MatrixRowCount(m);
    const int cols = MatrixColCount(m);
    if (rows == 0 || cols == 0)
        return 0.0;
    alglib::real_1d_array w;
    try {
        alglib::real_2d_array a;
        a.setlength(rows, cols);
        for (int i = 0; i < rows; ++i) {
            const DoubleVector& row = m[static_cast<size_t>(i)];
            for (int j = 0; j < cols; ++j) {
                a[i][j] = static_cast<size_t>(j) < row.size() ? row[j] : 0.0;
                if (!std::isfinite(a[i][j]))
                    return 0.0; // no singular values to speak of
            }
        }
        alglib::real_2d_array u, vt;
        if (!alglib::rmatrixsvd(a, rows, cols, 0, 0, 2, w, u, vt))
            return 0.0;
    } catch (const alglib::ap_error&) {
        return 0.0; // the decomposition failed
    }
    const int count = static_cast<int>(w.length());
    const double cut = std::max(count > 0 ? w[0] : 0.0, 1e-20) * 1e-9;
    int r = 0;
    while (r < count && w[r] > cut)
        ++r;
    if (r == 0)
        return 0.0;
    double total = 0.0;
    for (int k = 0; k < r; ++k)
        total += w[k] * w[k];
    if (total < 1e-40)
        return 0.0;
    double h = 0.0;
    for (int k = 0; k < r; ++k) {
        const double p = w[k] * w[k] / total;
        if (p > 1e-20)
            h -= p * std::log(p);
    }
    const double limit = static_cast<double>(std::min(rows, cols));
    return std::clamp(std::exp(h), 0.0, limit);
}

DoubleMatrix MatrixInverse(const DoubleMatrix& m) {
    const int n = MatrixRowCount(m);
    if (n != MatrixColCount(m))
        throw Error("To invert non square matrix use PseudoInvert");
    if (n == 0)
        throw Error("The Matrix is empty");
    for (const DoubleVector& row : m)
        if (static_cast<int>(row.size()) < n)
            throw Error("To invert non square matrix use PseudoInvert");
    DoubleMatrix b(n, DoubleVector(n, 0.0));
    if (GaussJordan(m, 0, n - 1, b) != 0)
        throw Error("Matrix is singular");
    return b;
}

} // namespace lumora::common
