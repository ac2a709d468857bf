// A panel CSV file as the panel editor imports it, then written back and read again: the second
// reading must give the same title, instrument line and cells (cells trimmed as saving trims).
#include "app/staining_panel/panel_model.h"
#include "common/ascii_text.h"
#include "common/gui/string_grid_csv.h"
#include "fuzz_support.h"

using namespace lumora;

namespace {

QString TrimmedCell(const QAbstractItemModel& grid, int row, int col) {
    if (row >= grid.rowCount() || col >= grid.columnCount())
        return QString();
    return common::TrimControl(grid.index(row, col).data(Qt::DisplayRole).toString());
}

QString WithoutMarks(QString text) {
    while (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::InputFile(QStringLiteral("panel.csv"), data, size);
    app::TPanelModel grid(3);
    QString title = QStringLiteral("before");
    QString instrument = QStringLiteral("before");
    try {
        common::LoadGridFromCsv(grid, path, title, instrument);
    } catch (const lumora::Error&) {
        if (title != QLatin1String("before") || instrument != QLatin1String("before") ||
            grid.rowCount() != 3)
            std::abort(); // a failed import changed what the editor holds
        return 0;
    }

    // A UTF-16 file may hold a lone surrogate, which UTF-8 cannot carry: such text does not
    // come back as it was read.
    bool valid = title.isValidUtf16() && instrument.isValidUtf16();
    for (int row = 0; row < grid.rowCount(); ++row)
        for (int col = 0; col < grid.columnCount(); ++col)
            valid = valid && grid.index(row, col).data().toString().isValidUtf16();
    if (!valid)
        return 0;

    const QString copy = fuzz::WorkDir().filePath(QStringLiteral("copy.csv"));
    common::SaveGridToCsv(grid, copy, title, instrument);
    app::TPanelModel again(0);
    QString title2, instrument2;
    common::LoadGridFromCsv(again, copy, title2, instrument2);
    // A title that starts with U+FEFF comes back without it: the reader takes it for a second
    // byte-order mark, which files written twice over do carry.
    if (WithoutMarks(title2) != WithoutMarks(common::TrimControl(title)) ||
        instrument2 != common::TrimControl(instrument))
        std::abort();
    // Rows left blank once trimmed are not saved.
    int row2 = 0;
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (common::IsBlankRow(grid, row))
            continue;
        const int columns = std::max(grid.columnCount(), again.columnCount());
        for (int col = 0; col < columns; ++col)
            if (TrimmedCell(grid, row, col) != TrimmedCell(again, row2, col))
                std::abort();
        ++row2;
    }
    if (row2 != again.rowCount())
        std::abort();
    return 0;
}
