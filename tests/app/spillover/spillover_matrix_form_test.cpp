/*
 * Each test builds a TSpillOverMatrixForm, fills it through FillGrid or ShowSignatures, and then
 * reads back the grid text, the colours of the form's SpilloverMatrixModel child and, in some
 * tests, the pixels painted on screen. The grid is addressed column first: Cells(column, row),
 * with column -1 as the row header. The model is addressed row first and puts the first dye in
 * column 1. The view box switches between the cosine and angle views, and export writes whichever
 * view is shown. Dialogs are answered through RecordingUiScope. A dialog with no queued answer
 * counts as cancelled.
 */
#include "app/spillover/spillover_matrix_form.h"
#include "common/colour_scale.h"
#include "common/error.h"
#include "common/gui/fixed_column_grid.h"
#include "common/math_tools.h"
#include "common/matrix_algebra.h"
#include "gtest_qt.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/instruments/device_spectra.h"
#include "support/find_child.h"
#include "support/locale_guard.h"
#include "support/python_csv.h"
#include "support/recording_ui_scope.h"
#include "support/shots.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::app;
using common::DoubleMatrix;
using common::TAlphaColor;
using common::TFCStringGrid;

namespace {

// Opaque white in ARGB. The diagonal cells and the Dependency header take this colour.
constexpr TAlphaColor kWhite = 0xFFFFFFFFu;
// Opaque red, the colour of the zero-angle diagonal in the angle view.
constexpr TAlphaColor kRed = 0xFFFF0000u;

const QStringList kNames = {"FITC", "PE"};
const std::vector<TAlphaColor> kColors = {0xFF00C000u, 0xFFFFA000u};
// Both off-diagonal cells are equal, so the colour scale's minimum and maximum are both 0.123456.
// The grid shows the value as 0.1235 at four decimals.
const DoubleMatrix kCosine = {{1, 0.123456}, {0.123456, 1}};
// One dependency value per dye, shown in the extra Dependency column.
const common::DoubleVector kDep = {0.25, 0.75};

// The colour the cell shows on screen, from the rendered data part.
QColor PaintedColor(TSpillOverMatrixForm& form, int row, int column) {
    // Scrolling() gives the table view that shows the data part of the grid.
    QTableView* view = support::Child<TFCStringGrid>(form, "Grid").Scrolling();
    const QRect r = view->visualRect(view->model()->index(row, column));
    const QImage image = view->viewport()->grab().toImage();
    // The pixel is taken one step in from the cell's left and bottom edges, so it lies inside the
    // cell.
    return image.pixelColor(r.left() + 1, r.bottom() - 1);
}

} // namespace

TEST(SpilloverMatrixFormTest, StartsEmptyAndCaptionedSpillover) {
    TSpillOverMatrixForm form;
    EXPECT_EQ(form.windowTitle(), "Spillover");
    EXPECT_EQ(support::Child<QComboBox>(form, "ViewBox").count(), 2);
    EXPECT_EQ(support::Child<QComboBox>(form, "ViewBox").currentText(), "Cosine matrix");
    EXPECT_EQ(support::Child<QComboBox>(form, "ViewBox").itemText(1), "Angle matrix");
    EXPECT_EQ(support::Child<QPushButton>(form, "ExportButton").text(), "Export");
    EXPECT_EQ(support::Child<QPushButton>(form, "ExportButton").toolTip(),
              "Write the matrix out as a CSV file");
    EXPECT_EQ(support::Child<TFCStringGrid>(form, "Grid").RowCount(), 0);
}

