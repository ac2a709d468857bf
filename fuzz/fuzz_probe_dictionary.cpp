// The ISAC probe tag dictionary file: read from a file (byte-order mark and code page decided
// there) with every section, each section then shown in the window's table model.
#include "app/services/probe_dictionary.h"
#include "app/services/probe_section_model.h"
#include "fuzz_support.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::InputFile(QStringLiteral("ProbeTagDictionary.json"), data, size);
    fuzz::Rejecting([&] {
        const app::ProbeTagDictionary dictionary =
            app::LoadProbeTagDictionaryFile(path, std::numeric_limits<int>::max());
        app::TProbeSectionModel model;
        for (const app::ProbeSection& section : dictionary.sections) {
            if (section.hasTable)
                for (const QStringList& row : section.rows)
                    if (row.size() != section.columns.size())
                        std::abort(); // every row has one text per column
            model.SetSection(section);
            for (int col = 0; col < model.columnCount(); ++col)
                model.headerData(col, Qt::Horizontal);
            for (int row = 0; row < model.rowCount(); ++row)
                for (int col = 0; col < model.columnCount(); ++col)
                    model.data(model.index(row, col));
        }
    });
    return 0;
}
