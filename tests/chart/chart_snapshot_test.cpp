/*
 * Tests the snapshot window and the chart's camera icon. The first tests check the window's fixed
 * layout and its Save button, driven through RecordingUiScope, which answers each save dialog from
 * a queue of answers and logs every call. CameraFixture draws a small line chart, and its tests
 * click the icon in the top-left corner. They check that each click opens one more snapshot window
 * holding the chart's picture without the icons, and copies that picture to the clipboard.
 * TearDown closes the windows, so each test counts from zero.
 */
#include "chart/chart_export.h"
#include "chart/chart_series.h"
#include "chart/gui/snap_form.h"
#include "chart/kw_chart.h"
#include "chart_test_support.h"
#include "support/chart_windows_scope.h"
#include "support/recording_ui_scope.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImageReader>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumora::chart;
using lumora::chart::testing::FixedMeasurer;
using lumora::chart::testing::Pixel;

namespace {

// A uniform fill would compare equal after a flip or a shift. The one differing pixel at (0, 0)
// makes a round trip that moves pixels fail the comparison.
QImage TestPicture() {
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(0xFF336699u);
    image.setPixel(0, 0, 0xFFFF0000u);
    return image;
}

// Only visible forms count, so a form hidden by close() drops out. The camera tests use this count
// to see how many snapshots a click opened.
QList<TSnapForm*> SnapWindows() {
    QList<TSnapForm*> result;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TSnapForm*>(w); f != nullptr && f->isVisible())
            result << f;
    return result;
}

// The corner icons hold pixels of another colour than the background.
bool HasIconPixels(const QImage& image, QRect area, QRgb background) {
    // QRect's right() and bottom() are inclusive, so every pixel of the area is scanned. The scan
    // stops at the first pixel that differs from the background, and an empty area gives false.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Pixel(image, x, y) != background)
                return true;
    return false;
}

} // namespace

TEST(SnapForm, LayoutAndCaption) {
    TSnapForm form;
    EXPECT_EQ(form.windowTitle(), "Snap");
    EXPECT_EQ(form.size(), QSize(640, 480));
    EXPECT_EQ(form.ButtonBar->height(), 17);
    EXPECT_EQ(form.SaveButton->geometry(), QRect(80, 0, 80, 17));
    EXPECT_EQ(form.SaveButton->text(), "Save");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(SnapForm, SaveProposesScreenshotPngAndAddsTheExtension) {
    lumora::support::RecordingUiScope ui;
    QTemporaryDir dir;
    TSnapForm form;
    form.Box->SetBitmap(TestPicture());
    // The answer has no extension, so the saved file is expected at shot.png (checked below).
    ui->QueueAnswer(std::optional<QString>(dir.filePath(QStringLiteral("shot"))));
    ui->QueueAnswer(std::optional<QString>()); // cancelled
    form.SaveButton->click();
    form.SaveButton->click();
    // Each click made exactly one call, the save dialog, and no message followed either the save
    // or the cancel.
    ASSERT_EQ(ui->Calls().size(), 2u);
    // In the data folder (here, without one, the home folder), never the working folder.
    EXPECT_EQ(ui->Calls()[0].args[1], QDir::homePath() + "/Screenshot.png");
    EXPECT_TRUE(ui->Calls()[0].args[2].contains("*.png"));
    QImageReader reader(dir.filePath(QStringLiteral("shot.png")));
    EXPECT_EQ(reader.format(), "png");
    const QImage back = reader.read();
    // The reader may return another pixel format, so it is converted before the exact comparison.
    EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), TestPicture());
    // A single file shows that the cancelled second click wrote nothing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(SnapForm, UnwritableFileIsReportedAndLeavesNothing) {
    lumora::support::RecordingUiScope ui;
    QTemporaryDir dir;
    TSnapForm form;
    form.Box->SetBitmap(TestPicture());
    // A folder that does not exist and a suffix no image writer knows: both writes must fail.
    const std::pair<QString, QString> cases[] = {
        {dir.filePath(QStringLiteral("missing/a.png")), "a.png"},
        {dir.filePath(QStringLiteral("b.nosuchformat")), "b.nosuchformat"},
    };
    for (const auto& [path, name] : cases) {
        SCOPED_TRACE(name.toStdString());
        // Clearing the log makes Calls()[1] refer to this case's message and not the previous one.
        ui->ClearCalls();
        ui->QueueAnswer(std::optional<QString>(path));
        form.SaveButtonClick();
        // The dialog call and then the error message.
        ASSERT_EQ(ui->Calls().size(), 2u);
        EXPECT_EQ(ui->Calls()[1].name, "ShowMessage");
        EXPECT_TRUE(ui->Calls()[1].args[0].contains(name));
    }
    // A failed write leaves no partial file behind.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

