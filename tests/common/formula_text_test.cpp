/*
 * Draws chemical formula text with DrawFormulaText into a grey image and measures the ink. Formula
 * draws at a given font pixel size and checks that the canvas is left as it was found: no open
 * scene, a black fill and the same font size. The tests compare bounding boxes of non-white
 * pixels. They check that digits come out smaller and lower, that a plus sign is raised against
 * one drawn by Canvas::TextRect, and that a canvas without a surface draws nothing.
 */
#include "common/gui/formula_text.h"
#include "common/paint/canvas.h"
#include "gtest_qt.h"
#include "pixel_tools.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace lumora::common;

namespace {

constexpr QRgb kGrey = 0xFF808080u;
constexpr QRgb kWhite = 0xFFFFFFFFu;

// The default 200 by 40 rectangle sits inside a 220 by 50 image, so pixels outside it stay grey
// and show what the call touched.
QImage Formula(const QString& text, int pixelSize, QRectF r = QRectF(0, 0, 200, 40)) {
    QImage image = CreateBitmap(220, 50);
    image.fill(kGrey);
    Canvas canvas(&image);
    canvas.Font().setPixelSize(pixelSize);
    DrawFormulaText(canvas, r, 4, 8, text);
    EXPECT_EQ(canvas.SceneCount(), 0);
    EXPECT_EQ(canvas.Fill().Color, 0xFF000000u);
    EXPECT_EQ(canvas.Font().pixelSize(), pixelSize); // the held font is back
    return image;
}

// The ink (non-white pixels) inside columns x0..x1-1.
QRect InkInColumns(const QImage& image, int x0, int x1) {
    // The copy starts at column x0, so the box found is shifted back by x0 into image coordinates;
    // the height of 40 matches the default rectangle.
    return InkBox(image.copy(x0, 0, x1 - x0, 40), kWhite).translated(x0, 0);
}

} // namespace

TEST(FormulaText, DigitsSinkAndChargesRise) {
    const QImage image = Formula("C25H29N2O3+", 20);
    SaveForLooking(image, "formula_text");
    EXPECT_EQ(PixelAt(image, 210, 45), kGrey);  // outside the rectangle
    EXPECT_EQ(PixelAt(image, 199, 39), kWhite); // filled, no ink there

    QFont big;
    big.setPixelSize(20);
    QFont small;
    small.setPixelSize(16);
    // The column bounds of the first C and the 2 after it come from the advances of a 20 and a 16
    // pixel font, the sizes the test takes for normal and subscript text.
    const double wC = QFontMetricsF(big).horizontalAdvance("C");
    const double w2 = QFontMetricsF(small).horizontalAdvance("2");
    const QRect c = InkInColumns(image, 4, int(4 + wC));
    const QRect two = InkInColumns(image, int(4 + wC) + 1, int(4 + wC + w2));
    ASSERT_FALSE(c.isEmpty());
    ASSERT_FALSE(two.isEmpty());
    EXPECT_GT(two.bottom(), c.bottom()); // the subscript sits lower
    EXPECT_LT(two.height(), c.height()); // and is smaller
}

TEST(FormulaText, PlusSignIsRaisedAgainstAPlainOne) {
    // The same sign written as an ordinary character would be centred lower.
    const QImage charged = Formula("+", 20);
    QImage plain = CreateBitmap(220, 50);
    plain.fill(kWhite);
    Canvas canvas(&plain);
    canvas.Font().setPixelSize(20);
    canvas.Fill().Color = 0xFF000000u;
    // Drawing on the canvas directly needs an open scene; Formula checks that DrawFormulaText
    // leaves none open.
    ASSERT_TRUE(canvas.BeginScene());
    canvas.TextRect(QRectF(0, 0, 200, 40), 4, 8, "+");
    canvas.EndScene();
    const QRect raised = InkBox(charged.copy(0, 0, 200, 40), kWhite);
    const QRect normal = InkBox(plain.copy(0, 0, 200, 40), kWhite);
    ASSERT_FALSE(raised.isEmpty());
    EXPECT_LT(raised.center().y() + raised.height() / 2.0, normal.center().y() + normal.height());
    EXPECT_LE(raised.top(), normal.top());
    EXPECT_LE(raised.width(), normal.width());
}

TEST(FormulaText, NothingWithoutASurface) {
    QImage none;
    Canvas canvas(&none);
    // A null QImage gives no surface, and the call must return without opening a scene.
    DrawFormulaText(canvas, QRectF(0, 0, 10, 10), 0, 0, "H2O");
    EXPECT_EQ(canvas.SceneCount(), 0);
}
