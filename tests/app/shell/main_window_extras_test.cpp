/*
 * Checks two drawing and dialog helpers of the main window. PaintRingAndSquare is tested by
 * sampling pixels of a 40-by-40 white image it outlines on, and SaveGridFileName by three queued
 * dialog answers and the call it records.
 */
#include "app/shell/main_window_extras.h"
#include "gtest_qt.h"
#include "support/recording_ui_scope.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace lumora::app;

namespace {

bool Dark(const QImage& image, int x, int y) {
    // A pixel counts as drawn when its gray level is below 128, the middle of the 0 to 255 range.
    return qGray(image.pixel(x, y)) < 128;
}

} // namespace

TEST(PaintRingAndSquare, AnEllipseAndARectangleInsetBySixPixels) {
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        lumora::common::Canvas canvas(&image);
        PaintRingAndSquare(canvas, QRectF(0, 0, 40, 40));
    }
    EXPECT_TRUE(Dark(image, 20, 0)) << "the ellipse touches the top edge in the middle";
    EXPECT_TRUE(Dark(image, 0, 20)) << "and the left edge";
    EXPECT_FALSE(Dark(image, 1, 1)) << "the corners lie outside the ellipse";
    // Six pixels in from an edge at 0 puts the side at 6; with line rendering it may darken pixel
    // 5 or 6, so either is accepted.
    EXPECT_TRUE(Dark(image, 20, 5) || Dark(image, 20, 6)) << "the inner rectangle's top side";
    EXPECT_TRUE(Dark(image, 5, 20) || Dark(image, 6, 20)) << "and its left side";
    EXPECT_FALSE(Dark(image, 20, 20)) << "nothing is filled";
    // At x 20 the ellipse is at y 0 and the rectangle's side at about 6, so y 9 lies between the
    // outlines.
    EXPECT_FALSE(Dark(image, 20, 9)) << "between the two outlines";
}

TEST(SaveGridFileName, ProposesCommaSeparatedFilesAndAddsTheExtension) {
    lumora::support::RecordingUiScope ui;
    // Three answers in order: a path without extension, a path with its own extension, and no
    // answer for a cancelled dialog.
    ui->QueueAnswer(std::optional<QString>(QStringLiteral("/data/grid")));
    ui->QueueAnswer(std::optional<QString>(QStringLiteral("/data/grid.txt")));
    ui->QueueAnswer(std::optional<QString>());
    // ".csv" is appended only when the answer has no extension, so "grid" becomes "grid.csv" and
    // "grid.txt" is kept.
    EXPECT_EQ(SaveGridFileName(QStringLiteral("/data")), QStringLiteral("/data/grid.csv"));
    EXPECT_EQ(SaveGridFileName(QStringLiteral("/data")), QStringLiteral("/data/grid.txt"));
    EXPECT_FALSE(SaveGridFileName(QStringLiteral("/data")).has_value()) << "cancelled";
    ASSERT_EQ(ui->Calls().size(), 3u);
    EXPECT_EQ(ui->Calls()[0].name, "SaveFileName");
    // Argument 1 is the starting folder and argument 2 the filter offered.
    EXPECT_EQ(ui->Calls()[0].args[1], "/data");
    EXPECT_EQ(ui->Calls()[0].args[2], "Comma Separated (*.csv)");
}
