/*
 * Tests for the export dialog: first the rule that gives a table name its ".csv" ending, then the
 * dialog itself, built over a temporary folder that holds "Data" and "Out". The folder tree's
 * drive source is replaced so it lists only that temporary folder as a single volume. Each modal
 * test registers its actions with WhenModal before calling Execute; those actions run while the
 * dialog is modal and end it with Ok, Cancel or close. RecordingUiScope records each message the
 * dialog raises instead of showing it, so a test can count the messages and read their text.
 */
#include "app/export/export_dialog.h"
#include "app/panels/dir_tree_frame.h"
#include "gtest_qt.h"
#include "support/locale_guard.h"
#include "support/recording_ui_scope.h"
#include "support/when_modal.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::app;
using support::RecordingUiScope;
using support::WhenModal;

namespace {

// The expected values show the rule: a bare name gets ".csv", while a name that already has an
// ending keeps it, even a non-csv one such as ".txt".
TEST(ExportDialogText, WithCsvExtension) {
    EXPECT_EQ(WithCsvExtension("Dyes"), "Dyes.csv");
    EXPECT_EQ(WithCsvExtension("Dyes.txt"), "Dyes.txt");
    EXPECT_EQ(WithCsvExtension("My.Dyes.csv"), "My.Dyes.csv");
}

class ExportDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(root.path()).mkpath("Data"));
        ASSERT_TRUE(QDir(root.path()).mkpath("Out"));
        // With only the temporary root as a volume, the tree's top-level item is that root, and
        // its children are Data and Out.
        dlg.Tree->SetDriveSource([this] {
            return std::vector<VolumeInfo>{{root.path(), "ext4", "", "", true}};
        });
    }
    // Builds absolute paths under the temporary root, e.g. Path("Data/Dyes.csv") gives
    // "<root>/Data/Dyes.csv".
    QString Path(const QString& rel) const { return root.path() + "/" + rel; }

    // Members are constructed in declaration order, so root exists before dlg, and dlg is
    // destroyed first.
    QTemporaryDir root;
    TExportDlg dlg;
};

// These are the values before any showing; SelectedDir is empty because no folder has been chosen
// yet.
TEST_F(ExportDialogTest, StartsWithTheDesignedValues) {
    EXPECT_EQ(dlg.windowTitle(), "Export");
    EXPECT_EQ(dlg.KindBox->count(), 4);
    EXPECT_EQ(dlg.KindBox->itemText(2), "All Raw Spectra");
    EXPECT_EQ(dlg.Kind(), ExportKind::TableOfAll);
    EXPECT_EQ(dlg.TableFile->text(), "Table.csv");
    EXPECT_EQ(dlg.MinWL(), 300.0f);
    EXPECT_EQ(dlg.MaxWL(), 900.0f);
    EXPECT_EQ(dlg.Step(), 1.0f);
    EXPECT_EQ(dlg.Scale(), 1.0f);
    EXPECT_EQ(dlg.SelectedDir(), "");
}

TEST_F(ExportDialogTest, NumbersFallBackAndFollowTheLocale) {
    // The German locale stays in effect only while german lives, so the parsing below uses a
    // decimal comma.
    support::LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    // The values cover each kind of input: unreadable text, padded text with a decimal comma, a
    // grouped number and an empty field.
    dlg.ShortWL->setText("abc");
    dlg.LongWL->setText(" 750,5 ");
    dlg.StepEdit->setText("1.000");
    dlg.ScaleEdit->setText("");
    // "abc" cannot be parsed, so MinWL returns its default of 300.
    EXPECT_EQ(dlg.MinWL(), 300.0f);
    // " 750,5 " is trimmed and read with the German decimal comma, giving 750.5.
    EXPECT_EQ(dlg.MaxWL(), 750.5f);
    EXPECT_EQ(dlg.Step(), 1.0f); // a group separator is not a number here
    // An empty field falls back to the default scale of 1.
    EXPECT_EQ(dlg.Scale(), 1.0f);
}

