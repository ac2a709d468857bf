/*
 * Tests drawing onto a QImage through Canvas. Drawing happens only between BeginScene and
 * EndScene, which nest with a count, and only one painter can hold an image at a time. The pen
 * position is read through the free PenPos, so it carries across canvases, and stroke and fill
 * colours outlive scenes. Aliased lines, fills and unscaled or stretched bitmaps hit exact pixels,
 * and text is placed by its alignment. It also checks a Canvas built on a borrowed QPainter,
 * half-to-even rounding of points and rects, and small widget and bitmap helpers.
 */
#include "common/error.h"
#include "common/gui/control_helpers.h"
#include "common/paint/canvas.h"
#include "common/rect_rounding.h"
#include "gtest_qt.h"
#include "pixel_tools.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace lumora::common;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;

// Filled white so that InkBox(image, kWhite) and the pixel counts find every drawn pixel.
QImage WhiteBitmap(int w, int h) {
    QImage image = CreateBitmap(w, h);
    image.fill(kWhite);
    return image;
}

} // namespace

// MoveTo on the first canvas sets the start of the line drawn by the second, and draws nothing on
// its own image.
TEST(Canvas, LineToDrawsFromThePenPositionSetOnAnotherCanvas) {
    QImage first = WhiteBitmap(20, 20);
    QImage second = WhiteBitmap(20, 20);
    Canvas a(&first);
    Canvas b(&second);
    a.MoveTo(5, 5);
    ASSERT_TRUE(b.BeginScene());
    b.LineTo(8, 5);
    b.EndScene();
    EXPECT_EQ(PenPos(), QPointF(8, 5));
    EXPECT_EQ(InkBox(first, kWhite), QRect());
    const QRect ink = InkBox(second, kWhite);
    EXPECT_EQ(ink.top(), 5);
    EXPECT_EQ(ink.bottom(), 5);
    EXPECT_EQ(ink.left(), 5);
    // The line's end pixel may or may not be drawn, so the right edge can be 7 or 8.
    EXPECT_LE(ink.right(), 8);
    EXPECT_GE(ink.right(), 7);
    EXPECT_EQ(PixelAt(second, 6, 5), kBlack);
}

TEST(Canvas, LinesAndFillsHitExactPixels) {
    QImage image = WhiteBitmap(20, 20);
    Canvas canvas(&image);
    ASSERT_TRUE(canvas.BeginScene());
    canvas.Fill().Color = kRed;
    // A 4 by 5 rectangle gives exactly 20 red pixels, so no edge bleeds.
    canvas.FillRectSquare(QRect(2, 3, 4, 5));
    canvas.EndScene();
    EXPECT_EQ(InkBox(image, kWhite), QRect(2, 3, 4, 5));
    EXPECT_EQ(CountPixels(image, kRed), 20);

    image.fill(kWhite);
    ASSERT_TRUE(canvas.BeginScene());
    canvas.DrawLinePts(0, 7, 20, 7);
    canvas.EndScene();
    EXPECT_EQ(InkBox(image, kWhite), QRect(0, 7, 20, 1));
    EXPECT_EQ(CountPixels(image, kBlack), 20); // aliased: no grey fringe
}

TEST(Canvas, StateOutlivesScenesAndColouredHelpersKeepOrRestoreIt) {
    QImage image = WhiteBitmap(40, 20);
    Canvas canvas(&image);
    canvas.Stroke().Color = kBlue;
    ASSERT_TRUE(canvas.BeginScene());
    // DrawColoredLine leaves the stroke red, while ColoredTextInRect puts the blue fill back
    // afterwards.
    canvas.DrawColoredLine(QRectF(0, 2, 30, 2), kRed);
    canvas.EndScene();
    EXPECT_EQ(canvas.Stroke().Color, kRed);
    ASSERT_TRUE(canvas.BeginScene()); // a new scene, the stroke still red
    canvas.DrawLinePts(QPointF(0, 10), QPointF(30, 10));
    canvas.Fill().Color = kBlue;
    canvas.ColoredTextInRect(QRectF(0, 0, 40, 20), "X", TextAlign::Center, TextAlign::Center,
                             0xFF00FF00);
    canvas.EndScene();
    EXPECT_EQ(PixelAt(image, 5, 10), kRed);
    EXPECT_EQ(canvas.Fill().Color, kBlue);
    // The text is smoothed: look for green ink, not for one exact colour.
    int green = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const QRgb p = PixelAt(image, x, y);
            green += qGreen(p) > 200 && qRed(p) < 100 && qBlue(p) < 100;
        }
    EXPECT_GT(green, 3);
}

