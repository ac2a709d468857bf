// A settings file: every section and key listed and read, then a write, a key deleted and a
// section erased, each rewriting the file.
#include "common/ini_file.h"
#include "fuzz_support.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    common::IniFile ini(fuzz::InputFile(QStringLiteral("settings.ini"), data, size));
    fuzz::Rejecting([&] {
        const QStringList sections = ini.ReadSections();
        for (const QString& section : sections) {
            ini.ReadSectionValues(section);
            for (const QString& key : ini.ReadSection(section)) {
                ini.ReadInteger(section, key, 0);
                ini.ReadFloat(section, key, 0);
            }
        }
        ini.WriteString(u"Fuzz", u"Key", u"Value");
        if (!sections.isEmpty()) {
            const QStringList keys = ini.ReadSection(sections.front());
            if (!keys.isEmpty())
                ini.DeleteKey(sections.front(), keys.front());
            ini.EraseSection(sections.back());
        }
        ini.ReadSections();
    });
    return 0;
}