TEST_F(ExportDialogTest, OkClosesWithAFolderAndATableName) {
    dlg.Tree->SetInitialDir(Path("Data"));
    WhenModal([&](QWidget*) {
        EXPECT_TRUE(dlg.TableFile->isVisible());
        EXPECT_TRUE(dlg.Tree->NewFolderRow->isVisible());
        dlg.TableFile->setText("  Dyes  ");
        // The name is typed with surrounding spaces so that FileName's trimming is checked as
        // well.
        dlg.OkBtn->click();
    });
    // Execute returns true only when Ok closes the dialog.
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.SelectedDir(), Path("Data"));
    EXPECT_EQ(dlg.FileName(), Path("Data/Dyes.csv"));
    // FileName is computed again from the current text, so it can still be read after the dialog
    // has closed.
    dlg.TableFile->setText("Dyes.txt");
    EXPECT_EQ(dlg.FileName(), Path("Data/Dyes.txt"));
    // A typed name cannot leave the chosen folder.
    dlg.TableFile->setText("sub/up");
    // "sub/up" has its slash turned into an underscore and then gets ".csv", so the path stays
    // directly in Data.
    EXPECT_EQ(dlg.FileName(), Path("Data/sub_up.csv"));
}

TEST_F(ExportDialogTest, BlankTableNameIsRefusedAndTheDialogStays) {
    RecordingUiScope ui;
    dlg.Tree->SetInitialDir(Path("Data"));
    bool stayed = false;
    WhenModal([&](QWidget*) {
        dlg.TableFile->setText("   ");
        dlg.OkBtn->click();
        // isVisible is read right after the click, while the modal loop is still running, to show
        // that Ok did not close the dialog.
        stayed = dlg.isVisible();
        dlg.CancelBtn->click();
    });
    EXPECT_FALSE(dlg.Execute());
    EXPECT_TRUE(stayed);
    // The only recorded UI call is the refusal message; Cancel adds none.
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].args[0], "Enter the Name for The Table Export File");
}

TEST_F(ExportDialogTest, SpectraKindsHideTheTableNameAndSkipItsCheck) {
    RecordingUiScope ui;
    dlg.Tree->SetInitialDir(Path("Out"));
    WhenModal([&](QWidget*) {
        // Index 2 is "All Raw Spectra", which the defaults test checks is the third entry.
        dlg.KindBox->setCurrentIndex(2);
        EXPECT_FALSE(dlg.TableFile->isVisible());
        EXPECT_FALSE(dlg.TableFileLabel->isVisible());
        dlg.TableFile->setText("");
        dlg.OkBtn->click();
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.Kind(), ExportKind::AllRawSpectra);
    // No message is recorded, so the empty name was not checked for this kind.
    EXPECT_TRUE(ui->Calls().empty());
}

TEST_F(ExportDialogTest, OkWithoutAFolderIsRefused) {
    RecordingUiScope ui;
    bool stayed = false;
    WhenModal([&](QWidget*) {
        // SetInitialDir was not called, so no folder is selected when Ok is pressed.
        dlg.OkBtn->click();
        stayed = dlg.isVisible();
        // close() ends the modal loop without accepting, so Execute returns false.
        dlg.close();
    });
    EXPECT_FALSE(dlg.Execute());
    EXPECT_TRUE(stayed);
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].args[0], "Select the Folder to Export to");
}

TEST_F(ExportDialogTest, SecondShowingOpensAtTheFolderGivenBefore) {
    dlg.Tree->SetInitialDir(Path("Data"));
    WhenModal([&](QWidget*) {
        QTreeWidgetItem* out = dlg.Tree->FolderTree->topLevelItem(0)->child(1);
        ASSERT_NE(out, nullptr);
        dlg.Tree->FolderTree->setCurrentItem(out);
        dlg.Tree->FolderClick(out);
        dlg.KindBox->setCurrentIndex(3);
        dlg.ShortWL->setText("400");
        dlg.OkBtn->click();
    });
    ASSERT_TRUE(dlg.Execute());
    const QString chosen = dlg.SelectedDir();
    EXPECT_EQ(chosen, Path("Out"));

    // The same dialog object is shown again, so its fields keep whatever was entered during the
    // first showing.
    dlg.Tree->SetInitialDir(chosen);
    QString shown;
    WhenModal([&](QWidget*) {
        shown = dlg.Tree->SelectedDir->text();
        // What was typed the first time is still there.
        EXPECT_EQ(dlg.KindBox->currentIndex(), 3);
        EXPECT_EQ(dlg.ShortWL->text(), "400");
        dlg.CancelBtn->click();
    });
    EXPECT_FALSE(dlg.Execute());
    // The tree opened at Out, and Cancel left SelectedDir unchanged.
    EXPECT_EQ(shown, Path("Out"));
    EXPECT_EQ(dlg.SelectedDir(), Path("Out"));
}

} // namespace
