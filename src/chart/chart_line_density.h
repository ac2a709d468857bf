#pragma once
// Many polylines accumulated into an integer matrix, each pixel weighted by the slope of its
// segment (flat runs count 100 per pixel, steep ones down to 1), so that a colouring of the
// matrix shows where many profiles run: the bar series' line-density picture.
#include "common/alpha_color.h"
#include "common/numeric_arrays.h"

#include <QImage>
#include <QPoint>
#include <vector>

namespace lumora::chart {

using common::IntMatrix;

void ClearMatrix(IntMatrix& m);
// Bresenham from p1 towards p2; p2 itself gets nothing, so joined segments do not count their
// joints twice. A single point adds 100. Pixels outside the matrix are skipped.
void WeightedLine(IntMatrix& m, QPoint p1, QPoint p2);
// The part of the segment inside the matrix.
void ClippedLine(IntMatrix& m, QPoint p1, QPoint p2);
// xs: the left pixel edge of each category cell; ys[i][j]: the pixel row of profile i at
// category j. Each category is a plateau a quarter of the cell wide in its middle, joined to
// the next by a slant. width 0: the cell width xs[1] - xs[0].
void LineDensity(IntMatrix& m, const std::vector<int>& xs, const std::vector<std::vector<int>>& ys,
                 int width);
// A coloured matrix (one ARGB colour per cell, 0 where nothing ran) as a picture of its size:
// cell 0 is a transparent pixel.
QImage ColoredMatrixToImage(const IntMatrix& m);

} // namespace lumora::chart