struct CameraFixture : ::testing::Test {
    void SetUp() override {
        chart.resize(300, 200);
        chart.SetSize(300, 200); // a hidden widget gets its resize event only when shown
        chart.SetBackColor(0xFFFFFFFFu);
        // One line series, so the chart has something to draw besides its icons.
        auto* s = chart.AddSeries<TKwLineSeries>();
        s->AddXY(std::vector<float>{0, 1}, std::vector<float>{0, 1});
        chart.Draw();
    }
    void TearDown() override {
        // Closing hides the forms, so SnapWindows no longer counts them in the next test.
        for (TSnapForm* f : SnapWindows())
            f->close();
    }
    // Members are built in this order and destroyed in reverse. The measurer exists before the
    // scope that refers to it, and the chart is built last, so it measures text with
    // FixedMeasurer.
    lumora::support::ChartWindowsScope windows;
    FixedMeasurer measurer;
    ScopedTextMeasurer scope{measurer};
    TKwChart chart;
};

// AsBitmap draws with Style.ForCamera set, so the picture leaves out the icons. It must clear the
// flag afterwards, so that the next Draw puts the icons back.
TEST_F(CameraFixture, AsBitmapLeavesOutTheIconsUntilTheNextDraw) {
    const QRect camera = chart.TopLeftRect().toRect();
    // Precondition: the drawn buffer shows an icon in the camera rectangle.
    ASSERT_TRUE(HasIconPixels(chart.Buffer, camera, 0xFFFFFFFFu));
    const QImage picture = AsBitmap(chart);
    EXPECT_EQ(picture.size(), QSize(300, 200));
    EXPECT_FALSE(HasIconPixels(picture, camera, 0xFFFFFFFFu));
    EXPECT_FALSE(chart.Style.ForCamera);
    chart.Draw();
    EXPECT_TRUE(HasIconPixels(chart.Buffer, camera, 0xFFFFFFFFu));
}

TEST_F(CameraFixture, EveryClickOnTheCameraOpensOneMoreSnapshotAndCopiesIt) {
    const QPoint icon = chart.TopLeftRect().center().toPoint();
    QTest::mouseClick(&chart, Qt::LeftButton, {}, icon);
    ASSERT_EQ(SnapWindows().size(), 1);
    TSnapForm* form = SnapWindows().front();
    EXPECT_EQ(form->Box->Bitmap().size(), QSize(300, 200));
    EXPECT_FALSE(HasIconPixels(form->Box->Bitmap(), chart.TopLeftRect().toRect(), 0xFFFFFFFFu));
    // The form is the 17-pixel button bar plus the 300 x 200 picture, with 8 pixels added to each
    // dimension.
    EXPECT_EQ(form->size(), QSize(308, 17 + 200 + 8));
    // The window opens at the chart's top-left corner on screen.
    EXPECT_EQ(form->pos(), chart.mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(300, 200));
    QTest::mouseClick(&chart, Qt::LeftButton, {}, icon);
    // A second click opens a second window instead of reusing the first.
    EXPECT_EQ(SnapWindows().size(), 2);
    // Rendered for a person to look at.
    lumora::chart::testing::SaveShot(form->grab().toImage(), QStringLiteral("snapshot_window.png"));
}

// Setting OnTopLeftClick takes the click away from the snapshot: the handler runs once and no
// window opens.
TEST_F(CameraFixture, AnotherTopLeftHandlerReplacesTheSnapshot) {
    int clicks = 0;
    chart.Events.OnTopLeftClick = [&](ChartCore*, Qt::MouseButton, Qt::KeyboardModifiers, float,
                                      float) { ++clicks; };
    QTest::mouseClick(&chart, Qt::LeftButton, {}, chart.TopLeftRect().center().toPoint());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(SnapWindows().isEmpty());
}
