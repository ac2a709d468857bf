/*
 * Converts between Single and Double vectors, copies and transposes Single matrices, and inverts a
 * square block by Gauss-Jordan elimination. GaussJordan copies a's block into b and works only in
 * b, recording each pivot's row and column swap so they can be undone at the end.
 */
#include "common/matrices.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lumora::common {

SingleVector DoublesToSingles(const DoubleVector& v) {
    SingleVector result(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        result[i] = static_cast<float>(v[i]);
    return result;
}

DoubleVector SinglesToDoubles(const SingleVector& v) {
    return DoubleVector(v.begin(), v.end());
}

SingleMatrix CopySingleMatrix(const SingleMatrix& m) {
    return m;
}

SingleMatrix TransposeSingleMatrix(const SingleMatrix& m) {
    if (m.empty())
        return m;
    const size_t rows = m.size();
    const size_t cols = m[0].size();
    SingleMatrix result(cols, SingleVector(rows, 0.0f));
    for (size_t i = 0; i < rows; ++i) {
        // Row 0 fixes the width: a longer row's extra elements are dropped, and a shorter row
        // leaves zeros.
        const size_t n = std::min(cols, m[i].size());
        for (size_t j = 0; j < n; ++j)
            result[j][i] = m[i][j];
    }
    return result;
}

int GaussJordan(const DoubleMatrix& a, int lb, int ub, DoubleMatrix& b) {
    // Sized to ub + 1 so pivotRow, pivotCol and saved are indexed by absolute k even when lb > 0.
    const size_t size = ub >= 0 ? static_cast<size_t>(ub) + 1 : 0;
    std::vector<int> pivotRow(size, 0), pivotCol(size, 0);
    std::vector<double> saved(size, 0.0);

    for (int i = lb; i <= ub; ++i)
        for (int j = lb; j <= ub; ++j)
            b[i][j] = a[i][j];

    for (int k = lb; k <= ub; ++k) {
        double pivot = b[k][k];
        int pr = k, pc = k;
        // Searches the whole remaining lower-right block for the largest magnitude, starting from
        // the diagonal value.
        for (int i = k; i <= ub; ++i)
            for (int j = k; j <= ub; ++j)
                if (std::fabs(b[i][j]) > std::fabs(pivot)) {
                    pivot = b[i][j];
                    pr = i;
                    pc = j;
                }
        if (std::fabs(pivot) < 2.220446049250313e-16)
            return -1;
        pivotRow[k] = pr;
        pivotCol[k] = pc;
        if (pr != k)
            for (int j = lb; j <= ub; ++j)
                std::swap(b[pr][j], b[k][j]);
        if (pc != k)
            for (int i = lb; i <= ub; ++i)
                std::swap(b[i][pc], b[i][k]);
        // Column k is overwritten with the unit column, and its old values are kept as
        // multipliers, so that after the row operations it holds that column of the inverse.
        for (int i = lb; i <= ub; ++i) {
            if (i == k) {
                saved[i] = 0.0;
                b[k][k] = 1.0;
            } else {
                saved[i] = b[i][k];
                b[i][k] = 0.0;
            }
        }
        // For a 1x1 block [[4]], b[k][k] is set to 1 above and becomes 0.25 here.
        for (int j = lb; j <= ub; ++j)
            b[k][j] /= pivot;
        for (int i = lb; i <= ub; ++i) {
            if (i == k)
                continue;
            for (int j = lb; j <= ub; ++j)
                b[i][j] -= saved[i] * b[k][j];
        }
    }

    // Undone in reverse order. A column swap of the input becomes a row swap of the inverse, and a
    // row swap becomes a column swap.
    for (int j = ub; j >= lb; --j)
        if (pivotCol[j] != j)
            for (int c = lb; c <= ub; ++c)
                std::swap(b[pivotCol[j]][c], b[j][c]);
    for (int j = ub; j >= lb; --j)
        if (pivotRow[j] != j)
            for (int r = lb; r <= ub; ++r)
                std::swap(b[r][pivotRow[j]], b[r][j]);
    return 0;
}

} // namespace lumora::common
