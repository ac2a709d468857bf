// The Test and Export buttons of the main window on the sample data, end to end: the test-data
// files read back by our own FCS reader and by the npm package "fcs", the exported table by
// Python's csv module.
#include "app/dye_table/dye_table_view.h"
#include "app/export/export_dialog.h"
#include "app/main_window_fixture.h"
#include "app/panels/dir_tree_frame.h"
#include "app/panels/instrument_panel.h"
#include "app/shell/main_window.h"
#include "app/shell/module_startup.h"
#include "app/state/app_state.h"
#include "app/table_library.h"
#include "common/program_folders.h"
#include "fcs/fcs_dataset.h"
#include "fcs/fcs_file_check.h"
#include "fcs/fcs_stream.h"
#include "fcs/gui/synthetic_data_window.h"
#include "fcs/synthetic_data_writer.h"
#include "gtest_qt.h"
#include "spectra/instruments/device_spectra.h"
#include "support/find_child.h"
#include "support/python_csv.h"
#include "support/recording_ui_scope.h"
#include "support/temp_home.h"
#include "support/when_modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace lumora;
using lumora::app::MainWindow;
using lumora::support::WhenModal;

namespace {

// The fixture combines the main-window fixture with the dye-table reader and uses the inherited
// home, window and ui members. SetUp copies the built sample database and every device .ini into
// the temporary home, so the window opens on the sample library and the sample instruments.
class SampleDataCommandsTest : public app_test::MainWindowFixture, public app_test::DyeTableReader {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        const QString data = QStringLiteral(LUMORA_SAMPLE_DATA_DIR_DEFAULT);
        // The test is skipped rather than failed when the build made no sample data.
        if (!QFileInfo::exists(data + "/LumoraDB.stream") || !QDir(data + "/Devices").exists())
            GTEST_SKIP() << "sample data not built";
        const QString mine = home.DataDir();
        // mine + "Devices" adds no separator, so these paths assume DataDir() ends with one.
        ASSERT_TRUE(QDir().mkpath(mine + "Devices"));
        ASSERT_TRUE(QFile::copy(data + "/LumoraDB.stream", mine + "LumoraDB.stream"));
        for (const QString& ini : QDir(data + "/Devices").entryList({"*.ini"}, QDir::Files))
            ASSERT_TRUE(QFile::copy(data + "/Devices/" + ini, mine + "Devices/" + ini));
        // The window opens only after the files are copied; the next line then expects the copied
        // library to fill more than 100 rows.
        OpenWindow({1400, 800});
        ASSERT_GT(Model().rowCount(), 100);
    }
    // Gives the inherited DyeTableReader the model of the window's dye table.
    app::DyeTableModel& Model() override {
        return support::Child<lumora::app::DyeTableView>(*window).Model();
    }
    QComboBox& MainDevs() { return *support::Child<lumora::app::InstrumentPanel>(*window).Devs(); }
    // Clicks a button of the window by its name.
    void Click(const char* button) {
        // The button is looked up by its object name; a missing name fails here with that name in
        // the message.
        auto* b = window->findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // Opens the test-data window with the Test button, hands it to look, then closes it.
    void OpenTestWindow(const std::function<void(fcs::TTestUnmix&)>& look) {
        bool shown = false;
        // The callback closes whatever modal widget appears, so Click returns even when it is not
        // a TTestUnmix. In that case shown stays false and the expectation below fails.
        WhenModal([&](QWidget* w) {
            auto* test = qobject_cast<fcs::TTestUnmix*>(w);
            shown = test != nullptr;
            if (test)
                look(*test);
            w->close();
        });
        Click("TestBtn");
        EXPECT_TRUE(shown);
    }
    // Reads column 0 of each grid row from top to bottom, which is the order the window lists the
    // dyes.
    QStringList ListedDyes(const fcs::TTestUnmix& test) {
        QStringList dyes;
        for (int row = 0; row < test.Grid->rowCount(); ++row)
            dyes << test.Grid->item(row, 0)->text();
        return dyes;
    }
};

TEST_F(SampleDataCommandsTest, TheMainWindowsInstrumentIsPreselected) {
    ASSERT_GE(MainDevs().count(), 4);
    EXPECT_EQ(MainDevs().itemText(0), "None");
    MainDevs().setCurrentIndex(0);
    // 99 is not a valid index, so a callback that never ran would leave a detectable value.
    int preselected = 99;
    OpenTestWindow([&](fcs::TTestUnmix& test) {
        preselected = test.Devs->currentIndex();
        EXPECT_EQ(test.Devs->count(), MainDevs().count() - 1);
        EXPECT_EQ(test.Grid->rowCount(), 0); // no dye checked: an empty list
    });
    // The main window's entry 0 is "None", and the test window has one entry fewer. With "None"
    // selected in the main window, nothing is preselected in the test window (-1).
    EXPECT_EQ(preselected, -1);

    MainDevs().setCurrentIndex(3);
    QString name;
    OpenTestWindow([&](fcs::TTestUnmix& test) {
        preselected = test.Devs->currentIndex();
        name = test.Devs->currentText();
    });
    // Main index 3 becomes index 2 here: each instrument sits one row higher because there is no
    // "None" entry.
    EXPECT_EQ(preselected, 2);
    EXPECT_EQ(name, MainDevs().itemText(3));
}

TEST_F(SampleDataCommandsTest, TheWindowListsTheCheckedDyesInTableOrder) {
    // The rows are checked in the order 7, 2, 4, but the window must list them as 2, 4, 7.
    for (int row : {7, 2, 4})
        support::Child<lumora::app::DyeTableView>(*window).CheckRow(row);
    QStringList listed;
    OpenTestWindow([&](fcs::TTestUnmix& test) { listed = ListedDyes(test); });
    EXPECT_EQ(listed, QStringList({window->State().Library()->Items(2)->Dye(),
                                   window->State().Library()->Items(4)->Dye(),
                                   window->State().Library()->Items(7)->Dye()}));
}

TEST_F(SampleDataCommandsTest, TestDataFilesReadBackByOurReaderAndByTheNpmReader) {
    // NpmReaderMissing returns an empty string when the npm reader can run; otherwise the text
    // explains why it cannot, and the assertion shows that text.
    const QString missing = fcscheck::NpmReaderMissing();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    QStringList checked;
    for (const char* name : {"PE", "FITC", "APC"}) {
        const int row = window->State().Library()->IndexOf(name);
        ASSERT_GE(row, 0) << name;
        support::Child<lumora::app::DyeTableView>(*window).CheckRow(row);
    }
    // The checked names are collected in table order, which is the order the window's list must
    // match.
    for (int row = 0; row < Model().rowCount(); ++row)
        if (Model().IsChecked(row))
            checked << window->State().Library()->Items(row)->Dye();
    // The largest sample instrument.
    int device = 1;
    // Combo entry i is InstalledDevices()[i - 1] because entry 0 is "None". The loop keeps the
    // device with the most parameter names, and on a tie it keeps the earlier one.
    for (int i = 1; i < MainDevs().count(); ++i)
        if ((*spectra::InstalledDevices())[i - 1].Lasers.ParNameList().size() >
            (*spectra::InstalledDevices())[device - 1].Lasers.ParNameList().size())
            device = i;
    MainDevs().setCurrentIndex(device);
    const QStringList channels = (*spectra::InstalledDevices())[device - 1].Lasers.ParNameList();
    ASSERT_GT(channels.size(), 10);

    const QString folder = home.path() + "/TestData";
    const int events = 300;
    OpenTestWindow([&](fcs::TTestUnmix& test) {
        EXPECT_EQ(ListedDyes(test), checked);
        test.EventNumber->setText(QString::number(events));
        test.PoissonChk->setChecked(false);
        // The queued answer is returned to the folder request, so no real folder dialog opens.
        ui->QueueAnswer(std::optional<QString>(folder));
        test.SaveBtn->click();
    });
    // Two calls are expected: ChooseFolder and the summary. If there are more, the last call's
    // text is printed to show which message appeared.
    ASSERT_EQ(ui->Calls().size(), 2u)
        << "a message: " << ui->Calls().back().args.value(0).toStdString();
    EXPECT_EQ(ui->Calls()[0].name, "ChooseFolder");
    EXPECT_EQ(ui->Calls()[1].args.value(0),
              QString("%1 FCS files were written to %2").arg(checked.size() + 2).arg(folder));

    // The no-dye file, one file per dye in table order, the one mixture.
    QStringList files = QDir(folder).entryList({"*.fcs"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 1 + checked.size() + 1) << files.join(' ').toStdString();
    // File i + 1 must start with WellName(i + 1), an underscore and the i-th checked dye; index 0
    // is the no-dye file.
    for (int i = 0; i < checked.size(); ++i)
        EXPECT_TRUE(files[i + 1].startsWith(fcs::WellName(i + 1) + "_" + checked[i]))
            << files[i + 1].toStdString();
    QStringList paths;
    for (const QString& f : files)
        paths << folder + "/" + f;

    // The npm reader reads all the paths at once, and its results are indexed in the same order as
    // paths.
    const std::vector<fcscheck::FcsContent> npm = fcscheck::ReadFcsWithNpm(paths);
    for (int n = 0; n < paths.size(); ++n) {
        SCOPED_TRACE(files[n].toStdString());
        ASSERT_TRUE(npm[size_t(n)].error.isEmpty()) << npm[size_t(n)].error.toStdString();
        fcs::TFCStream ours(paths[n]);
        ASSERT_FALSE(ours.badfile);
        ASSERT_EQ(ours.Count(), 1);
        ASSERT_EQ(ours.ParCount(), channels.size());
        for (int p = 0; p < channels.size(); ++p) {
            EXPECT_EQ(ours.ParName(p), channels[p]);
            // FCS parameter keywords count from 1, so channel p = 0 is read from "$P1N".
            EXPECT_EQ(npm[size_t(n)].Value(QString("$P%1N").arg(p + 1)), channels[p]);
        }
        const fcs::TDataSet& set = *ours.dataset[0];
        ASSERT_EQ(set.data.SampleCount(), events);
        ASSERT_EQ(npm[size_t(n)].events.size(), size_t(events));
        double total = 0;
        for (int k = 0; k < events; ++k) {
            const auto row = set.GetRow(k);
            ASSERT_EQ(npm[size_t(n)].events[size_t(k)].size(), size_t(channels.size()));
            for (int p = 0; p < channels.size(); ++p) {
                // The two readers must agree exactly on every value, not just approximately.
                ASSERT_EQ(double(row[size_t(p)]), npm[size_t(n)].events[size_t(k)][size_t(p)])
                    << "event " << k << " channel " << p;
                EXPECT_GE(row[size_t(p)], 0.0f); // signal plus one-sided noise
                total += row[size_t(p)];
            }
        }
        // A positive total shows that the file holds some nonzero signal, not only zeros.
        EXPECT_GT(total, 0.0);
    }
}

TEST_F(SampleDataCommandsTest, ExportedTableReadsBackAsShown) {
    const QString folder = home.path() + "/Exports";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Column 7 is sorted before the export, so the file must follow the sorted order, and its
    // header must carry the arrow checked below.
    support::Child<lumora::app::DyeTableView>(*window).HeaderClick(7); // sorted by "Em Peak"
    WhenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<app::TExportDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->Tree->SetInitialDir(folder);
        // The name "Sample" is given no ending, so the export goes to Sample.csv.
        dlg->TableFile->setText("Sample");
        dlg->OkBtn->click();
    });
    Click("ExportBtn");
    // The only UI call is the summary, which gives the number of rows and the full path.
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].args.value(0), QString("The table (%1 dyes) was written to %2")
                                                .arg(Model().rowCount())
                                                .arg(folder + "/Sample.csv"));
    const std::vector<QStringList> rows =
        support::ReadCsvWithPython(folder + "/Sample.csv", "utf-8-sig");
    // The file holds one header row plus one row per model row.
    ASSERT_EQ(rows.size(), size_t(1 + Model().rowCount()));
    QStringList headers;
    // Table columns 2 to 7 are exported, so index 5 of the header row is column 7, "Em Peak".
    for (int col = 2; col < 8; ++col)
        headers << Header(col);
    EXPECT_EQ(rows[0], headers);
    EXPECT_TRUE(rows[0][5].startsWith(QString::fromUtf8("\u2191 Em Peak")));
    for (int r = 0; r < Model().rowCount(); ++r) {
        QStringList shown;
        for (int col = 2; col < 8; ++col)
            shown << Cell(col, r);
        // Each file row must equal the cells shown in that table row, so the sorted order is
        // checked row by row.
        ASSERT_EQ(rows[size_t(r + 1)], shown) << r;
    }
    // The chosen folder is stored under Main/ExportDyeDir in the default ini.
    EXPECT_EQ(common::Folders().DefaultIni->ReadString(u"Main", u"ExportDyeDir", ""), folder);
}

} // namespace
