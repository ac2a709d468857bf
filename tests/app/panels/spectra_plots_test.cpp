// The main window's chart, wavelength box, side panel and spillover window working together:
// what is plotted for the checked dyes, the excitation cursor, the instruments with their laser
// boxes, device functions and Select Colors.
#include "app/commands/commands.h"
#include "app/dye_table/dye_table_view.h"
#include "app/main_window_fixture.h"
#include "app/panels/dye_info_panel.h"
#include "app/panels/instrument_panel.h"
#include "app/panels/spectra_plots.h"
#include "app/panels/wavelength_box.h"
#include "app/shell/main_window.h"
#include "app/shell/module_startup.h"
#include "app/spillover/spillover_matrix_form.h"
#include "app/state/app_state.h"
#include "app/table_library.h"
#include "chart/chart_bar_series.h"
#include "chart/chart_cursor_tool.h"
#include "chart/chart_series.h"
#include "chart/gui/chart_editor.h"
#include "chart/gui/snap_form.h"
#include "chart/kw_chart.h"
#include "common/gui/fixed_column_grid.h"
#include "common/ini_file.h"
#include "common/program_folders.h"
#include "gtest_qt.h"
#include "spectra/device_functions/device_function_store.h"
#include "spectra/device_functions/spectrum_collection.h"
#include "spectra/device_functions/training_data.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/instruments/device_spectra.h"
#include "support/files.h"
#include "support/find_child.h"
#include "support/recording_ui_scope.h"
#include "support/shots.h"
#include "support/synthetic_dye.h"
#include "support/temp_home.h"
#include "support/when_modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace lumora;
using lumora::app::MainWindow;
using lumora::chart::TKwBarSeries;
using lumora::chart::TKwHorCursorTool;
using lumora::chart::TKwLineSeries;

namespace {

// Two instruments: three lasers with bands spread over the visible range, and one laser.
const QByteArray kThreeLasers = "[Header]\nDeviceName=Test 3L\nDefaultWidth=20\n"
                                "[405]\n450=50\n525=50\n610=40\n"
                                "[488]\n530=30\n575=26\n695=40\n"
                                "[640]\n670=30\n730=45\n780=60\n";
// Each section after [Header] is one laser, shown in the panel under its wavelength. Every laser
// of "Test 3L" has three bands, giving 9 bars per dye with all three checked and 6 with two. "Test
// 1L" has a single laser at 561.
const QByteArray kOneLaser = "[Header]\nDeviceName=Test 1L\nDefaultWidth=20\n"
                             "[561]\n585=16\n610=20\n";

// Builds on MainWindowFixture, which supplies DataDir, InstallLibrary, OpenWindow, window, ui,
// home and modules. The helpers find widgets by type or object name with support::Child and work
// on the live window and its state.
class SpectraPlotsTest : public app_test::MainWindowFixture {
protected:
    // Runs before Start in every test that uses it. The instrument combo then holds three items: 0
    // is none, 1 is "Test 3L" and 2 is "Test 1L".
    void InstallInstruments() {
        QDir().mkpath(DataDir() + "Devices");
        ASSERT_TRUE(support::WriteFile(DataDir() + "Devices/a.ini", kThreeLasers));
        ASSERT_TRUE(support::WriteFile(DataDir() + "Devices/b.ini", kOneLaser));
    }
    // Processing events lets queued startup and layout work finish before the tests read any
    // widget.
    void Start() {
        OpenWindow({1400, 800});
        QApplication::processEvents();
    }
    app::DyeTableModel& Model() {
        return support::Child<lumora::app::DyeTableView>(*window).Model();
    }
    spectra::TLumoraList& Library() { return *window->State().Library(); }
    int RowOf(const QString& name) { return Library().IndexOf(name); }
    // CheckRow only marks a row. The chart, the info panel and the spillover window follow
    // NotifyCheckedChanged, sent once after all the names. The assertion stops on a name the
    // library does not hold.
    void Check(const QStringList& names) {
        for (const QString& n : names) {
            const int row = RowOf(n);
            ASSERT_GE(row, 0) << n.toStdString();
            support::Child<lumora::app::DyeTableView>(*window).CheckRow(row);
        }
        window->State().NotifyCheckedChanged(); // as the table's gestures do
    }
    void Uncheck(const QString& name) {
        support::Child<lumora::app::DyeTableView>(*window).UncheckRow(RowOf(name));
        window->State().NotifyCheckedChanged();
    }
    chart::TKwChart& Chart() { return *&support::Child<lumora::chart::TKwChart>(*window, "Chart"); }
    app::InstrumentPanel& Panel() { return support::Child<lumora::app::InstrumentPanel>(*window); }
    // The check boxes of the chosen instrument's lasers, in the instrument's order.
    QList<QCheckBox*> LaserBoxes() {
        // Only direct children are taken, so widgets nested inside the laser row are not counted.
        return support::Child<QWidget>(Panel(), "Lasers")
            .findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly);
    }
    // Switches to the first tab before picking, because the device-function tab hides the chosen
    // instrument. Combo item i stands for installed device i-1, since item 0 is none.
    void ChooseInstrument(int item) {
        Panel().Tabs()->setCurrentIndex(0);
        Panel().Devs()->setCurrentIndex(item);
    }
    // Bar series are the per-dye signals of an instrument or device-function plot. The cast skips
    // the line series of spectra plots.
    std::vector<TKwBarSeries*> Bars() {
        std::vector<TKwBarSeries*> bars;
        for (const auto& s : Chart().Series)
            if (auto* b = dynamic_cast<TKwBarSeries*>(s.get()))
                bars.push_back(b);
        return bars;
    }
    // Returns the first horizontal cursor tool, or null when the plot has none, as bar plots do.
    TKwHorCursorTool* Cursor() {
        for (auto* t : Chart().Tools)
            if (auto* c = dynamic_cast<TKwHorCursorTool*>(t))
                return c;
        return nullptr;
    }
    // Fires the same action the menus use, through the window's CommandSet.
    void Trigger(app::Command command) {
        support::Child<lumora::app::CommandSet>(*window).Action(command)->trigger();
    }
    // The library indexes of the checked dyes, ascending.
    std::vector<int> CheckedIndexes() {
        std::vector<int> checked;
        for (int i = 0; i < Library().Count(); ++i)
            if (Library()[i].Checked)
                checked.push_back(i);
        return checked;
    }
    QStringList CheckedNames() {
        QStringList names;
        for (int i = 0; i < Library().Count(); ++i)
            if (Library()[i].Checked)
                names << Library()[i].Dye();
        return names;
    }
};

