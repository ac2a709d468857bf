#include "common/matrix_algebra.h"

#include "common/error.h"
#include "common/math_tools.h"
#include "common/matrices.h"
#include "common/parallel_loop.h"

#include <algorithm>
#include <cmath>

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

} // namespace

DoubleVector LinearDependency(const DoubleMatrix& m) {
    const size_t n = m.size();
    DoubleVector result(n, 0.0);
    // The fit cannot succeed with fewer points (columns) than rows + 1: every value stays 0.
    if (n < 2 || static_cast<size_t>(MatrixColCount(m)) < n + 1)
        return result;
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
