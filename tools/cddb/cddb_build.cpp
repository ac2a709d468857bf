// Builds the shipped CD-antigen database: imports the three CSV tables of a folder and writes
// CDDB.dat. Any message of the import (a cell or marker it cannot find, matrices that do not
// match) fails the build, so the shipped file always holds every table row.
//
// Usage: cddb_build <folder with the CSV files> <output CDDB.dat>
#include "common/error.h"
#include "common/file_size_signal.h"
#include "spectra/cd_antigens/cd_antigen_database.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    lumora::common::IgnoreFileSizeSignal();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: cddb_build <source folder> <output file>\n");
        return 2;
    }
    try {
        lumora::spectra::TCellCDdb db;
        QStringList messages;
        const bool imported =
            db.ImportFromFolder(args[1], [&](const QString& text) { messages << text; });
        for (const QString& m : messages)
            std::fprintf(stderr, "cddb_build: %s\n", qPrintable(m));
        if (!imported || !messages.isEmpty()) {
            std::fprintf(stderr, "cddb_build: the tables in %s do not import cleanly\n",
                         qPrintable(args[1]));
            return 1;
        }
        db.SaveToFile(args[2]);
        std::printf("cddb_build: %d cell types, %d markers, %d levels -> %s\n", db.Cells.Count(),
                    db.CDs.Count(), db.CellCD.Count(), qPrintable(args[2]));
    } catch (const lumora::Error& e) {
        std::fprintf(stderr, "cddb_build: %s\n", e.what());
        return 1;
    }
    return 0;
}
