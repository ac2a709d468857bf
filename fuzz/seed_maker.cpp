// Writes the seed inputs of the fuzz targets with the project's own writers:
//   seed_maker <output folder> <source folder>
// Each target gets a folder <output>/<target>; the instrument and SVG seeds are the shipped
// instruments (read and written back) and the SVG files of the tests.
#include "app/staining_panel/panel_model.h"
#include "common/error.h"
#include "common/file_size_signal.h"
#include "common/gui/string_grid_csv.h"
#include "common/ini_file.h"
#include "common/logicle.h"
#include "common/scales.h"
#include "fcs/event_list.h"
#include "fcs/fcs_writer.h"
#include "spectra/cd_antigens/cd_antigen_database.h"
#include "spectra/device_functions/device_function.h"
#include "spectra/device_functions/measured_spectrum.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/instruments/device_spectra.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace lumora;

namespace {

// Root output folder, set by main from the first argument before any writer runs; every seed path
// is built under it by Folder.
QString outDir;

// Returns <outDir>/<target> and creates it, with any missing parents, on each call, so writers
// never have to prepare folders. A folder that cannot be made shows up later as a failed open in
// Put.
QString Folder(const QString& target) {
    const QString dir = outDir + u'/' + target;
    QDir().mkpath(dir);
    return dir;
}

// Writes one seed file into the target's folder, replacing any earlier file of that name because
// WriteOnly truncates. A failed open or a short write throws lumora::Error, which main reports
// before exiting with code 1.
void Put(const QString& target, const QString& name, const QByteArray& bytes) {
    QFile file(Folder(target) + u'/' + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw lumora::Error(QStringLiteral("Cannot write ") + file.fileName());
}

// Runs a stream writer into an in-memory buffer and returns the bytes, so the SaveToStream methods
// can feed Put without a temporary file.
QByteArray Streamed(const std::function<void(QIODevice&)>& write) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    return buffer.data();
}

// Samples a bell curve of height 1 centred on peak, from `from` up to and including `to` in steps
// of step. For example, Bell(400, 520, 490, 20, 10) gives 13 points from 400 to 520, with value 1
// at 490 and exp(-0.5), about 0.61, at 470 and 510. With whole-number steps the float sum reaches
// `to` exactly, so the end point is kept.
std::vector<common::TPointF> Bell(float from, float to, float peak, float width, float step) {
    std::vector<common::TPointF> points;
    for (float w = from; w <= to; w += step)
        points.push_back({w, float(std::exp(-0.5 * std::pow((w - peak) / width, 2)))});
    return points;
}

// One stream with three dyes and one with an empty list. The second dye also carries synonyms and
// a SMILES text, and the third is default-constructed, so the reader sees a dye without curves.
void DyeLibrary() {
    spectra::TLumoraList list;
    list.Add(std::make_unique<spectra::TQZSpectrum>(Bell(400, 520, 490, 20, 10),
                                                    Bell(480, 640, 520, 20, 10), "FITC"));
    list.Add(std::make_unique<spectra::TQZSpectrum>(Bell(300, 600, 565, 30, 15),
                                                    Bell(540, 700, 575, 15, 10), "PE"));
    // Index 1 is the second dye added, PE.
    list[1].SetSynonymsDelimitedText("PE,R-Phycoerythrin");
    list[1].Smiles = "CCO";
    list.Add(std::make_unique<spectra::TQZSpectrum>());
    Put("fuzz_dye_library", "three_dyes.stream",
        Streamed([&](QIODevice& s) { list.SaveToStream(s); }));
    spectra::TLumoraList empty;
    Put("fuzz_dye_library", "empty.stream", Streamed([&](QIODevice& s) { empty.SaveToStream(s); }));
}

void DeviceFunction() {
    // Two channels, each with a name, a number triple and, below, one dye name and one gain entry,
    // so every per-channel list has two entries.
    spectra::TDeviceFunction f("Bench", "SN1", {"B1-A", "R1-A"},
                               {{488, 515, 545}, {640, 655, 685}});
    f.Dyes = {"FITC", "APC"};
    f.Regime = "gains";
    f.Gain = {1.5, 0.75};
    Put("fuzz_device_function", "two_channels.devfn",
        Streamed([&](QIODevice& s) { f.SaveToStream(s); }));
}

void CdDatabase() {
    // Cells and CD rows are added as comma-separated text. The CD3 row has a quoted field that
    // itself contains a comma, so the reader's quote handling is reached.
    spectra::TCellCDdb db;
    db.Cells.Add("T cell,T lymphocyte", true);
    db.Cells.Add("B cell", true);
    db.CDs.Add("CD3,CD3E,\"T3E, TCRE\",HLDA1,1982", true);
    db.CDs.Add("CD19,CD19,B4,HLDA2,1984", true);
    db.CellCD.AddLink(1, 1, 4);
    db.CellCD.AddLink(2, 2, 3);
    db.Pedigree.AddLink(1, 2, 1);
    Put("fuzz_cd_antigen_database", "two_cells.dat",
        Streamed([&](QIODevice& s) { db.SaveToStream(s); }));
}

void SettingsAndInstruments(const QString& source) {
    const QString settings = Folder("fuzz_ini_file") + QStringLiteral("/settings.ini");
    // Removed first so that IniFile starts from an empty file rather than adding to keys left by
    // an earlier run. The four writes then cover the string, integer, float and bool writers.
    QFile::remove(settings);
    common::IniFile ini(settings);
    ini.WriteString(u"QZLasers", u"WLs", u"405,488,561,640");
    ini.WriteInteger(u"Syslog", u"ShowWarning", 1);
    ini.WriteFloat(u"Options", u"Cursor", 488.5);
    ini.WriteBool(u"Options", u"Stokes", true);

    // Written back in the plain form, and the named form as shipped.
    const QString shipped = source + QStringLiteral("/data/Devices");
    // The shipped instruments are loaded and written back into a scratch folder, and the files are
    // then renamed in name order to plain_1.ini, plain_2.ini and so on.
    const spectra::TDevices devices(shipped);
    const QString tmp = Folder("tmp");
    devices.SaveToDir(tmp);
    // n runs on into the named copies, so plain and named seeds never share a number.
    int n = 0;
    for (const QString& name : QDir(tmp).entryList(QDir::Files, QDir::Name))
        QFile::rename(tmp + u'/' + name,
                      Folder("fuzz_instrument_file") + QStringLiteral("/plain_%1.ini").arg(++n));
    // The scratch folder is removed here because TextImports makes and removes the same "tmp"
    // folder again.
    QDir(tmp).removeRecursively();
    // Shipped files whose names contain "named" are copied as they are, without a read and
    // write-back.
    for (const QString& name : QDir(shipped).entryList({"*named*.ini"}, QDir::Files, QDir::Name))
        QFile::copy(shipped + u'/' + name,
                    Folder("fuzz_instrument_file") + QStringLiteral("/named_%1.ini").arg(++n));
}

void Svg(const QString& source) {
    // The SVG seeds are the test pictures of the SVG import, copied unchanged.
    const QString dir = source + QStringLiteral("/tests/spectra/svg_import/data");
    for (const QString& name : QDir(dir).entryList({"*.svg"}, QDir::Files))
        QFile::copy(dir + u'/' + name, Folder("fuzz_svg_import") + u'/' + name);
}

void TextImports() {
    // Quoted fields with a comma and with doubled quotes inside, and CRLF line ends.
    Put("fuzz_csv_text", "grid.csv",
        "Dye,Laser,\"Peak, nm\"\r\nFITC,488,520\r\n\"PE \"\"R\"\"\",561,575\r\n");
    spectra::TQZSpectrum dye(Bell(400, 520, 490, 20, 10), Bell(480, 640, 520, 20, 10), "FITC");
    const QString tmp = Folder("tmp");
    // The dye is exported to FITC.csv in the scratch folder and read back, so the CSV seeds have
    // exactly the exporter's format.
    dye.ExportTo(tmp, 400, 640, 10, 100);
    QFile exported(tmp + QStringLiteral("/FITC.csv"));
    exported.open(QIODevice::ReadOnly);
    const QByteArray csv = exported.readAll();
    exported.close();
    // The same exported text goes to both targets. For the dye text import it is preceded by one
    // byte of value 0, while the two plain-text seeds below are preceded by bytes 1 and 2.
    Put("fuzz_dye_text_import", "spectra.csv", QByteArray(1, '\0') + csv);
    Put("fuzz_csv_text", "spectra.csv", csv);
    QDir(tmp).removeRecursively();
    Put("fuzz_dye_text_import", "em.txt",
        QByteArray(1, '\1') + "500\t0.1\r\n520\t1\r\n540\t0.2\r\n");
    // This seed uses a space between the columns and a decimal comma ("0,5"), where the emission
    // seed uses tabs and CRLF line ends.
    Put("fuzz_dye_text_import", "ex.txt", QByteArray(1, '\2') + "480 0,5\n490 1\n");
}

void MeasuredSpectrum() {
    // Four arrays of three entries each, one entry per channel, serialised through ToBlob.
    spectra::TDataArrays arrays;
    arrays.S = {100, 2000, 35};
    arrays.SV = {5, 40, 2};
    arrays.B = {1, 2, 3};
    arrays.BV = {0.5, 0.5, 0.5};
    Put("fuzz_measured_spectrum", "three_channels.blob", arrays.ToBlob());
}

void ScaleAndLogicle() {
    // One seed per scale type, named by the type's numeric value, over the range -100 to 100000.
    // Scale seeds start with a 0 byte and the logicle seed with a 1 byte.
    for (const common::TScaleType type : {common::stLin, common::stLog, common::stBiExp}) {
        common::TScale scale;
        scale.Init(-100, 100000, type);
        Put("fuzz_scale_logicle", QStringLiteral("scale_%1.bin").arg(int(type)),
            QByteArray(1, '\0') + Streamed([&](QIODevice& s) { scale.SaveToStream(s); }));
    }
    common::TLogicle logicle;
    logicle.Setup(262144, 4.5, -100, 0);
    Put("fuzz_scale_logicle", "logicle.bin",
        QByteArray(1, '\1') + Streamed([&](QIODevice& s) { logicle.SaveToStream(s); }));
}

void PanelCsv() {
    // Only the first columnCount() cells of each row are set, so a seventh value such as "extra"
    // is dropped when the model has fewer columns. The middle row is all empty, and the third row
    // holds a comma and embedded quotes for the CSV writer to quote.
    app::TPanelModel grid(4);
    const char* rows[][7] = {
        {"Tube 1", "CD3", "FITC", "495/519", "488", "Tube_1.fcs", ""},
        {"", "", "", "", "", "", ""},
        {"Tube 2", "CD19, B4", "PE \"R\"", "565/575", "561", "Tube_2.fcs", "extra"},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 7 && c < grid.columnCount(); ++c)
            grid.setData(grid.index(r, c), QString::fromUtf8(rows[r][c]), Qt::EditRole);
    const QString dir = Folder("fuzz_panel_csv");
    common::SaveGridToCsv(grid, dir + QStringLiteral("/panel.csv"),
                          QStringLiteral("T cells, \"B\""),
                          QStringLiteral("Cytometer,405, 488, 640"));
    // An empty model with an empty title and an empty second header line gives the smallest file
    // the writer makes.
    common::SaveGridToCsv(app::TPanelModel(0), dir + QStringLiteral("/empty.csv"), QString(),
                          QString());
}

// The shipped dictionary, a small one and the small one in UTF-16 with a byte-order mark.
void ProbeDictionary(const QString& source) {
    const QString dir = Folder("fuzz_probe_dictionary");
    QFile::copy(source + QStringLiteral("/data/ISAC/ProbeTagDictionary.json"),
                dir + QStringLiteral("/shipped.json"));
    const QString small = QStringLiteral(
        "{\"ProbeTagDictionary\": [{\"Probe Tags\": [{\"Probe Tag\": \"FITC\", \"Ex\": 495, "
        "\"Tandem\": false, \"Note\": null}, {\"Probe Tag\": \"PE\\u00e9\", \"Ex\": 5.65e2}]}, "
        "{\"Vendors\": \"none\"}, {\"Empty\": []}]}");
    Put("fuzz_probe_dictionary", "small.json", small.toUtf8());
    // Two byte-order-mark bytes followed by the string's raw UTF-16 code units, size() * 2 bytes
    // in the machine's byte order.
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(small.utf16()), small.size() * 2);
    Put("fuzz_probe_dictionary", "small_utf16.json", utf16);
}