// The second canvas cannot begin while the image is being painted. The painter stays until the
// outer EndScene, and an extra EndScene keeps the count at 0.
TEST(Canvas, ScenesNestAndTheImageTakesOnePainter) {
    QImage image = WhiteBitmap(10, 10);
    Canvas canvas(&image);
    Canvas other(&image);
    ASSERT_TRUE(canvas.BeginScene());
    ASSERT_TRUE(canvas.BeginScene());
    EXPECT_EQ(canvas.SceneCount(), 2);
    EXPECT_FALSE(other.BeginScene()); // busy
    canvas.EndScene();
    EXPECT_TRUE(image.paintingActive());
    EXPECT_NE(canvas.Painter(), nullptr);
    canvas.EndScene();
    EXPECT_FALSE(image.paintingActive());
    EXPECT_EQ(canvas.Painter(), nullptr);
    canvas.EndScene(); // one too many is harmless
    EXPECT_EQ(canvas.SceneCount(), 0);
    EXPECT_TRUE(other.BeginScene());
    other.EndScene();
}

TEST(Canvas, NothingIsDrawnOutsideAScene) {
    QImage image = WhiteBitmap(10, 10);
    Canvas canvas(&image);
    canvas.FillRectSquare(QRectF(0, 0, 10, 10));
    canvas.LineTo(9, 9);
    canvas.TextInRect(QRectF(0, 0, 10, 10), "A");
    EXPECT_EQ(InkBox(image, kWhite), QRect());

    QImage empty;
    Canvas none(&empty);
    // A null image cannot open a scene, and DrawBitmapAt then draws nothing and does not fail.
    EXPECT_FALSE(none.BeginScene());
    none.DrawBitmapAt(0, 0, image); // cannot open a scene: nothing happens
}

TEST(Canvas, BitmapsArePlacedUnscaledOrStretchedWithoutSmoothing) {
    QImage source = CreateBitmap(2, 1);
    source.setPixel(0, 0, kRed);
    source.setPixel(1, 0, kBlue);

    QImage image = WhiteBitmap(10, 10);
    Canvas canvas(&image);
    canvas.DrawBitmapAt(3, 4, source); // opens and closes its own scene
    EXPECT_FALSE(image.paintingActive());
    EXPECT_EQ(InkBox(image, kWhite), QRect(3, 4, 2, 1));
    EXPECT_EQ(PixelAt(image, 3, 4), kRed);
    EXPECT_EQ(PixelAt(image, 4, 4), kBlue);

    image.fill(kWhite);
    ASSERT_TRUE(canvas.BeginScene());
    // The 2 by 1 source is stretched to 8 by 2, so each source pixel covers 4 by 2 = 8 pixels.
    // Without smoothing, column 3 is pure red and column 4 pure blue.
    canvas.DrawBitmapInRect(QRect(0, 0, 8, 2), source);
    canvas.EndScene();
    EXPECT_EQ(CountPixels(image, kRed), 8);
    EXPECT_EQ(CountPixels(image, kBlue), 8);
    EXPECT_EQ(PixelAt(image, 3, 1), kRed);
    EXPECT_EQ(PixelAt(image, 4, 1), kBlue);
}

TEST(Canvas, TextIsPlacedByItsAlignmentsInPixelSizedFont) {
    struct Case {
        TextAlign h, v;
        bool left, top, bottom; // ink in the left half, top third, bottom third
    };
    // The half and the thirds are measured against the 120 by 60 image: x 60, and y 20 and 40.
    const Case cases[] = {
        {TextAlign::Leading, TextAlign::Center, true, false, false},
        {TextAlign::Trailing, TextAlign::Leading, false, true, false},
        {TextAlign::Center, TextAlign::Trailing, true, false, true},
    };
    for (const Case& c : cases) {
        QImage image = WhiteBitmap(120, 60);
        Canvas canvas(&image);
        canvas.Font().setPixelSize(12);
        ASSERT_TRUE(canvas.BeginScene());
        canvas.TextInRectAligned(QRectF(0, 0, 120, 60), "W", c.h, c.v);
        canvas.EndScene();
        const QRect ink = InkBox(image, kWhite);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_LE(ink.height(), 14);
        EXPECT_EQ(ink.left() < 60, c.left);
        EXPECT_EQ(ink.bottom() < 20, c.top);
        EXPECT_EQ(ink.top() > 40, c.bottom);
        if (c.h == TextAlign::Center) {
            EXPECT_NEAR(ink.center().x(), 60, 3);
        }
    }
    // A canvas on a null image can still measure text.
    QImage image;
    Canvas canvas(&image);
    canvas.Font().setPixelSize(20);
    EXPECT_GT(canvas.TextHeight("0"), 20);
    EXPECT_LT(canvas.TextHeight("0"), 28);
    EXPECT_GT(canvas.TextWidth("000"), 2.5 * canvas.TextWidth("0"));
}

