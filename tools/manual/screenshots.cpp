// Makes the manual's screenshots from the program's own windows on the sample data folder of
// the current home (make_screenshots.sh prepares one). Usage: manual_screenshots <folder>
// With --help-window <folder> <manual index.html> it shows the manual in the help window instead
// (this needs a real display: run it under Xvfb).
#include "app/dye_table_model.h"
#include "app/dye_table_view.h"
#include "app/help/help_window.h"
#include "app/isac/isac_probes_window.h"
#include "app/lumora_application.h"
#include "app/main_window.h"
#include "app/module_startup.h"
#include "app/update/update_check.h"
#include "app/update/update_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <cstdio>

using namespace lumora::app;

namespace {

bool Save(QWidget& widget, const QString& file) {
    QTest::qWait(200);
    const bool ok = widget.grab().save(file);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    return ok;
}

// Checks the rows whose dye has one of names among its names, and scrolls the first of them to
// the top of the table.
void CheckDyes(MainWindow& window, const QStringList& names) {
    DyeTableView& table = window.DyeTable();
    const DyeTableModel& model = table.Model();
    int first = -1;
    for (const QString& name : names)
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString dye = model.data(model.index(row, DyeTableModel::kDyeColumn)).toString();
            if (dye.split(u',').contains(name)) {
                table.CheckRow(row);
                first = first < 0 ? row : std::min(first, row);
                break;
            }
        }
    window.PlotSelected();
    if (first >= 0)
        table.Table()->scrollTo(model.index(first, DyeTableModel::kDyeColumn),
                                QAbstractItemView::PositionAtTop);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    LumoraApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: manual_screenshots [--help-window] <output folder> [index]\n");
        return 2;
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    bool ok = true;
    ModuleLifetime modules;
    if (QString::fromLatin1(argv[1]) == QLatin1String("--help-window")) {
        if (argc < 4)
            return 2;
        const QString out = QString::fromLocal8Bit(argv[2]);
        const QString index = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();
        if (!ShowHelpPage(QUrl::fromLocalFile(index).toString(),
                          QStringLiteral("Lumora User Manual"))) {
            std::fprintf(stderr, "the help window cannot run here\n");
            return 1;
        }
        QWidget* window = HelpWindow();
        window->resize(1280, 850);
        QTest::qWait(4000); // let the page load and paint
        ok = window->screen()->grabWindow(window->winId()).save(out + "/help-window.png");
        std::fprintf(stderr, "%s %s/help-window.png\n", ok ? "wrote" : "could not write",
                     qPrintable(out));
        DoneHelpWindow();
        return ok ? 0 : 1;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    {
        MainWindow window;
        window.resize(1600, 900);
        window.show();
        CheckDyes(window, {"FITC", "PE", "APC", "BV421"});
        ok &= Save(window, out + "/main-window.png");
        ok &= Save(window.DyeTable(), out + "/dye-table.png");
    }
    {
        TISACProbes isac;
        isac.show();
        ok &= Save(isac, out + "/isac-dictionary.png");
    }
    {
        UpdateFindings& found = Updates().Found;
        found.SetupFile = QStringLiteral("Lumora_Setup.2.27.exe");
        found.DownloadURL =
            QStringLiteral("https://download.lumora.example/Lumora//") + found.SetupFile;
        found.NotesURL = QStringLiteral("https://download.lumora.example/Lumora//Lumora_Notes.txt");
        found.ReleaseNotes = QStringLiteral("Lumora 2.27\n\n- Faster signal plots\n"
                                            "- New dyes in the sample library\n");
        TUpdateForm dialog;
        dialog.Label1()->setText(QStringLiteral("New version ") + found.SetupFile +
                                 QStringLiteral(" is available\nWould you like to install it?"));
        dialog.show();
        ok &= Save(dialog, out + "/update-dialog.png");
        Updates() = UpdateState{};
    }
    return ok ? 0 : 1;
}
