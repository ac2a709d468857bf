// A default library file whose count does not match its bytes: the library the window starts
// with and Open DB of the same file take and refuse the same files, and neither writes to it. A
// refused file at start is named once, in Open DB's words, and costs the user nothing else: the
// saved wavelength list and the subsets are there as with a sound library.
#include "app/commands/commands.h"
#include "app/main_window_fixture.h"
#include "app/panels/wavelength_box.h"
#include "app/state/app_state.h"
#include "app/table_library.h"
#include "gtest_qt.h"
#include "spectra/dyes/dye_library.h"
#include "support/byte_builder.h"
#include "support/files.h"
#include "support/find_child.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QString>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace lumora;
using app::Command;

namespace {

class DamagedLibraryFileTest : public app_test::MainWindowFixture {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }
    void Run(Command command) {
        support::Child<app::CommandSet>(*window).Action(command)->trigger();
    }
    // The texts of the message boxes shown since the last ClearCalls.
    QStringList Messages() const {
        QStringList texts;
        for (const auto& call : ui->Calls())
            if (call.name == "ShowMessage")
                texts << call.args.front();
        return texts;
    }
    bool AskedForAFile() const {
        for (const auto& call : ui->Calls())
            if (call.name == "SaveFileName")
                return true;
        return false;
    }
    void Restart() {
        window.reset();
        modules.reset();
        ui->ClearCalls();
        OpenWindow();
    }
};

TEST_F(DamagedLibraryFileTest, StartUpAndOpenDbTakeAndRefuseTheSameFiles) {
    InstallLibrary();
    const QByteArray library = support::ReadFile(LibraryFile());
    ASSERT_GT(library.size(), 8);
    const QByteArray dyes = library.mid(8); // the ten dye blocks after version and count
    const QString good = home.path() + "/good.stream";
    app_test::MakeLibrary(app_test::kDyes)->SaveToFile(good);
    const QString caption = "Lumora V2.26";
    // What the user keeps beside the library: a saved wavelength list and one subset.
    const QStringList wavelengths = {"355", "405", "488"};
    ASSERT_TRUE(support::WriteFile(home.path() + "/.config/Lumora/Lumora.ini",
                                   "[QZLasers]\nWLs=355,405,488\n"));
    QDir().mkpath(DataDir() + "QZSubSets");
    app_test::MakeLibrary({app_test::kDyes[0]})->SaveToFile(DataDir() + "QZSubSets/Set A.stream");
    const QString hint =
        "\n\nThe file was left as it is. Another library can be opened with Open DB.";

    constexpr int kRefused = -1;
    const struct {
        const char* what;
        QByteArray bytes;
        int count; // the dyes shown, or kRefused
    } cases[] = {
        {"count 0 with the dyes after it", ByteBuilder().Int32(1).Int32(0).Raw(dyes).Bytes(),
         kRefused},
        {"count -1 with the dyes after it", ByteBuilder().Int32(1).Int32(-1).Raw(dyes).Bytes(),
         kRefused},
        {"count 1 with ten dyes after it", ByteBuilder().Int32(1).Int32(1).Raw(dyes).Bytes(),
         kRefused},
        {"bytes after the last dye", library + "more", kRefused},
        {"truncated", library.left(library.size() - 5), kRefused},
        {"count 0", ByteBuilder().Int32(1).Int32(0).Bytes(), 0},
        {"count -1", ByteBuilder().Int32(1).Int32(-1).Bytes(), 0},
        {"the whole library", library, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(support::WriteFile(LibraryFile(), c.bytes));
        const QString shown = caption + " Current DB: LumoraDB Dyes Count = %1";

        // At start: no library, but the user's settings as with a sound one.
        Restart();
        EXPECT_EQ(support::Child<app::WavelengthBox>(*window).Items(), wavelengths);
        const QComboBox& subsets = support::Child<QComboBox>(*window, "Subsets");
        ASSERT_EQ(subsets.count(), 2);
        EXPECT_EQ(subsets.itemText(1), "Set A");
        EXPECT_TRUE(Messages().isEmpty()) << "not before the window is shown";
        QCoreApplication::processEvents();
        const QStringList atStart = Messages();
        if (c.count == kRefused) {
            EXPECT_EQ(window->windowTitle(), caption);
            EXPECT_EQ(window->State().Library(), nullptr);
            EXPECT_EQ(spectra::ReferenceLibrary()->Count(), 0);
            EXPECT_EQ(atStart.size(), 1);
            Run(Command::SaveDb); // nothing to save, so no file is proposed
            EXPECT_FALSE(AskedForAFile());
        } else {
            EXPECT_EQ(window->windowTitle(), shown.arg(c.count));
            EXPECT_EQ(spectra::ReferenceLibrary()->Count(), c.count);
            EXPECT_TRUE(atStart.isEmpty());
        }

        // Open DB of the same file, from another library.
        ui->QueueAnswer(std::optional<QString>(good));
        Run(Command::OpenDb);
        ASSERT_EQ(window->windowTitle(), caption + " Current DB: good Dyes Count = 10");
        ui->ClearCalls();
        ui->QueueAnswer(std::optional<QString>(LibraryFile()));
        Run(Command::OpenDb);
        if (c.count == kRefused) {
            ASSERT_EQ(Messages().size(), 1);
            EXPECT_TRUE(Messages()[0].startsWith("\"" + LibraryFile() + "\" is not a dye library"))
                << Messages()[0].toStdString();
            EXPECT_EQ(atStart, QStringList{Messages()[0] + hint});
            EXPECT_EQ(window->windowTitle(), caption + " Current DB: good Dyes Count = 10");
        } else {
            EXPECT_TRUE(Messages().isEmpty());
            EXPECT_EQ(window->windowTitle(), shown.arg(c.count));
        }

        window.reset();
        EXPECT_EQ(support::ReadFile(LibraryFile()), c.bytes) << "the file is left as it was";
    }
}

} // namespace
