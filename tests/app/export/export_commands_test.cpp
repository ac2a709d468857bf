// The Export command of the dye table: the four kinds through the export dialog, the overwrite
// question, the kept folder and failures; the written table read back by Python's csv module.
#include "app/dye_table/dye_table_view.h"
#include "app/export/export_commands.h"
#include "app/export/export_dialog.h"
#include "app/panels/dir_tree_frame.h"
#include "app/table_library.h"
#include "common/ini_file.h"
#include "common/program_folders.h"
#include "gtest_qt.h"
#include "support/files.h"
#include "support/python_csv.h"
#include "support/recording_ui_scope.h"
#include "support/temp_home.h"
#include "support/watchdog.h"
#include "support/when_modal.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace lumora;
using lumora::app::DyeExportCommand;
using lumora::app::DyeTableModel;
using lumora::app::ExportKind;
using lumora::app::TExportDlg;
using lumora::app_test::kDyes;
using lumora::app_test::MakeLibrary;
using lumora::support::WhenModal;

namespace {

// The fixture exports from a view that is never shown; the dialog's tree is given a single volume
// at the test folder, with Out and Other made inside it.
class ExportCommandTest : public ::testing::Test, public app_test::DyeTableReader {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        common::InitProgramFolders(home.path() + "/opt/bin/lumora");
        library = MakeLibrary(kDyes);
        view.SetLibrary(library.get());
        root = home.path() + "/Export";
        ASSERT_TRUE(QDir().mkpath(root + "/Out"));
        ASSERT_TRUE(QDir().mkpath(root + "/Other"));
        command.Dialog().Tree->SetDriveSource([this] {
            return std::vector<app::VolumeInfo>{{root, "ext4", "", "", true}};
        });
    }
    void TearDown() override { common::DoneProgramFolders(); }
    DyeTableModel& Model() override { return view.Model(); }

    // Runs the command, answering the dialog with the kind, the folder and the table name.
    void Export(ExportKind kind, const QString& folder, const QString& tableName = "Dyes") {
        TExportDlg& dlg = command.Dialog();
        WhenModal([&dlg, kind, folder, tableName](QWidget*) {
            dlg.KindBox->setCurrentIndex(int(kind));
            dlg.Tree->SetInitialDir(folder);
            dlg.TableFile->setText(tableName);
            dlg.OkBtn->click();
        });
        command.Run(view.Model());
    }
    // The file's rows without the empty row a final line end gives.
    std::vector<QStringList> ReadBack(const QString& file) {
        // The utf-8-sig codec lets Python skip a byte order mark at the start of the file.
        std::vector<QStringList> rows = support::ReadCsvWithPython(file, "utf-8-sig");
        EXPECT_FALSE(rows.empty()) << "python could not read " << file.toStdString();
        return rows;
    }
    QStringList ShownRow(int row) {
        // Columns 2 to 7 are what an export holds; the check and colour columns are left out.
        QStringList cells;
        for (int col = 2; col < 8; ++col)
            cells << Cell(col, row);
        return cells;
    }
    QString StoredExportDir() {
        // "none" is returned when no folder was stored, as after a cancel.
        return common::Folders().DefaultIni->ReadString(u"Main", u"ExportDyeDir", "none");
    }

    support::TempHome home;
    support::RecordingUiScope ui;
    std::unique_ptr<spectra::TLumoraList> library;
    app::DyeTableView view;
    DyeExportCommand command{nullptr};
    QString root;
};

TEST_F(ExportCommandTest, TableOfSelectedHoldsTheHeaderAndTheCheckedRowsOnly) {
    // Sorted by "Ex Peak" with its flag False: the header carries the down arrow.
    view.HeaderClick(4);
    view.HeaderClick(4);
    ASSERT_EQ(Header(4), QString::fromUtf8("\u2193 Ex Peak"));
    view.CheckRow(2);
    view.CheckRow(5);
    Export(ExportKind::TableOfSelected, root + "/Out");
    // The end of the export is said, with what was written where.
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].name, "ShowMessage");
    // The path in the message uses the platform's native separators.
    EXPECT_EQ(ui->Calls()[0].args.value(0), "The table (2 dyes) was written to " +
                                                QDir::toNativeSeparators(root + "/Out/Dyes.csv"));
    const std::vector<QStringList> rows = ReadBack(root + "/Out/Dyes.csv");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], QStringList({"Dye", "Ex Range", QString::fromUtf8("\u2193 Ex Peak"),
                                    "Ex % at 440", "Em Range", "Em Peak"}));
    EXPECT_EQ(rows[1], ShownRow(2));
    EXPECT_EQ(rows[2], ShownRow(5));
    EXPECT_EQ(StoredExportDir(), root + "/Out");
}