TEST(Canvas, TextRectStartsAtTheGivenPoint) {
    QImage image = WhiteBitmap(100, 40);
    Canvas canvas(&image);
    ASSERT_TRUE(canvas.BeginScene());
    // Text starts at x = 50. Although y is 0, the ink is expected to centre near the vertical
    // middle of the rectangle.
    canvas.TextRect(QRectF(0, 0, 100, 40), 50, 0, "II");
    canvas.EndScene();
    const QRect ink = InkBox(image, kWhite);
    EXPECT_GE(ink.left(), 50);
    EXPECT_NEAR(ink.center().y(), 20, 3);
    SaveForLooking(image, "canvas_text_rect");
}

TEST(Canvas, DrawsThroughABorrowedPainterWithoutEndingIt) {
    QImage image = WhiteBitmap(10, 10);
    QPainter painter(&image);
    {
        // A Canvas built on an existing painter draws through it, takes its width from the
        // painter's device, and its EndScene leaves the painter active.
        Canvas canvas(painter);
        ASSERT_TRUE(canvas.BeginScene());
        canvas.Fill().Color = kRed;
        canvas.FillRectSquare(QRectF(0, 0, 5, 5));
        canvas.EndScene();
        EXPECT_EQ(canvas.Width(), 10);
    }
    EXPECT_TRUE(painter.isActive());
    painter.end();
    EXPECT_EQ(CountPixels(image, kRed), 25);
}

TEST(RectRounding, RoundsHalvesToEven) {
    EXPECT_EQ(PointFToPoint(2.5f, 3.5f), QPoint(2, 4));
    EXPECT_EQ(PointFToPoint(-0.5f, 1.49f), QPoint(0, 1));
    // The four arguments act as edges and are rounded one by one, halves to even: 0.5 gives 0, 1.5
    // gives 2, 2.5 gives 2 and 3.5 gives 4.
    const QRect r = RectFToRect(0.5f, 1.5f, 2.5f, 3.5f);
    EXPECT_EQ(r.left(), 0);
    EXPECT_EQ(r.top(), 2);
    EXPECT_EQ(r.width(), 2);  // right edge 2
    EXPECT_EQ(r.height(), 2); // bottom edge 4
    EXPECT_THROW(PointFToPoint(std::numeric_limits<float>::quiet_NaN(), 0), lumora::Error);
}

TEST(ControlHelpers, SelectedTextSizingScrollBarAndClipboard) {
    QComboBox box;
    EXPECT_EQ(SelectedText(box), "");
    box.addItems({"405 nm", "488 nm"});
    box.setCurrentIndex(1);
    EXPECT_EQ(SelectedText(box), "488 nm");
    box.setCurrentIndex(-1);
    EXPECT_EQ(SelectedText(box), "");

    QImage bitmap;
    // Sizes are rounded half to even, so 10.5 gives 10 and 11.5 gives 12, and the new pixels are
    // 0. A width of 0.4 rounds to 0 and leaves a null image.
    SetSizeF(bitmap, 10.5f, 11.5f);
    EXPECT_EQ(bitmap.size(), QSize(10, 12));
    EXPECT_EQ(PixelAt(bitmap, 0, 0), 0u);
    SetSizeF(bitmap, 0.4f, 5);
    EXPECT_TRUE(bitmap.isNull());

    EXPECT_GT(ScrollBarWidth(), 0);
    CopyBitmapToClipboard(WhiteBitmap(4, 4)); // must not fail on a headless platform
}