// The chart uses an opaque black background, white text and a grid, with no legend. After one dye
// is checked and then every dye is unchecked, the chart has no series, no tools and no title, and
// the dye name label is empty.
TEST_F(SpectraPlotsTest, ChartHasTheDarkLookAndIsEmptyWithNothingChecked) {
    InstallLibrary();
    Start();
    EXPECT_EQ(Chart().Style.BackColor, 0xFF000000u);
    EXPECT_EQ(Chart().Style.FontColor, 0xFFFFFFFFu);
    EXPECT_FALSE(Chart().Style.ShowLegend);
    EXPECT_TRUE(Chart().Style.ShowGrid);
    Check({"FITC"});
    support::Child<lumora::app::DyeTableView>(*window).UncheckAll();
    window->State().NotifyCheckedChanged();
    EXPECT_EQ(Chart().Series.Count(), 0);
    EXPECT_EQ(Chart().Tools.Count(), 0);
    EXPECT_EQ(Chart().Style.Title, "");
    EXPECT_EQ(support::Child<QLabel>(support::Child<lumora::app::DyeInfoPanel>(*window), "DyeName")
                  .text(),
              "");
}

// One dye gives an excitation curve and an emission curve, each with as many points as the dye's
// spectrum, with no captions and no legend. The x range is fixed to the library's lowest and
// highest wavelengths instead of autoscaling. The cursor starts at the state's cursor wavelength,
// and the title is matched exactly as the code writes it.
TEST_F(SpectraPlotsTest, OneDyeShowsItsTwoCurvesWithTheCursor) {
    InstallLibrary();
    Start();
    Check({"FITC"});
    EXPECT_EQ(Chart().Style.Title, "Exitation/Emission Spectra of FITC");
    ASSERT_EQ(Chart().Series.Count(), 2);
    EXPECT_EQ(Chart().Series[0]->Color(), app::kExcitationColor);
    EXPECT_EQ(Chart().Series[1]->Color(), app::kEmissionColor);
    const spectra::TQZSpectrum& fitc = Library()[RowOf("FITC")];
    EXPECT_EQ(Chart().Series[0]->Count(), fitc.ex.Count());
    EXPECT_EQ(Chart().Series[1]->Count(), fitc.em.Count());
    EXPECT_TRUE(Chart().Series[0]->Caption.isEmpty());
    EXPECT_FALSE(Chart().Style.ShowLegend);
    EXPECT_FALSE(Chart().Range.XAutoScale);
    EXPECT_FLOAT_EQ(Chart().Range.MinX, Library().MinWL());
    EXPECT_FLOAT_EQ(Chart().Range.MaxX, Library().MaxWL());
    ASSERT_NE(Cursor(), nullptr);
    EXPECT_FLOAT_EQ(Cursor()->XValue, window->State().CursorWL());
    EXPECT_EQ(Cursor()->Color(), app::kCursorColor);
    EXPECT_EQ(support::Child<QLabel>(support::Child<lumora::app::DyeInfoPanel>(*window), "DyeName")
                  .text(),
              "FITC");
    // A spectra plot leaves the spillover window as it is.
    EXPECT_TRUE(support::Child<lumora::app::TSpillOverMatrixForm>(*window).isHidden());
}

// Several dyes give only emission curves, one per dye, in the dye's own colour. The dyes are
// checked as PE, Alexa Fluor 488, APC, yet the series follow table order. The caption "Alexa Fluor
// 488,AF488" shows the name joined to its other name by a comma.
TEST_F(SpectraPlotsTest, SeveralDyesShowTheirEmissionCurvesInTableOrderWithALegend) {
    InstallLibrary();
    Start();
    Check({"PE", "Alexa Fluor 488", "APC"});
    EXPECT_EQ(Chart().Style.Title, "Emission Spectra of Selected Dyes");
    EXPECT_TRUE(Chart().Style.ShowLegend);
    ASSERT_EQ(Chart().Series.Count(), 3);
    // The table runs from Z to A.
    EXPECT_EQ(Chart().Series[0]->Caption, "PE");
    EXPECT_EQ(Chart().Series[1]->Caption, "APC");
    EXPECT_EQ(Chart().Series[2]->Caption, "Alexa Fluor 488,AF488");
    EXPECT_EQ(Chart().Series[0]->Color(), Library()[RowOf("PE")].Color());
    EXPECT_NE(Cursor(), nullptr);
    EXPECT_EQ(support::Child<QLabel>(support::Child<lumora::app::DyeInfoPanel>(*window), "DyeName")
                  .text(),
              ""); // several: no single dye to show
}