TEST(SpilloverMatrixFormTest, TwoDyesInTheCosineView) {
    TSpillOverMatrixForm form;
    // With Fatal reporting, any breach of the item-model rules during the fill below ends the
    // test.
    QAbstractItemModelTester tester(&support::Child<SpilloverMatrixModel>(form, "Matrix"),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    form.resize(640, 480);
    form.show();
    form.FillGrid(kNames, kColors, kCosine, kDep, "Two dyes", "/some/folder");
    TFCStringGrid& grid = support::Child<TFCStringGrid>(form, "Grid");
    EXPECT_EQ(form.windowTitle(), "Two dyes");
    EXPECT_EQ(form.ExportDir(), "/some/folder");
    EXPECT_EQ(grid.RowCount(), 2);
    // Two dye columns plus Dependency. The dye names are the row header, read as column -1.
    EXPECT_EQ(grid.ColumnCount(), 3);
    EXPECT_EQ(grid.Cells(0, 1), "0.1235");
    EXPECT_EQ(grid.Cells(1, 0), "0.1235");
    // The diagonal 1 is written without trailing decimals.
    EXPECT_EQ(grid.Cells(0, 0), "1");
    EXPECT_EQ(grid.Cells(2, 0), "0.25");
    EXPECT_EQ(grid.Cells(2, 1), "0.75");
    EXPECT_EQ(grid.Cells(-1, 0), "FITC");
    EXPECT_EQ(grid.Cells(-1, 1), "PE");
    EXPECT_EQ(grid.Heads(0), "FITC");
    EXPECT_EQ(grid.Heads(1), "PE");
    EXPECT_EQ(grid.Heads(2), "Dependency");
    EXPECT_EQ(grid.Colors(0), kColors[0]);
    EXPECT_EQ(grid.Colors(1), kColors[1]);
    EXPECT_EQ(grid.Colors(2), kWhite);
    // With a single off-diagonal value, the largest one is 0.123456, shown as 0.1235.
    EXPECT_EQ(support::Child<QLabel>(form, "MaxLabel").text(), "Max = 0.1235");
    EXPECT_TRUE(support::Child<QLabel>(form, "ShowLabel").isVisible());
    EXPECT_TRUE(support::Child<QComboBox>(form, "ViewBox").isVisible());

    // Diagonal white; off-diagonal from the matrix scale; dependencies from their own scale.
    SpilloverMatrixModel& model = support::Child<SpilloverMatrixModel>(form, "Matrix");
    // In the model the dyes start at column 1, so (0,1) and (1,2) are the diagonal and column 3 is
    // Dependency.
    EXPECT_EQ(model.CellColor(0, 1), kWhite);
    EXPECT_EQ(model.CellColor(1, 2), kWhite);
    // All off-diagonal values are equal, so this scale's minimum and maximum coincide. The colour
    // is taken from the shown, rounded number.
    common::TColorScale scale;
    scale.SetMinMax(0.123456, 0.123456);
    EXPECT_EQ(model.CellColor(0, 2), scale.GetColor(0.1235));
    common::TColorScale dep;
    dep.SetMinMax(0.25, 0.75);
    EXPECT_EQ(model.CellColor(0, 3), dep.GetColor(0.25));
    EXPECT_EQ(model.CellColor(1, 3), dep.GetColor(0.75));
    // The view must paint before its viewport is grabbed.
    QApplication::processEvents();
    EXPECT_EQ(PaintedColor(form, 0, 1), QColor(Qt::white));
    EXPECT_EQ(PaintedColor(form, 1, 3), QColor::fromRgba(dep.GetColor(0.75)));
}

TEST(SpilloverMatrixFormTest, AngleViewPaintsTheZeroDiagonalRedAndSwitchesBack) {
    TSpillOverMatrixForm form;
    form.resize(640, 480);
    form.show();
    form.FillGrid(kNames, kColors, kCosine, kDep, "Two dyes", "");
    support::Child<QComboBox>(form, "ViewBox").setCurrentIndex(1);
    TFCStringGrid& grid = support::Child<TFCStringGrid>(form, "Grid");
    // The angle is the arc cosine in degrees. For 0.123456 that is about 82.9.
    const double angle = std::acos(0.123456) * 180 / M_PI;
    const QString angleText = SpilloverMatrixModel::NumberText(angle);
    // NumberText rounds to four decimals and writes the result in the current locale with up to 15
    // significant digits.
    EXPECT_EQ(angleText, QLocale().toString(std::nearbyint(angle * 1e4) / 1e4, 'g', 15));
    // A cosine of 1 on the diagonal becomes an angle of 0.
    EXPECT_EQ(grid.Cells(0, 0), "0");
    EXPECT_EQ(grid.Cells(1, 0), angleText);
    // In the angle view the label reports the smallest off-diagonal value, under Min.
    EXPECT_EQ(support::Child<QLabel>(form, "MaxLabel").text(), "Min = " + angleText);
    EXPECT_EQ(support::Child<SpilloverMatrixModel>(form, "Matrix").CellColor(0, 1), kRed);
    EXPECT_EQ(support::Child<SpilloverMatrixModel>(form, "Matrix").CellColor(1, 2), kRed);
    QApplication::processEvents();
    EXPECT_EQ(PaintedColor(form, 0, 1), QColor(Qt::red));

    // Switching back shows the cosines again, and switching once more brings back the same angle
    // text.
    support::Child<QComboBox>(form, "ViewBox").setCurrentIndex(0);
    EXPECT_EQ(grid.Cells(1, 0), "0.1235");
    EXPECT_EQ(support::Child<QLabel>(form, "MaxLabel").text(), "Max = 0.1235");
    support::Child<QComboBox>(form, "ViewBox").setCurrentIndex(1);
    EXPECT_EQ(grid.Cells(1, 0), angleText);
}

TEST(SpilloverMatrixFormTest, AngleViewReversesTheScaleSoSmallAnglesLookLikeLargeCosines) {
    TSpillOverMatrixForm form;
    const QStringList names = {"A", "B", "C"};
    const DoubleMatrix cosine = {{1, 0.9, 0.1}, {0.9, 1, 0.5}, {0.1, 0.5, 1}};
    form.FillGrid(names, {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u}, cosine, {0.1, 0.2, 0.3}, "t", "");
    // Row A against column B holds cosine 0.9, the most similar pair. Row A against column C holds
    // 0.1, the least similar pair.
    const TAlphaColor mostSimilarCosine =
        support::Child<SpilloverMatrixModel>(form, "Matrix").CellColor(0, 2);
    const TAlphaColor leastSimilarCosine =
        support::Child<SpilloverMatrixModel>(form, "Matrix").CellColor(0, 3);
    support::Child<QComboBox>(form, "ViewBox").setCurrentIndex(1);
    // The small angle of the similar pair gets the same colour as its large cosine, so the angle
    // scale runs the other way.
    EXPECT_EQ(support::Child<SpilloverMatrixModel>(form, "Matrix").CellColor(0, 2),
              mostSimilarCosine);
    EXPECT_EQ(support::Child<SpilloverMatrixModel>(form, "Matrix").CellColor(0, 3),
              leastSimilarCosine);
    EXPECT_NE(mostSimilarCosine, leastSimilarCosine);
}

TEST(SpilloverMatrixFormTest, SizesThatDoNotAgreeAreRefused) {
    TSpillOverMatrixForm form;
    // Each call breaks one size rule in turn: a ragged matrix row, one colour for two names, one
    // dependency for two dyes, and one name for a two-by-two matrix.
    EXPECT_THROW(form.FillGrid(kNames, kColors, {{1, 0}, {0}}, kDep, "t", ""), lumora::Error);
    EXPECT_THROW(form.FillGrid(kNames, {kWhite}, kCosine, kDep, "t", ""), lumora::Error);
    EXPECT_THROW(form.FillGrid(kNames, kColors, kCosine, {1}, "t", ""), lumora::Error);
    EXPECT_THROW(form.FillGrid({"A"}, kColors, kCosine, kDep, "t", ""), lumora::Error);
}

TEST(SpilloverMatrixFormTest, BasicFormHasNoViewChoiceNoDependencyAndItsOwnScale) {
    TSpillOverMatrixForm form;
    form.show();
    // This overload takes no colours and no dependencies, so the view choice and the Dependency
    // column are hidden.
    form.FillGrid(kNames, kCosine, "basic", "");
    EXPECT_FALSE(support::Child<QLabel>(form, "ShowLabel").isVisible());
    EXPECT_FALSE(support::Child<QComboBox>(form, "ViewBox").isVisible());
    EXPECT_EQ(support::Child<TFCStringGrid>(form, "Grid").ColumnCount(), 2);
    EXPECT_EQ(support::Child<QLabel>(form, "MaxLabel").text(), "Max = 0.1235");
    // The expected colour comes from a gamma scale running from white to the orange used by the
    // basic form.
    common::TGammaScale ssm(false);
    ssm.SetMinColor(kWhite);
    ssm.SetMaxColor(0xFFFF961Fu);
    ssm.SetMinMax(0.123456, 0.123456);
    EXPECT_EQ(support::Child<SpilloverMatrixModel>(form, "Matrix").CellColor(0, 2),
              ssm.GetColor(0.1235));
    // A full fill shows the choice again.
    form.FillGrid(kNames, kColors, kCosine, kDep, "full", "");
    EXPECT_TRUE(support::Child<QComboBox>(form, "ViewBox").isVisible());
    EXPECT_EQ(support::Child<TFCStringGrid>(form, "Grid").ColumnCount(), 3);
}

TEST(SpilloverMatrixFormTest, ExportWritesTheShownViewAndCancelWritesNothing) {
    lumora::support::RecordingUiScope ui;
    QTemporaryDir dir;
    TSpillOverMatrixForm form;
    form.FillGrid(kNames, kColors, kCosine, kDep, "Two dyes", dir.path());
    // The effective rank appears in the corner header with two decimals, so 1.98765 shows as 1.99.
    form.SetEffectiveRank(1.98765);
    EXPECT_EQ(support::Child<TFCStringGrid>(form, "Grid").Heads(-1), "E-RANK = 1.99");

    // Cancelled: nothing written.
    form.ExportBtnClick();
    // No answer is queued, so the save dialog returns nothing and only that one call is recorded.
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].name, "SaveFileName");
    // The proposed name is the shown view's caption plus .csv, inside the export folder given to
    // FillGrid.
    EXPECT_EQ(ui->Calls()[0].args.value(1), QDir(dir.path()).filePath("Cosine matrix.csv"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    support::Child<QComboBox>(form, "ViewBox").setCurrentIndex(1);
    ui->ClearCalls();
    // The answer has no extension. The file is written as angles.csv.
    ui->QueueAnswer(std::optional<QString>(dir.filePath("angles")));
    form.ExportBtnClick();
    EXPECT_EQ(ui->Calls()[0].args.value(1), QDir(dir.path()).filePath("Angle matrix.csv"));
    const auto rows = lumora::support::ReadCsvWithPython(dir.filePath("angles.csv"));
    ASSERT_EQ(rows.size(), 3u);
    // The header row holds the corner text, the dye names and Dependency.
    EXPECT_EQ(rows[0], QStringList({"E-RANK = 1.99", "FITC", "PE", "Dependency"}));
    const QString angleText = support::Child<TFCStringGrid>(form, "Grid").Cells(1, 0);
    // The export carries the angle view's shown text, not the cosines behind it.
    EXPECT_EQ(rows[1], QStringList({"FITC", "0", angleText, "0.25"}));
    EXPECT_EQ(rows[2], QStringList({"PE", angleText, "0", "0.75"}));
}

TEST(SpilloverMatrixFormTest, CommaLocaleShowsCommasAndQuotesEveryExportedNumber) {
    // The German locale writes numbers with a decimal comma while the guard lives.
    support::LocaleGuard locale(QLocale(QLocale::German, QLocale::Germany));
    lumora::support::RecordingUiScope ui;
    QTemporaryDir dir;
    TSpillOverMatrixForm form;
    form.FillGrid(kNames, kColors, kCosine, kDep, "Two dyes", dir.path());
    form.SetEffectiveRank(1.5);
    EXPECT_EQ(support::Child<TFCStringGrid>(form, "Grid").Cells(0, 1), "0,1235");
    EXPECT_EQ(support::Child<QLabel>(form, "MaxLabel").text(), "Max = 0,1235");
    // The colour comes from the number read back in the same locale.
    common::TColorScale dep;
    dep.SetMinMax(0.25, 0.75);
    EXPECT_EQ(support::Child<SpilloverMatrixModel>(form, "Matrix").CellColor(1, 3),
              dep.GetColor(0.75));

    const QString file = dir.filePath("m.csv");
    ui->QueueAnswer(std::optional<QString>(file));
    form.ExportBtnClick();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    // Fields holding a comma are quoted and others are not. Lines end with CRLF, so splitting on
    // newline leaves the carriage return on each line.
    EXPECT_EQ(lines[0], "\"E-RANK = 1,5\",FITC,PE,Dependency\r");
    EXPECT_EQ(lines[1], "FITC,1,\"0,1235\",\"0,25\"\r");
    // Python's csv reader removes the quotes and gets the comma numbers as single fields.
    const auto rows = lumora::support::ReadCsvWithPython(file);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], QStringList({"PE", "0,1235", "1", "0,75"}));
}