void ManualRequests() {
    // Request paths with a query and a fragment, parent-folder steps, a percent-encoded step and
    // plain files, each written to its own file from path_1 to path_9.
    const char* paths[] = {"/",
                           "/index.html",
                           "/guide/",
                           "/guide/page.html?q=1#top",
                           "/guide/../style.css",
                           "/up/secret.txt",
                           "/out.txt",
                           "/inner/pictures/a.png",
                           "/%2e%2e/x"};
    int n = 0;
    for (const char* path : paths)
        Put("fuzz_manual_request", QStringLiteral("path_%1").arg(++n), path);
    // What clients send: a browser's request, requests sent together, refusals, a head cut short.
    const char* heads[] = {
        "GET /guide/page.html HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nUser-Agent: Mozilla/5.0\r\n"
        "Accept: text/html,*/*;q=0.8\r\nAccept-Encoding: gzip, deflate, br\r\n"
        "Connection: keep-alive\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: x\r\n\r\nhead /style.css HTTP/1.1\r\nHost: x\r\n\r\n"
        "GET /index.html HTTP/1.0\r\n\r\n",
        "POST /index.html HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello",
        "GET /a HTTP/1.1\r\nExpect: 100-continue\r\nRange: bytes=0-3\r\n\r\n",
        "BREW /pot HTTP/1.1\r\nHost: x\r\n\r\n",
        "\r\n\r\nGET / HTTP/1.1\nHost: x\n\r\n",
        "GET /index.html HTTP/1.1\r\nHost: x\r\nX-Long: aaaaaaaa",
    };
    // Restarted so that the head seeds are numbered from head_1.
    n = 0;
    for (const char* head : heads)
        Put("fuzz_manual_request_head", QStringLiteral("head_%1").arg(++n), head);
}