// The 640 box is cleared before any dye is checked. The title then lists the device name and the
// checked lasers, and each dye gets a half-opaque bar series with one bar per band of those
// lasers, 3 + 3 = 6. A bar plot has no cursor. The spillover window opens with one row per dye and
// the same title.
TEST_F(SpectraPlotsTest, TwoDyesOnAnInstrumentWithTwoOfItsThreeLasers) {
    InstallLibrary();
    InstallInstruments();
    Start();
    ASSERT_EQ(Panel().Devs()->count(), 3);
    EXPECT_EQ(Panel().Devs()->itemText(1), "Test 3L");
    ChooseInstrument(1);
    ASSERT_EQ(LaserBoxes().size(), 3);
    EXPECT_EQ(LaserBoxes()[1]->text(), "488");
    LaserBoxes()[2]->setChecked(false);
    Check({"FITC", "PE"});
    EXPECT_EQ(Chart().Style.Title, "Test 3L 405 488");
    const auto bars = Bars();
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(Chart().Series.Count(), 2);
    for (TKwBarSeries* b : bars) {
        EXPECT_FLOAT_EQ(b->Opacity(), 0.5f);
        EXPECT_EQ(b->Count(), 6); // the bands of the two checked lasers
    }
    EXPECT_EQ(bars[0]->Caption, "PE");
    EXPECT_EQ(bars[0]->Color(), Library()[RowOf("PE")].Color());
    EXPECT_EQ(Cursor(), nullptr);
    app::TSpillOverMatrixForm* spill = &support::Child<lumora::app::TSpillOverMatrixForm>(*window);
    EXPECT_TRUE(spill->isVisible());
    EXPECT_EQ(support::Child<common::TFCStringGrid>(*spill, "Grid").RowCount(), 2);
    EXPECT_EQ(spill->windowTitle(), "Test 3L 405 488");
    // Heads(-1) is the grid's corner header. It holds the E-RANK value as a whole number or with
    // one or two decimals, after a dot or a comma.
    const QString rank = support::Child<common::TFCStringGrid>(*spill, "Grid").Heads(-1);
    EXPECT_TRUE(QRegularExpression("^E-RANK = \\d+([.,]\\d{1,2})?$").match(rank).hasMatch())
        << rank.toStdString();

    // One dye: one bar series, and the window goes.
    Uncheck("PE");
    EXPECT_EQ(Bars().size(), 1u);
    EXPECT_TRUE(spill->isHidden());
}

// Clearing 405 removes its three bands, so each dye drops from 9 bars to 6. The cleared state is
// kept in the installed device list, so switching to "Test 1L" and back brings the boxes back as
// they were left.
TEST_F(SpectraPlotsTest, LaserChoiceRedrawsAndLastsAcrossInstrumentChoices) {
    InstallLibrary();
    InstallInstruments();
    Start();
    Check({"FITC", "APC"});
    ChooseInstrument(1);
    EXPECT_EQ(Chart().Style.Title, "Test 3L 405 488 640");
    ASSERT_EQ(Bars().size(), 2u);
    EXPECT_EQ(Bars()[0]->Count(), 9);
    LaserBoxes()[0]->setChecked(false);
    EXPECT_EQ(Chart().Style.Title, "Test 3L 488 640");
    EXPECT_EQ(Bars()[0]->Count(), 6);
    EXPECT_FALSE((*spectra::InstalledDevices())[0].Lasers[0].Checked);

    ChooseInstrument(2);
    ASSERT_EQ(LaserBoxes().size(), 1);
    EXPECT_EQ(Chart().Style.Title, "Test 1L 561");
    ChooseInstrument(1);
    ASSERT_EQ(LaserBoxes().size(), 3);
    EXPECT_FALSE(LaserBoxes()[0]->isChecked());
    EXPECT_TRUE(LaserBoxes()[1]->isChecked());
    EXPECT_EQ(Chart().Style.Title, "Test 3L 488 640");

    // Stokes Only drops the bands below their laser line: 488's are all above, so nothing here
    // changes but the plot is redrawn.
    Chart().Style.Title = "stale";
    // Because the title was overwritten with "stale" just before, finding the proper title again
    // shows the plot was redrawn.
    support::Child<QCheckBox>(Panel(), "StokesOnly").setChecked(true);
    EXPECT_EQ(Chart().Style.Title, "Test 3L 488 640");

    // None: the boxes go and the plot falls back to the spectra.
    Panel().Devs()->setCurrentIndex(0);
    EXPECT_TRUE(LaserBoxes().empty());
    EXPECT_EQ(Chart().Style.Title, "Emission Spectra of Selected Dyes");
    EXPECT_TRUE(Bars().empty());
    // The instrument files are never written.
    EXPECT_EQ(support::ReadFile(DataDir() + "Devices/a.ini"), kThreeLasers);
}

// Tab 1 holds device functions, and none is stored here. Opening it makes InstrumentChosen false,
// so the plot falls back to emission spectra even though "Test 3L" is still picked on tab 0.
TEST_F(SpectraPlotsTest, TheMyDevsTabHidesTheInstrument) {
    InstallLibrary();
    InstallInstruments();
    Start();
    Check({"FITC", "APC"});
    ChooseInstrument(1);
    EXPECT_EQ(Bars().size(), 2u);
    Panel().Tabs()->setCurrentIndex(1); // no device function stored
    EXPECT_FALSE(Panel().InstrumentChosen());
    EXPECT_EQ(Chart().Style.Title, "Emission Spectra of Selected Dyes");
}