TEST_F(ExportCommandTest, TableOfAllQuotesTheJoinedSynonyms) {
    // The blanks around the name are trimmed, and its own extension is kept rather than .csv.
    Export(ExportKind::TableOfAll, root + "/Out", " All.txt ");
    const std::vector<QStringList> rows = ReadBack(root + "/Out/All.txt");
    ASSERT_EQ(rows.size(), size_t(1 + library->Count()));
    EXPECT_EQ(rows[0][0], QString::fromUtf8("\u2191 Dye"));
    for (int r = 0; r < library->Count(); ++r)
        EXPECT_EQ(rows[size_t(r + 1)], ShownRow(r)) << r;
    const int af = RowOf("Alexa Fluor 488");
    EXPECT_EQ(rows[size_t(af + 1)][0], "Alexa Fluor 488,AF488"); // one field
    const QByteArray bytes = support::ReadFile(root + "/Out/All.txt");
    // The joined synonyms are written inside quotes, and lines end in CR LF.
    EXPECT_TRUE(bytes.contains("\"Alexa Fluor 488,AF488\",")) << bytes.left(300).toStdString();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
}

TEST_F(ExportCommandTest, AnExistingTableFileIsReplacedOnlyOnYes) {
    const QString file = root + "/Out/Dyes.csv";
    ASSERT_TRUE(support::WriteFile(file, "keep me"));
    ui->QueueAnswer(common::DialogAnswer::No);
    Export(ExportKind::TableOfAll, root + "/Out");
    // After No, the file keeps its bytes and no end message follows.
    ASSERT_EQ(ui->Calls().size(), 1u); // the question, and no message after it
    EXPECT_EQ(ui->Calls()[0].args.value(0),
              "File: " + file + " already exists! Would you like to replace it?");
    EXPECT_EQ(support::ReadFile(file), "keep me");

    ui->ClearCalls();
    ui->QueueAnswer(common::DialogAnswer::Yes);
    Export(ExportKind::TableOfAll, root + "/Out");
    ASSERT_EQ(ui->Calls().size(), 2u); // the question, then the end of the export
    EXPECT_EQ(ui->Calls()[1].args.value(0),
              QString("The table (%1 dyes) was written to ").arg(library->Count()) + file);
    EXPECT_EQ(ReadBack(file).size(), size_t(1 + library->Count()));
}

TEST_F(ExportCommandTest, SpectraKindsWriteOneFilePerDyeInTheFolder) {
    TExportDlg& dlg = command.Dialog();
    // From 500 to 510 nm in steps of 5 gives 500, 505 and 510, three data rows under the header.
    dlg.ShortWL->setText("500");
    dlg.LongWL->setText("510");
    dlg.StepEdit->setText("5");
    Export(ExportKind::AllRawSpectra, root + "/Out");
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(
        ui->Calls()[0].args.value(0),
        QString("%1 spectrum files were written to %2").arg(library->Count()).arg(root + "/Out"));
    EXPECT_EQ(QDir(root + "/Out").entryList(QDir::Files).size(), library->Count());
    EXPECT_FALSE(QFileInfo::exists(root + "/Out/Dyes.csv")); // no table for a spectra kind
    const std::vector<QStringList> fitc = ReadBack(root + "/Out/FITC.csv");
    ASSERT_EQ(fitc.size(), 4u);
    EXPECT_EQ(fitc[0], QStringList({"WL", "Ex", "Em"}));
    // Wavelengths are written with one decimal.
    EXPECT_EQ(fitc[1][0], "500.0");
    EXPECT_EQ(fitc[3][0], "510.0");

    // Only the checked rows' dyes: the mask is by table row, which is the library's index.
    view.CheckRow(RowOf("PE"));
    view.CheckRow(RowOf("Cy5"));
    Export(ExportKind::SelectedRawSpectra, root + "/Other");
    QStringList written = QDir(root + "/Other").entryList(QDir::Files);
    // One file per checked dye, named after the dye.
    EXPECT_EQ(written, QStringList({"Cy5.csv", "PE.csv"}));
    EXPECT_EQ(ui->Calls().back().args.value(0),
              "2 spectrum files were written to " + root + "/Other");

    // Nothing checked: nothing written (not every dye), and the user is told so.
    view.UncheckAll();
    ASSERT_TRUE(QDir().mkpath(root + "/None"));
    ui->ClearCalls();
    Export(ExportKind::SelectedRawSpectra, root + "/None");
    EXPECT_TRUE(QDir(root + "/None").entryList(QDir::Files).isEmpty());
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].args,
              QStringList({"No dye is checked: nothing was exported.", "Warning"}));
}