void UpdateListing() {
    // The listing has a parent link, two setup files whose versions lie below and above the 2.26
    // that the update fuzz target checks against, a non-setup file, and an upper-case anchor with
    // a version that is not a number.
    Put("fuzz_update_listing", "listing.html",
        "<html><head><title>Index of /Lumora/linux</title></head><body><pre>"
        "<a href=\"../\">../</a>\r\n"
        "<a href=\"Lumora_Setup.2.25.deb\">Lumora_Setup.2.25.deb</a> 01-Dec-2026 10:00 40M\r\n"
        "<a href=\"Lumora_Setup.2.27.1.deb\">Lumora_Setup.2.27.1.deb</a> 12-Dec-2026 10:00 41M\r\n"
        "<a href=\"Lumora_Notes.txt\">Lumora_Notes.txt</a>\r\n"
        "<A HREF=\"LUMORA_SETUP.3.x.deb\">bad</A></pre></body></html>\r\n");
}

// FCS data sets of each data type the reader decodes: floats with spillover, paired area and
// photon channels and a time step, 16-bit integers big-endian with a logarithmic parameter,
// doubles.
void FcsFiles() {
    // Declares the parameter count and, for each parameter i counted from 1, the $PiN name, $PiB
    // bit width, $PiE "0,0" (linear in the FCS standard) and $PiR range of 1024.
    const auto declare = [](fcs::TFCSWrite& w, const QStringList& names, int bits) {
        w.SetValue("$PAR", QString::number(names.size()));
        for (int i = 0; i < names.size(); ++i) {
            const QString n = QString::number(i + 1);
            w.SetValue("$P" + n + "N", names[i]);
            w.SetValue("$P" + n + "B", QString::number(bits));
            w.SetValue("$P" + n + "E", "0,0");
            w.SetValue("$P" + n + "R", "1024");
        }
    };
    Put("fuzz_fcs_reader", "floats.fcs", Streamed([&](QIODevice& s) {
            // FCS 3.2 with four 32-bit parameters, a 2-by-2 spillover for FL1-A and CD4-A-A, a
            // time step, and 12 events of four values each.
            fcs::TFCSWrite w(&s, "3.2");
            declare(w, {"FL1-A", "CD4-A-A", "CD4-A-P", "Time"}, 32);
            w.SetValue("$SPILLOVER", "2,FL1-A,CD4-A-A,1,0.1,0.02,1");
            w.SetValue("$TIMESTEP", "0.01");
            // The event list width must match the four declared parameters, and AddEvent hands
            // back a writable row.
            fcs::TEventList events(4);
            for (int e = 0; e < 12; ++e) {
                auto v = events.AddEvent();
                v[0] = float(e * 100);
                v[1] = float(1000 + e * 37);
                v[2] = float(10 + e);
                v[3] = float(e);
            }
            w.WriteData(events);
        }));
    Put("fuzz_fcs_reader", "integers.fcs", Streamed([&](QIODevice& s) {
            // FCS 3.1 with two 16-bit parameters, integer data and $BYTEORD "2,1", which the FCS
            // standard reads as big-endian. FL2 is the logarithmic parameter: its $P2E "4,1" is
            // set after declare wrote "0,0" for it.
            fcs::TFCSWrite w(&s, "3.1");
            declare(w, {"FSC", "FL2"}, 16);
            w.SetValue("$DATATYPE", "I");
            w.SetValue("$BYTEORD", "2,1");
            w.SetValue("$P2E", "4,1");
            w.BeginData();
            // Six values, so three events of two parameters. 65535 is the largest 16-bit value.
            for (uint16_t v : {1u, 512u, 1023u, 7u, 300u, 65535u})
                w.Write16(v);
            w.EndData(3);
        }));
    Put("fuzz_fcs_reader", "doubles.fcs", Streamed([&](QIODevice& s) {
            // FCS 3.0 with three 64-bit double parameters, written as two spans of three values,
            // one span per event. The values include a negative number, zero and 1e300.
            fcs::TFCSWrite w(&s, "3.0");
            declare(w, {"A", "B", "C"}, 64);
            w.SetValue("$DATATYPE", "D");
            w.BeginData();
            const std::vector<double> values{1.5, -2, 1e300, 0, 3, 4};
            w.WriteData(std::span<const double>(values.data(), 3));
            w.WriteData(std::span<const double>(values.data() + 3, 3));
            w.EndData(0);
        }));
}

} // namespace

// Exit codes: 2 for a wrong argument count, 1 when any writer throws a std::exception (its message
// goes to stderr), and 0 when every seed was written. The writers run one after another, which
// keeps the two users of the shared "tmp" folder apart.
int main(int argc, char** argv) {
    lumora::common::IgnoreFileSizeSignal();
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: seed_maker <output folder> <source folder>\n");
        return 2;
    }
    // Paths from the command line are decoded in the local 8-bit encoding.
    outDir = QString::fromLocal8Bit(argv[1]);
    const QString source = QString::fromLocal8Bit(argv[2]);
    try {
        DyeLibrary();
        DeviceFunction();
        CdDatabase();
        SettingsAndInstruments(source);
        Svg(source);
        TextImports();
        MeasuredSpectrum();
        ScaleAndLogicle();
        FcsFiles();
        PanelCsv();
        ProbeDictionary(source);
        ManualRequests();
        UpdateListing();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