// Calls the cursor's OnMove callback directly, with 488 as its third argument. The state's
// wavelength becomes 488, the Raman label reads 585, and the header of model column 5 takes the
// new value. The box keeps its text of 349.
TEST_F(SpectraPlotsTest, CursorMoveSetsTheWavelengthRamanLabelAndExColumn) {
    InstallLibrary();
    Start();
    Check({"FITC"});
    ASSERT_NE(Cursor(), nullptr);
    ASSERT_TRUE(Cursor()->OnMove);
    Cursor()->OnMove(0, 0, 488, 0);
    EXPECT_FLOAT_EQ(window->State().CursorWL(), 488);
    EXPECT_EQ(support::Child<QLabel>(*window, "RamanLbl").text(), "Raman 585");
    EXPECT_TRUE(Model().headerData(5, Qt::Horizontal).toString().contains("488"));
    // The box's text does not follow the cursor.
    EXPECT_EQ(support::Child<lumora::app::WavelengthBox>(*window).currentText(), "349");
}

// Screen positions come from the chart's own mapping, so a drag from just right of the cursor to
// the x of 500 works at any window size. The 3 nm tolerance allows for rounding to whole pixels.
TEST_F(SpectraPlotsTest, CursorFollowsADragOnTheChart) {
    InstallLibrary();
    Start();
    Check({"FITC"});
    ASSERT_NE(Cursor(), nullptr);
    const float x0 = Chart().Map().XValueToScreen(Cursor()->XValue);
    const float y = Chart().Height() / 2;
    const float x1 = Chart().Map().XValueToScreen(500);
    QWidget* w = &support::Child<lumora::chart::TKwChart>(*window, "Chart");
    // Builds each move event by hand so that the held buttons can be given with it.
    auto move = [w](float x, float y, Qt::MouseButtons buttons) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    move(x0 + 1, y, Qt::NoButton); // the pointer comes over the line
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(int(x0 + 1), int(y)));
    move(x1, y, Qt::LeftButton);
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(int(x1), int(y)));
    EXPECT_NEAR(window->State().CursorWL(), 500, 3);
    EXPECT_TRUE(support::Child<QLabel>(*window, "RamanLbl").text().startsWith("Raman "));
}

// A digit string typed into the box moves both the state and the cursor. "488.5" is not a digit
// string, so the cursor stays put, yet the restored title shows the chart was redrawn. Choosing
// the "640" item acts like typing it.
TEST_F(SpectraPlotsTest, WavelengthBoxMovesTheCursorOnlyForWholeNumbers) {
    InstallLibrary();
    Start();
    Check({"FITC"});
    support::Child<lumora::app::WavelengthBox>(*window).setEditText("488");
    EXPECT_FLOAT_EQ(window->State().CursorWL(), 488);
    EXPECT_EQ(support::Child<QLabel>(*window, "RamanLbl").text(), "Raman 585");
    ASSERT_NE(Cursor(), nullptr);
    EXPECT_FLOAT_EQ(Cursor()->XValue, 488);

    Chart().Style.Title = "stale";
    support::Child<lumora::app::WavelengthBox>(*window).setEditText("488.5");
    EXPECT_FLOAT_EQ(window->State().CursorWL(), 488); // not a digit string: the cursor stays
    EXPECT_EQ(Chart().Style.Title, "Exitation/Emission Spectra of FITC"); // but the plot is redrawn

    // Choosing an item works as typing it.
    support::Child<lumora::app::WavelengthBox>(*window).setCurrentIndex(
        support::Child<lumora::app::WavelengthBox>(*window).findText("640"));
    EXPECT_FLOAT_EQ(window->State().CursorWL(), 640);
    EXPECT_FLOAT_EQ(Cursor()->XValue, 640);
}

// Typing moves the cursor once the number is complete: on Enter, on leaving the box or after a
// pause; never to the first digits on the way (typing 488 does not visit 4 and 48).
TEST_F(SpectraPlotsTest, TypedWavelengthsMoveTheCursorWhenComplete) {
    InstallLibrary();
    Start();
    // The window is made active so that focus changes reach the box; the leave-the-box case below
    // relies on them.
    QApplication::setActiveWindow(window.get());
    Check({"FITC"});
    app::WavelengthBox& box = *&support::Child<lumora::app::WavelengthBox>(*window);
    // Counts Changed signals, so each report of a typed number can be counted. Typing "488" emits
    // nothing until Return is pressed.
    QSignalSpy changes(&box, &app::WavelengthBox::Changed);
    const float start = window->State().CursorWL();
    box.setFocus();
    box.lineEdit()->selectAll();
    QTest::keyClicks(box.lineEdit(), "488");
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FLOAT_EQ(window->State().CursorWL(), start);
    QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FLOAT_EQ(window->State().CursorWL(), 488);
    EXPECT_FLOAT_EQ(Cursor()->XValue, 488);

    // A pause completes the number.
    box.lineEdit()->selectAll();
    QTest::keyClicks(box.lineEdit(), "561");
    EXPECT_FLOAT_EQ(window->State().CursorWL(), 488);
    // Waiting longer than kTypingPauseMs lets the pause complete the number with no key pressed.
    QTest::qWait(app::WavelengthBox::kTypingPauseMs + 300);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FLOAT_EQ(window->State().CursorWL(), 561);

    // Leaving the box completes it too.
    box.lineEdit()->selectAll();
    QTest::keyClicks(box.lineEdit(), "405");
    EXPECT_FLOAT_EQ(window->State().CursorWL(), 561);
    // Moving focus to the table's grid completes 405 at once. The wait that follows adds no second
    // report, so the count stays at 3.
    support::Child<QTableView>(support::Child<lumora::app::DyeTableView>(*window), "Grid")
        .setFocus();
    EXPECT_EQ(changes.count(), 3);
    EXPECT_FLOAT_EQ(window->State().CursorWL(), 405);
    QTest::qWait(app::WavelengthBox::kTypingPauseMs + 300);
    EXPECT_EQ(changes.count(), 3); // reported once
}

