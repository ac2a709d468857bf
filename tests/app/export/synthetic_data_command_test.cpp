// The checked dyes handed to the test-data generator: one per checked row, top to bottom, told
// apart by their row even when two share every name.
#include "app/dye_table/dye_table_view.h"
#include "app/export/synthetic_data_command.h"
#include "app/table_library.h"
#include "common/program_folders.h"
#include "gtest_qt.h"
#include "support/recording_ui_scope.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

using namespace lumora;
using lumora::app::CheckedInTableOrder;
using lumora::app_test::DyeDef;
using lumora::app_test::MakeLibrary;

namespace {

// SetUp sets up the program folders under the temporary home, and TearDown releases them, so each
// test starts on fresh folders.
class CheckedInTableOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        common::InitProgramFolders(home.path() + "/opt/bin/lumora");
    }
    void TearDown() override { common::DoneProgramFolders(); }
    void Show(const std::vector<DyeDef>& defs) {
        library = MakeLibrary(defs);
        // The view gets only the raw pointer, while the fixture's unique_ptr keeps the library
        // alive for as long as the view uses it.
        view.SetLibrary(library.get());
    }
    std::vector<const spectra::TQZSpectrum*> Listed() {
        // The list is created as non-owning, and Listed checks that CheckedInTableOrder leaves it
        // that way, so the returned pointers are the library's own items.
        spectra::TLumoraList list(false);
        CheckedInTableOrder(view.Model(), list);
        EXPECT_FALSE(list.OwnsObjects());
        std::vector<const spectra::TQZSpectrum*> dyes;
        for (int i = 0; i < list.Count(); ++i)
            dyes.push_back(list.Items(i));
        return dyes;
    }

    support::TempHome home;
    support::RecordingUiScope ui;
    std::unique_ptr<spectra::TLumoraList> library;
    app::DyeTableView view;
};

TEST_F(CheckedInTableOrderTest, TwoDyesOfTheSameNamesAreToldApartByTheirRow) {
    // Both dyes have the same two names, so only their row can tell them apart. The list is
    // therefore compared by item pointer, not by name.
    Show({{{"FITC", "Fluorescein"}, 494, 520}, {{"FITC", "Fluorescein"}, 488, 530}});
    ASSERT_EQ(view.Model().data(view.Model().index(0, 2)).toString(),
              view.Model().data(view.Model().index(1, 2)).toString());
    view.CheckRow(1);
    // Only row 1 is checked, so the result must be the second item, not the first item with the
    // same name.
    EXPECT_EQ(Listed(), std::vector<const spectra::TQZSpectrum*>{library->Items(1)});
    view.CheckRow(0);
    EXPECT_EQ(Listed(),
              (std::vector<const spectra::TQZSpectrum*>{library->Items(0), library->Items(1)}));
}

TEST_F(CheckedInTableOrderTest, TableOrderNotTheOrderOfChecking) {
    Show(app_test::kDyes);
    for (int row : {7, 2, 4})
        view.CheckRow(row);
    EXPECT_EQ(Listed(), (std::vector<const spectra::TQZSpectrum*>{
                            library->Items(2), library->Items(4), library->Items(7)}));
    // The list is emptied first; no library gives nothing.
    view.UncheckAll();
    EXPECT_TRUE(Listed().empty());
    // The list is filled with an item first, so the call must be seen to clear it even when the
    // view has no library.
    view.SetLibrary(nullptr);
    spectra::TLumoraList list(false);
    list.AddRef(library->Items(0));
    CheckedInTableOrder(view.Model(), list);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