TEST(SpilloverMatrixFormTest, ExportFailureIsShownAndWritesNothing) {
    lumora::support::RecordingUiScope ui;
    QTemporaryDir dir;
    TSpillOverMatrixForm form;
    form.FillGrid(kNames, kColors, kCosine, kDep, "Two dyes", dir.path());
    // The chosen file lies in a folder that does not exist, so creating it fails. The second
    // recorded call is the message about that failure.
    ui->QueueAnswer(std::optional<QString>(dir.filePath("no/such/folder/m.csv")));
    form.ExportBtnClick();
    ASSERT_EQ(ui->Calls().size(), 2u);
    EXPECT_EQ(ui->Calls()[1].name, "ShowMessage");
    EXPECT_TRUE(ui->Calls()[1].args.value(0).startsWith("Cannot create file"));
}

// Eight well-separated sample dyes on the 64-band sample instrument, as Select Colors picks
// them, shown as the main window hands them over.
TEST(SpilloverMatrixFormTest, EightSampleDyesOnTheSixtyFourBandInstrument) {
    const QString data = QStringLiteral(LUMORA_SAMPLE_DATA_DIR_DEFAULT);
    const QString libraryFile = data + "/LumoraDB.stream";
    const QString deviceFile = data + "/Devices/Spectral-5L-64ch.ini";
    if (!QFileInfo::exists(libraryFile) || !QFileInfo::exists(deviceFile))
        GTEST_SKIP() << "sample data not built";
    spectra::TLumoraList library;
    library.LoadFromFile(libraryFile);
    spectra::TDeviceInfo device(deviceFile);
    ASSERT_EQ(device.BandCount(), 64);
    // FindSubset returns indices into the library, eight of them here.
    const common::IntVector picked = device.FindSubset(library, 8, false);
    ASSERT_EQ(picked.size(), 8u);
    // Every dye is unchecked first, so after checking the picks the loop below collects them in
    // library order.
    library.CheckAll(false);
    for (int i : picked)
        library[i].Checked = true;
    std::vector<spectra::TQZSpectrum*> checked;
    QStringList names;
    std::vector<TAlphaColor> colors;
    for (int i = 0; i < library.Count(); ++i)
        if (library[i].Checked) {
            checked.push_back(library.Items(i));
            names << library[i].Dye();
            colors.push_back(library[i].Color());
        }
    const DoubleMatrix m = common::NormalizeRows(device.SpectrumMatrix(checked, false));

    TSpillOverMatrixForm form;
    form.resize(900, 420);
    form.show();
    // ShowSignatures fills the full form: eight rows, eight dye columns plus Dependency, and the
    // E-RANK corner header.
    form.ShowSignatures(names, colors, m, device.DeviceName);
    EXPECT_EQ(support::Child<TFCStringGrid>(form, "Grid").RowCount(), 8);
    EXPECT_EQ(support::Child<TFCStringGrid>(form, "Grid").ColumnCount(), 9);
    EXPECT_EQ(support::Child<TFCStringGrid>(form, "Grid").Heads(8), "Dependency");
    EXPECT_TRUE(support::Child<TFCStringGrid>(form, "Grid").Heads(-1).startsWith("E-RANK = "));
    // The corner text is "E-RANK = " followed by the number, and that prefix is nine characters
    // long.
    const double rank = support::Child<TFCStringGrid>(form, "Grid").Heads(-1).mid(9).toDouble();
    // The effective rank must lie above 1 and at most the dye count of 8.
    EXPECT_GT(rank, 1);
    EXPECT_LE(rank, 8);
    // Well separated: every off-diagonal cosine below the diagonal's 1.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (r != c)
                EXPECT_LT(support::Child<SpilloverMatrixModel>(form, "Matrix")
                              .Cosine()[size_t(r)][size_t(c)],
                          0.99);
    QApplication::processEvents();
    // An empty shot folder means no screenshots are saved.
    const QString shots = lumora::support::ShotFolder();
    if (!shots.isEmpty()) {
        form.grab().save(shots + "/spillover_cosine.png");
        support::Child<QComboBox>(form, "ViewBox").setCurrentIndex(1);
        QApplication::processEvents();
        form.grab().save(shots + "/spillover_angle.png");
    }
}