// The spillover window comes up on the screen and clear of the main window's top bar, also each
// time it reappears after the user left it there.
TEST_F(SpectraPlotsTest, TheSpilloverWindowNeverCoversTheTopBar) {
    InstallLibrary();
    InstallInstruments();
    Start();
    // Compares the window's frame with the screen's free area and with the top bar in global
    // coordinates. After the window hides at one dye, it is moved onto the bar, and checking APC
    // again must place it clear of the bar once more.
    const QRect area = window->screen()->availableGeometry();
    const QWidget* bar = window->findChild<QWidget*>("TopBar");
    ASSERT_NE(bar, nullptr);
    app::TSpillOverMatrixForm* spill = &support::Child<lumora::app::TSpillOverMatrixForm>(*window);
    auto expectPlaced = [&] {
        ASSERT_TRUE(spill->isVisible());
        const QRect barRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        EXPECT_TRUE(area.contains(spill->frameGeometry()));
        EXPECT_FALSE(spill->frameGeometry().intersects(barRect));
    };
    ChooseInstrument(1);
    Check({"PE", "APC"});
    expectPlaced();
    Uncheck("APC");
    ASSERT_TRUE(spill->isHidden());
    spill->move(bar->mapToGlobal(QPoint(0, 0)));
    Check({"APC"});
    expectPlaced();
}

// Adding keeps the list sorted as text, so "1064" comes before "349". The comma-joined list is
// written to WLs in the QZLasers section of the old INI file. Adding a value that is already there
// changes nothing and shows no message, while "48x" brings up the prompt and adds nothing.
// Deleting removes the current text's item and rewrites the stored list; a value not in the list
// is ignored.
TEST_F(SpectraPlotsTest, AddAndDeleteWavelengthsKeepTheSortedListInTheSettings) {
    InstallLibrary();
    Start();
    app::WavelengthBox& box = *&support::Child<lumora::app::WavelengthBox>(*window);
    box.setEditText("1064");
    Trigger(app::Command::AddWavelength);
    const QStringList expected = {"1064", "349", "405", "445", "488",
                                  "532",  "561", "594", "640", "785"};
    EXPECT_EQ(box.Items(), expected);
    EXPECT_EQ(box.currentText(), "1064");
    common::IniFile ini(common::Folders().OldIni);
    EXPECT_EQ(ini.ReadString(u"QZLasers", u"WLs", ""), expected.join(','));
    // Again: already there, nothing changes.
    Trigger(app::Command::AddWavelength);
    EXPECT_EQ(box.count(), 10);
    EXPECT_TRUE(ui->Calls().empty());

    box.setEditText("48x");
    Trigger(app::Command::AddWavelength);
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].args.value(0),
              "Enter the wavelength in nm in the box to the left of this button.");
    EXPECT_EQ(box.count(), 10);

    box.setEditText("445");
    Trigger(app::Command::DeleteWavelength);
    EXPECT_EQ(box.count(), 9);
    EXPECT_FALSE(box.Items().contains("445"));
    EXPECT_EQ(ini.ReadString(u"QZLasers", u"WLs", ""), "1064,349,405,488,532,561,594,640,785");
    box.setEditText("999");
    Trigger(app::Command::DeleteWavelength); // not an item: nothing
    EXPECT_EQ(box.count(), 9);

    // The next start shows the stored list.
    window.reset();
    modules.reset();
    Start();
    EXPECT_EQ(support::Child<lumora::app::WavelengthBox>(*window).Items().front(), "1064");
    EXPECT_FLOAT_EQ(window->State().CursorWL(), 1064);
}

// Sums all ten library dyes: the title counts them, the summed emission has its own colour and the
// x range autoscales. With an empty library the title says 0, and the series are still there but
// empty.
TEST_F(SpectraPlotsTest, UnitedSpectrumSumsTheLibrary) {
    InstallLibrary();
    Start();
    Trigger(app::Command::UnitedSpectrum);
    EXPECT_EQ(Chart().Style.Title, "Sum of 10 Spectra");
    ASSERT_EQ(Chart().Series.Count(), 2);
    EXPECT_EQ(Chart().Series[0]->Color(), app::kExcitationColor);
    EXPECT_EQ(Chart().Series[1]->Color(), app::kSummedEmissionColor);
    EXPECT_GT(Chart().Series[1]->Count(), 100);
    EXPECT_TRUE(Chart().Range.XAutoScale);

    window->State().SetLibrary(std::make_unique<spectra::TLumoraList>());
    Trigger(app::Command::UnitedSpectrum);
    EXPECT_EQ(Chart().Style.Title, "Sum of 0 Spectra");
    for (const auto& s : Chart().Series)
        EXPECT_EQ(s->Count(), 0);
}

// The stored device function is selected on its own tab, but tab 0 with item 0 (no instrument) is
// active. Select Colors therefore leaves the checked set alone, and CheckedNames gives it in
// library order, PE before FITC.
TEST_F(SpectraPlotsTest, SelectColorsWithNoneChosenDoesNothing) {
    InstallLibrary();
    InstallInstruments();
    QDir().mkpath(DataDir() + "DeviceFunctions");
    spectra::TDeviceFunction f("Dev", "1", support::ChannelNames(12),
                               support::TrainingGeometry(12));
    f.SaveToFile(DataDir() + "DeviceFunctions/Dev.devfn");
    Start();
    ASSERT_GE(Panel().SelectedFunction(), 0); // selected on the other tab
    Check({"FITC", "PE"});
    Panel().Tabs()->setCurrentIndex(0);
    Panel().Devs()->setCurrentIndex(0);
    support::Child<QSpinBox>(Panel(), "SetSize").setValue(4);
    Trigger(app::Command::SelectColors);
    EXPECT_EQ(CheckedNames(), QStringList({"PE", "FITC"}));
}

