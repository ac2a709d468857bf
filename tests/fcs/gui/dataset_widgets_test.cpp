// The widget side of a data set: the progress window of the display matrix and the combo box of
// parameter names.
#include "../fcs_build.h"
#include "fcs/fcs_stream.h"
#include "fcs/gui/dataset_widgets.h"
#include "gtest_qt.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace lumora;

namespace {

// Two parameters, FSC-A and CD4, so the four float values in the data fill two events of two
// values each.
QByteArray TwoParameters() {
    fcsbuild::DataSetSpec s;
    s.pairs = fcsbuild::Pars("F", "1,2,3,4", 2, {{"FSC-A", 32}, {"CD4", 32}});
    s.data = fcsbuild::Bytes<float>({1, 2, 3, 4});
    return fcsbuild::BuildDataSet(s);
}

} // namespace

TEST(DataSetWidgets, ProgressWindowFollowsTheMatrixAndTakesACancel) {
    fcsbuild::MemoryFile file(TwoParameters());
    fcs::TFCStream f(file.buffer, "mem.fcs");
    fcs::TDataSetProgressWindow progress;
    EXPECT_EQ(progress.Window(), nullptr);
    EXPECT_FALSE(progress.Cancelled());
    // The progress window is created only while the matrix is built; before this call Window() is
    // null and nothing is cancelled.
    f.dataset[0]->GetDataMatrix(&progress);
    ASSERT_NE(progress.Window(), nullptr);
    QWidget* window = progress.Window()->Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Scaling data");
    // After the matrix of two events is built, the window's position stays at 2.
    EXPECT_EQ(progress.Window()->Position(), 2);
    EXPECT_FALSE(progress.Cancelled());
    // Clicking the first push button in the window is what sets Cancelled.
    QPushButton* cancel = window->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_TRUE(progress.Cancelled());
}

TEST(DataSetWidgets, ComboBoxListsTheParameters) {
    fcsbuild::MemoryFile file(TwoParameters());
    fcs::TFCStream f(file.buffer, "mem.fcs");
    QComboBox box;
    // The stale item shows that FillComboBox replaces the box's contents, so only the two
    // parameter names remain.
    box.addItem("old");
    fcs::FillComboBox(box, *f.dataset[0]);
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(0), "FSC-A");
    EXPECT_EQ(box.itemText(1), "CD4");
}
