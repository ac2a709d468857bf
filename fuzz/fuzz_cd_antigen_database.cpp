// The CD-antigen database file, then the searches the panel editor makes and a write back.
#include "fuzz_support.h"
#include "spectra/cd_antigens/cd_antigen_database.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InputStream stream(data, size);
    spectra::TCellCDdb db;
    try {
        // A stream that cannot be read as a database ends the run with a lumora::Error, which
        // counts as a clean refusal, so the searches below only ever see a database that loaded
        // whole.
        db.LoadFromStream(*stream);
    } catch (const lumora::Error&) {
        return 0;
    }
    fuzz::Rejecting([&] {
        db.FindCD(QStringLiteral("CD4"), 10);
        db.CDs.FindContainsCompacted(QStringLiteral("anti-CD45RA"));
        db.CDs.AliasOf(QStringLiteral("TNF"));
        // Only the first eight rows are visited, which bounds the time per input; a database with
        // no rows skips the loop.
        for (int i = 0; i < db.CDs.Count() && i < 8; ++i) {
            db.CDs.GerInitials(i);
            db.CDs.GetRows(i).CommaText();
            db.GetMarkerCellsID(&db.CDs.GetRows(i));
        }
        db.SortLinks();
        // The write goes to a memory buffer, so saving never touches the disk.
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        db.SaveToStream(out);
    });
    return 0;
}