TEST_F(SpectraPlotsTest, SelectColorsOnADeviceFunctionChecksExactlyItsPicks) {
    InstallLibrary();
    QDir().mkpath(DataDir() + "DeviceFunctions");
    spectra::TDeviceFunction f("Dev", "1", support::ChannelNames(12),
                               support::TrainingGeometry(12));
    f.SaveToFile(DataDir() + "DeviceFunctions/Dev.devfn");
    Start();
    Check({"DAPI"});
    Panel().Tabs()->setCurrentIndex(1);
    ASSERT_NE(Panel().SelectedDeviceFunction(), nullptr);
    support::Child<QSpinBox>(Panel(), "SetSize").setValue(4);
    // The expected picks come from the same FindSubset call with size 4. They are sorted because
    // CheckedIndexes is ascending.
    std::vector<int> expected = Panel().SelectedDeviceFunction()->FindSubset(Library(), 4);
    std::sort(expected.begin(), expected.end());
    Trigger(app::Command::SelectColors);
    // The picks replace the earlier DAPI check, since exactly these indexes end up checked. Each
    // pick gets 12 bars, one per channel of the 12-channel function, and the spillover grid has
    // one row per pick.
    EXPECT_EQ(CheckedIndexes(), expected);
    EXPECT_EQ(Model().CheckedCount(), 4);
    EXPECT_EQ(Bars().size(), 4u);
    EXPECT_EQ(Chart().Style.Title, "Dev 1 (device function)");
    EXPECT_EQ(Bars()[0]->Count(), 12);
    EXPECT_EQ(support::Child<common::TFCStringGrid>(
                  support::Child<lumora::app::TSpillOverMatrixForm>(*window), "Grid")
                  .RowCount(),
              4);
    EXPECT_TRUE(support::Child<lumora::app::TSpillOverMatrixForm>(*window).isVisible());
}

TEST_F(SpectraPlotsTest, SelectColorsFailureLeavesTheLibraryUncheckedAndSaysWhy) {
    InstallLibrary();
    InstallInstruments();
    Start();
    Check({"FITC"});
    // With a single 561 laser, ten dyes cannot be found. The library is left with nothing checked,
    // the count label reads 0, and the last message gives the reason.
    ChooseInstrument(2); // one laser at 561: few dyes give a signal
    support::Child<QSpinBox>(Panel(), "SetSize").setValue(10);
    Trigger(app::Command::SelectColors);
    QApplication::processEvents(); // the message comes through the event loop
    EXPECT_TRUE(CheckedNames().isEmpty());
    EXPECT_EQ(
        support::Child<QLabel>(support::Child<lumora::app::DyeTableView>(*window), "SelectedCount")
            .text(),
        "Selected 0");
    ASSERT_FALSE(ui->Calls().empty());
    EXPECT_TRUE(ui->Calls().back().args.value(0).contains("Not enough non-zero vectors"))
        << ui->Calls().back().args.value(0).toStdString();
}

// A link starting with https is passed to OpenUrl. A file: link is not opened; a message quoting
// it is shown instead. A dye with no link shows its name without underline or a pointing cursor,
// and clicking it records no call.
TEST_F(SpectraPlotsTest, DyeNameOpensOnlyWebLinks) {
    InstallLibrary();
    Start();
    Library()[RowOf("FITC")].PubChem = "https://pubchem.ncbi.nlm.nih.gov/compound/16850";
    Library()[RowOf("PE")].PubChem = "file:///etc/passwd";
    Check({"FITC"});
    app::DyeInfoPanel& info = support::Child<lumora::app::DyeInfoPanel>(*window);
    EXPECT_TRUE(support::Child<QLabel>(info, "DyeName").font().underline());
    EXPECT_EQ(support::Child<QLabel>(info, "DyeName").cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&support::Child<QLabel>(info, "DyeName"), Qt::LeftButton);
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].name, "OpenUrl");
    EXPECT_EQ(ui->Calls()[0].args.value(0), "https://pubchem.ncbi.nlm.nih.gov/compound/16850");

    ui->ClearCalls();
    Uncheck("FITC");
    Check({"PE"});
    QTest::mouseClick(&support::Child<QLabel>(info, "DyeName"), Qt::LeftButton);
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].name, "ShowMessage");
    EXPECT_TRUE(ui->Calls()[0].args.value(0).contains("file:///etc/passwd"));

    ui->ClearCalls();
    Uncheck("PE");
    Check({"APC"}); // no link: plain name, a click does nothing
    EXPECT_FALSE(support::Child<QLabel>(info, "DyeName").font().underline());
    QTest::mouseClick(&support::Child<QLabel>(info, "DyeName"), Qt::LeftButton);
    EXPECT_TRUE(ui->Calls().empty());
}

