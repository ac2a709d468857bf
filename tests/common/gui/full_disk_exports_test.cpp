// The program's CSV exports on a disk that refuses the bytes: the export raises an error that
// names the file and the system's reason, and the file already there stays as it was.
#include "common/gui/fixed_column_grid.h"
#include "common/gui/grid_csv.h"
#include "common/gui/string_grid_csv.h"
#include "support/error_of.h"
#include "support/files.h"
#include "support/full_disk.h"

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>

using lumora::support::ErrorOf;
using lumora::support::FileSizeLimit;
using lumora::support::ReadFile;
using lumora::support::SmallDisk;

namespace {

// One of the program's CSV exports, run as the test's parameter; what also names each test
// instance.
struct Export {
    const char* what;
    // Writes a table of the given number of rows to the file.
    std::function<void(const QString& file, int rows)> write;
};

// Four columns of text that holds a comma, so a 2000-row table is far larger than the 3-row file
// written first.
void FillModel(QStandardItemModel& model, int rows) {
    model.setColumnCount(4);
    model.setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 4; ++c)
            model.setData(model.index(r, c), QStringLiteral("cell %1, %2").arg(r).arg(c));
}

const Export kExports[] = {
    {"panel",
     [](const QString& file, int rows) {
         QStandardItemModel model;
         FillModel(model, rows);
         lumora::common::SaveGridToCsv(model, file, QStringLiteral("Panel"),
                                       QStringLiteral("Instrument, 3 lasers"));
     }},
    {"table",
     [](const QString& file, int rows) {
         QStandardItemModel model;
         FillModel(model, rows);
         // Row numbers 0 to rows-1, so every row of the model is exported.
         std::vector<int> all(size_t(rows), 0);
         std::iota(all.begin(), all.end(), 0);
         lumora::common::ModelRowsToCsvFile(model, file, 0, all);
     }},
    {"spillover",
     [](const QString& file, int rows) {
         lumora::common::TFCStringGrid grid;
         grid.SetRowCount(rows);
         grid.SetColumnCount(4);
         for (int r = 0; r < rows; ++r)
             for (int c = -1; c < 4; ++c)
                 grid.SetCells(c, r, QStringLiteral("%1.%2").arg(r).arg(c + 1));
         grid.ExportToCSV(file);
     }},
};

class FullDiskExport : public ::testing::TestWithParam<Export> {};

TEST_P(FullDiskExport, ANearlyFullDiskFailsWithTheReasonAndKeepsTheFile) {
    // Tries both a disk with no room left and one with 4096 bytes left, which a 2000-row export
    // exceeds.
    for (const int64_t free : {0, 4096}) {
        SCOPED_TRACE(free);
        // A fresh 1 MiB disk in each pass, so each case starts empty.
        SmallDisk disk(1024 * 1024);
        if (!disk.Mounted())
            GTEST_SKIP() << "the system refuses to mount a small tmpfs here";
        const QString file = disk.FilePath("export.csv");
        // A small export first gives an existing file whose bytes must survive the failed write.
        GetParam().write(file, 3);
        const QByteArray before = ReadFile(file);
        ASSERT_FALSE(before.isEmpty());
        disk.LeaveFree(free);
        // The error names the file and the system's reason.
        EXPECT_EQ(ErrorOf([&] { GetParam().write(file, 2000); }),
                  QStringLiteral("Cannot write file \"%1\". No space left on device").arg(file));
        EXPECT_EQ(ReadFile(file), before);
    }
}

TEST_P(FullDiskExport, AWriteRefusedPartWayFailsWithTheReasonAndKeepsTheFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("export.csv");
    GetParam().write(file, 3);
    const QByteArray before = ReadFile(file);
    QString error;
    {
        // The file may grow only 10 bytes past its old size, so the write is refused part way
        // through; the block ends the limit before the file is read back.
        const FileSizeLimit limit(before.size() + 10);
        error = ErrorOf([&] { GetParam().write(file, 2000); });
    }
    EXPECT_EQ(error, QStringLiteral("Cannot write file \"%1\". File too large").arg(file));
    EXPECT_EQ(ReadFile(file), before);
}

// Each instance is named by its export's what text.
INSTANTIATE_TEST_SUITE_P(EveryExport, FullDiskExport, ::testing::ValuesIn(kExports),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