TEST_F(ExportCommandTest, TheKeptFolderOpensTheNextExport) {
    // After an export the chosen folder is stored, and the next dialog opens on it.
    Export(ExportKind::AllRawSpectra, root + "/Other");
    ASSERT_EQ(StoredExportDir(), root + "/Other");
    QString shown;
    WhenModal([&](QWidget*) {
        shown = command.Dialog().SelectedDir();
        command.Dialog().CancelBtn->click();
    });
    command.Run(view.Model());
    EXPECT_EQ(shown, root + "/Other");
}

TEST_F(ExportCommandTest, CancelWritesNothing) {
    // The folder is chosen and then cancelled, so nothing is written, nothing is stored and no
    // message is shown.
    WhenModal([&](QWidget*) {
        command.Dialog().Tree->SetInitialDir(root + "/Out");
        command.Dialog().CancelBtn->click();
    });
    command.Run(view.Model());
    EXPECT_TRUE(QDir(root + "/Out").entryList(QDir::Files).isEmpty());
    EXPECT_EQ(StoredExportDir(), "none");
    EXPECT_TRUE(ui->Calls().empty());
}

TEST_F(ExportCommandTest, AFileThatCannotBeWrittenIsReported) {
    // A folder stands where the table file should go.
    ASSERT_TRUE(QDir().mkpath(root + "/Out/Dyes.csv"));
    // A folder at the path counts as an existing file, so the replace question comes first and Yes
    // goes on to the write.
    ui->QueueAnswer(common::DialogAnswer::Yes);
    Export(ExportKind::TableOfAll, root + "/Out");
    ASSERT_EQ(ui->Calls().size(), 2u);
    // The file and the system's reason.
    EXPECT_EQ(ui->Calls()[1].args.value(0),
              "Cannot write file \"" + root + "/Out/Dyes.csv\". Is a directory");
    EXPECT_EQ(StoredExportDir(), root + "/Out"); // the folder is kept before writing
}

TEST_F(ExportCommandTest, WithoutALibraryNothingOpens) {
    view.SetLibrary(nullptr);
    {
        // The watchdog guards the Run call for 20 seconds while it is in scope.
        const Watchdog watchdog(std::chrono::seconds(20), "an export without a library");
        command.Run(view.Model()); // an opened dialog would wait here
    }
    EXPECT_FALSE(command.Dialog().isVisible());
    EXPECT_TRUE(ui->Calls().empty());
}

TEST_F(ExportCommandTest, SelectedRowsMaskFollowsTheCheckCells) {
    // The mask has one entry per library row, all false until rows are checked; a view without a
    // library gives an empty mask.
    EXPECT_EQ(app::SelectedRowsMask(view.Model()), std::vector<bool>(size_t(library->Count())));
    view.CheckRow(1);
    view.CheckRow(9);
    std::vector<bool> expected(size_t(library->Count()));
    expected[1] = expected[9] = true;
    EXPECT_EQ(app::SelectedRowsMask(view.Model()), expected);
    app::DyeTableView empty;
    EXPECT_TRUE(app::SelectedRowsMask(empty.Model()).empty());
}

} // namespace