// IUPAC, Formula and Smiles are set on FITC before it is checked. The formula picture is 32 px
// high and wider than 40 px, and the structure picture is not null. After a resize, the picture's
// size matches its label's size. A screenshot is saved only when ShotFolder gives a folder.
TEST_F(SpectraPlotsTest, OneDyeWithAStructureShowsItsNamesFormulaAndPicture) {
    InstallLibrary();
    Start();
    spectra::TQZSpectrum& fitc = Library()[RowOf("FITC")];
    fitc.IUPAC = "3',6'-dihydroxy-5-isothiocyanatospiro[2-benzofuran-3,9'-xanthene]-1-one";
    fitc.Formula = "C21H11NO5S";
    fitc.Smiles = "C1=CC2=C(C=C1N=C=S)C(=O)OC23C4=C(C=C(C=C4)O)OC5=C3C=CC(=C5)O";
    Check({"FITC"});
    app::DyeInfoPanel& info = support::Child<lumora::app::DyeInfoPanel>(*window);
    EXPECT_EQ(support::Child<QLabel>(info, "DyeName").text(), "FITC");
    EXPECT_EQ(support::Child<QLabel>(info, "IUPAC").text(), fitc.IUPAC);
    const QPixmap formula = support::Child<QLabel>(info, "DyeSmile").pixmap();
    ASSERT_FALSE(formula.isNull());
    EXPECT_GT(formula.width(), 40);
    EXPECT_EQ(formula.height(), 32);
    const QPixmap picture = support::Child<QLabel>(info, "Image").pixmap();
    ASSERT_FALSE(picture.isNull());
    // The picture follows the panel's size.
    window->resize(window->width(), window->height() + 100);
    QApplication::processEvents();
    EXPECT_EQ(support::Child<QLabel>(info, "Image").pixmap().size(),
              support::Child<QLabel>(info, "Image").size());
    const QString shots = lumora::support::ShotFolder();
    if (!shots.isEmpty())
        window->grab().save(shots + "/main_dye_info.png");

    // Nothing or several checked: empty labels, white pictures.
    Check({"PE"});
    // Checking PE adds it to FITC, so two dyes are checked and the labels clear. The picture turns
    // white.
    EXPECT_EQ(support::Child<QLabel>(info, "DyeName").text(), "");
    EXPECT_EQ(support::Child<QLabel>(info, "IUPAC").text(), "");
    const QImage white = support::Child<QLabel>(info, "Image").pixmap().toImage();
    ASSERT_FALSE(white.isNull());
    EXPECT_EQ(white.pixel(white.width() / 2, white.height() / 2), qRgb(255, 255, 255));
}

// A double-click opens the chart editor as a modal window, and while open it holds the main chart.
// Once closed it holds no chart, and the chart still has its two series.
TEST_F(SpectraPlotsTest, DoubleClickOpensTheProgramsChartEditorOnTheChart) {
    InstallLibrary();
    Start();
    Check({"FITC", "PE"});
    chart::TKwChart* seen = nullptr;
    QWidget* shown = nullptr;
    support::WhenModal([&](QWidget* w) {
        shown = w;
        seen = support::Child<lumora::chart::TKwChartEdit>(*window).Chart();
        w->close();
    });
    QTest::mouseDClick(&support::Child<lumora::chart::TKwChart>(*window, "Chart"), Qt::LeftButton,
                       {},
                       support::Child<lumora::chart::TKwChart>(*window, "Chart").rect().center());
    EXPECT_EQ(shown, &support::Child<lumora::chart::TKwChartEdit>(*window));
    EXPECT_EQ(seen, &support::Child<lumora::chart::TKwChart>(*window, "Chart"));
    EXPECT_EQ(support::Child<lumora::chart::TKwChartEdit>(*window).Chart(),
              nullptr); // holds no chart between runs
    EXPECT_EQ(Chart().Series.Count(), 2);
}

TEST_F(SpectraPlotsTest, SnapshotCopiesTheDyePanelIntoItsOwnWindow) {
    InstallLibrary();
    Start();
    Check({"FITC"});
    app::DyeInfoPanel& info = support::Child<lumora::app::DyeInfoPanel>(*window);
    // Each click makes a new top-level snapshot window owned by the main window. Its bitmap has
    // the info panel's size, and the button is visible again afterwards. The clipboard picture is
    // compared only when the platform keeps one.
    QTest::mouseClick(&support::Child<QToolButton>(info, "SnapBtn"), Qt::LeftButton);
    const auto forms = window->findChildren<chart::TSnapForm*>();
    ASSERT_EQ(forms.size(), 1);
    chart::TSnapForm* form = forms.front();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isWindow());
    EXPECT_EQ(form->Box->Bitmap().size(), info.size());
    EXPECT_TRUE(support::Child<QToolButton>(info, "SnapBtn")
                    .isVisible()); // back after the picture was taken
    const QImage clip = QGuiApplication::clipboard()->image();
    if (!clip.isNull()) // the offscreen clipboard may keep no pictures
        EXPECT_EQ(clip.size(), info.size());
    // Every click makes another window; they go with the main window.
    QTest::mouseClick(&support::Child<QToolButton>(info, "SnapBtn"), Qt::LeftButton);
    EXPECT_EQ(window->findChildren<chart::TSnapForm*>().size(), 2);
}

// The road of a request on the shipped sample data: the library and the 64-band instrument,
// Select Colors with 8, the bars and the spillover window.
TEST_F(SpectraPlotsTest, SelectColorsOnTheSampleData) {
    // Skipped when the sample data is missing. The library and every device file are copied into
    // DataDir before Start.
    const QString data = QStringLiteral(LUMORA_SAMPLE_DATA_DIR_DEFAULT);
    if (!QFileInfo::exists(data + "/LumoraDB.stream"))
        GTEST_SKIP() << "sample data not built";
    QDir().mkpath(DataDir() + "Devices");
    ASSERT_TRUE(QFile::copy(data + "/LumoraDB.stream", DataDir() + "LumoraDB.stream"));
    for (const QFileInfo& fi : QDir(data + "/Devices").entryInfoList(QDir::Files))
        ASSERT_TRUE(QFile::copy(fi.filePath(), DataDir() + "Devices/" + fi.fileName()));
    Start();
    const int item = Panel().Devs()->findText("Spectral", Qt::MatchStartsWith);
    ASSERT_GT(item, 0);
    // Picks the last combo item whose device has 64 bands, using the item i to device i-1 offset.
    // The "Spectral" lookup only asserts that such an item exists.
    int k = -1;
    for (int i = 1; i < Panel().Devs()->count(); ++i)
        if ((*spectra::InstalledDevices())[i - 1].BandCount() == 64)
            k = i;
    ASSERT_GT(k, 0);
    ChooseInstrument(k);
    support::Child<QSpinBox>(Panel(), "SetSize").setValue(8);
    Trigger(app::Command::SelectColors);

    const spectra::TDeviceInfo& device = (*spectra::InstalledDevices())[k - 1];
    std::vector<int> expected;
    // FindSubset on the device with size 8 and false gives the expected picks. They are sorted to
    // compare with the ascending checked indexes, and the grid must end up with 8 rows and 9
    // columns.
    for (int i : device.FindSubset(Library(), 8, false))
        expected.push_back(i);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(CheckedIndexes(), expected);
    ASSERT_EQ(Bars().size(), 8u);
    EXPECT_EQ(Bars()[0]->Count(), 64);
    app::TSpillOverMatrixForm* spill = &support::Child<lumora::app::TSpillOverMatrixForm>(*window);
    EXPECT_TRUE(spill->isVisible());
    EXPECT_EQ(support::Child<common::TFCStringGrid>(*spill, "Grid").RowCount(), 8);
    EXPECT_EQ(support::Child<common::TFCStringGrid>(*spill, "Grid").ColumnCount(), 9);
    EXPECT_TRUE(
        support::Child<common::TFCStringGrid>(*spill, "Grid").Heads(-1).startsWith("E-RANK = "));
    EXPECT_EQ(
        support::Child<QLabel>(support::Child<lumora::app::DyeTableView>(*window), "SelectedCount")
            .text(),
        "Selected 8");

    // Pictures to look at: LUMORA_SCREENSHOT_DIR=<folder>.
    const QString shots = lumora::support::ShotFolder();
    if (shots.isEmpty())
        return;
    QApplication::processEvents();
    window->grab().save(shots + "/main_signals.png");
    spill->grab().save(shots + "/main_spillover.png");
    Panel().Tabs()->setCurrentIndex(1); // back to the spectra
    QApplication::processEvents();
    window->grab().save(shots + "/main_emission.png");
    support::Child<lumora::app::DyeTableView>(*window).UncheckAll();
    // Checks one of the picks alone to record the single-dye view.
    Check({Library()[expected[2]].Dye()});
    QApplication::processEvents();
    window->grab().save(shots + "/main_one_dye.png");
    Trigger(app::Command::UnitedSpectrum);
    QApplication::processEvents();
    window->grab().save(shots + "/main_united.png");
}

// The same road through a device function trained from the sample measured-spectra database.
TEST_F(SpectraPlotsTest, SelectColorsOnADeviceFunctionTrainedFromTheSampleData) {
    // Skipped unless both sample files exist. The first device configuration whose Pars parse into
    // channel geometry is trained on copies of the data and saved before Start, so the panel lists
    // it on its device-function tab.
    const QString data = QStringLiteral(LUMORA_SAMPLE_DATA_DIR_DEFAULT);
    if (!QFileInfo::exists(data + "/LumoraDB.stream") ||
        !QFileInfo::exists(data + "/SpectrumDB.DB"))
        GTEST_SKIP() << "sample data not built";
    QDir().mkpath(DataDir() + "DeviceFunctions");
    ASSERT_TRUE(QFile::copy(data + "/LumoraDB.stream", DataDir() + "LumoraDB.stream"));
    {
        // Opening a database writes to it: train on a copy.
        const QString db = home.path() + "/SpectrumDB.DB";
        ASSERT_TRUE(QFile::copy(data + "/SpectrumDB.DB", db));
        spectra::TSpectrumCollection collection(db);
        spectra::TLumoraList library;
        library.LoadFromFile(data + "/LumoraDB.stream");
        const auto configs = spectra::BuildDeviceConfigs(collection, library);
        const spectra::TDeviceConfig* config = nullptr;
        std::vector<spectra::TChannelGeometry> geometry;
        for (const auto& c : configs)
            if (!config && spectra::ParseChannelGeometry(c.Pars, geometry))
                config = &c;
        ASSERT_NE(config, nullptr);
        const auto ts = spectra::BuildTrainingSet(collection, library, *config, geometry);
        spectra::TDeviceFunction f(config->Device, config->SN, config->Pars, geometry);
        ASSERT_TRUE(f.Train(ts, spectra::TTrainOptions::Default()));
        f.SaveToFile(DataDir() + "DeviceFunctions/trained.devfn");
    }
    Start();
    Panel().Tabs()->setCurrentIndex(1);
    const spectra::TDeviceFunction* f = Panel().SelectedDeviceFunction();
    ASSERT_NE(f, nullptr);
    support::Child<QSpinBox>(Panel(), "SetSize").setValue(8);
    // Computed the same way the panel picks, then sorted. The bars have one entry per channel, and
    // the title is the function's caption followed by " (device function)".
    std::vector<int> expected = f->FindSubset(Library(), 8);
    std::sort(expected.begin(), expected.end());
    Trigger(app::Command::SelectColors);
    EXPECT_EQ(CheckedIndexes(), expected);
    ASSERT_EQ(Bars().size(), 8u);
    EXPECT_EQ(Bars()[0]->Count(), f->ChannelCount());
    EXPECT_EQ(Chart().Style.Title, f->Caption() + " (device function)");
    EXPECT_EQ(support::Child<common::TFCStringGrid>(
                  support::Child<lumora::app::TSpillOverMatrixForm>(*window), "Grid")
                  .RowCount(),
              8);
    EXPECT_TRUE(support::Child<lumora::app::TSpillOverMatrixForm>(*window).isVisible());
}

} // namespace
