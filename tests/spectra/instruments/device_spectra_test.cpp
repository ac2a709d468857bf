/*
 * Checks how instrument definitions are read, written and gathered. A TDeviceInfo reads an INI
 * file either in the plain form, where each key is a centre, or, when the header gives a Version,
 * in the named form, where each key is a band name. Numbers follow the current locale, laser
 * wavelengths come from the section names, and repeats count once. TDevices reads a folder file by
 * file in name order, logs and skips files that fail, and SaveToDir writes instruments back in the
 * plain form. The shipped Devices folder is checked in both decimal locales.
 */
#include "common/error.h"
#include "common/error_log.h"
#include "common/program_folders.h"
#include "gtest_qt.h"
#include "spectra/instruments/device_spectra.h"
#include "support/files.h"
#include "support/locale_guard.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lumora;
using namespace lumora::spectra;
using lumora::support::LocaleGuard;

namespace {

// One expected band: centre, short-pass and long-pass half widths, and a name, or null.
struct BandRow {
    float center, sp, lp;
    const char* name;
};

// Stops at once on a wrong band count. Otherwise it compares each band's centre and half widths
// within float tolerance, and its name only when one is given.
void ExpectBands(const TBandList& laser, const std::vector<BandRow>& want) {
    ASSERT_EQ(laser.Count(), int(want.size())) << laser.LaserName.toStdString();
    for (int i = 0; i < laser.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(laser[i].Center, want[size_t(i)].center);
        EXPECT_FLOAT_EQ(laser[i].SPWidth, want[size_t(i)].sp);
        EXPECT_FLOAT_EQ(laser[i].LPWidth, want[size_t(i)].lp);
        if (want[size_t(i)].name) // null: any name
            EXPECT_EQ(laser[i].Name, QString::fromUtf8(want[size_t(i)].name));
    }
}

class DeviceFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Writes the text to a file in the test's temporary folder and reads it as an instrument.
    // Passing another name keeps two files side by side.
    std::unique_ptr<TDeviceInfo> Read(const QByteArray& text, const QString& name = "dev.ini") {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(lumora::support::WriteFile(path, text)) << path.toStdString();
        return std::make_unique<TDeviceInfo>(path);
    }
    QTemporaryDir dir;
};

TEST_F(DeviceFileTest, PlainFormWidthsLongShortPassAndUpperEdges) {
    // DefaultWidth 20 fills a blank width, so 525 gets ±10. LP runs to LongPass (800 - 600 = 200)
    // and SP back to ShortPass (400 - 380 = 20). 550 lies above its key 500 and is taken as the
    // upper edge, giving 525 ± 25. Zero and negative widths are kept and halved as given.
    const auto dev = Read("[Header]\nDeviceName=Bench\nDefaultWidth=20\nLongPass=800\n"
                          "ShortPass=380\n"
                          "[405]\n450=50\n525=\n600=LP\n400=SP\n500=550\n"
                          "Checked=1\n610=wide\n620= lp \n630=0\n640=-10\n");
    EXPECT_EQ(dev->DeviceName, "Bench");
    EXPECT_FLOAT_EQ(dev->LongPass(), 800);
    EXPECT_FLOAT_EQ(dev->ShortPass(), 380);
    EXPECT_FLOAT_EQ(dev->DefaultWidth(), 20);
    ASSERT_EQ(dev->Lasers.Count(), 1);
    const TBandList& laser = dev->Lasers[0];
    EXPECT_EQ(laser.LaserName, "405");
    EXPECT_FLOAT_EQ(laser.LaserWL, 405);
    EXPECT_TRUE(laser.Checked);
    // "Checked" is no centre and "wide" no width: both skipped; a trimmed "lp" is long pass.
    ExpectBands(laser, {{450, 25, 25, ""},
                        {525, 10, 10, ""},
                        {600, 0, 200, ""},
                        {400, 20, 0, ""},
                        {525, 25, 25, ""},
                        {620, 0, 180, ""},
                        {630, 0, 0, ""},
                        {640, -5, -5, ""}});
    // BandCount counts bands over all lasers: the eight kept here.
    EXPECT_EQ(dev->BandCount(), 8);
}

TEST_F(DeviceFileTest, NamedFormNamesCentresWidthsAndBlankValues) {
    // In the named form a missing width takes DefaultWidth 30, LP runs to LongPass (850 - 780 =
    // 70), and Extra's third field is ignored.
    const auto dev = Read("[Header]\nDeviceName=Named\nVersion=2\nDefaultWidth=30\nLongPass=850\n"
                          "[488]\nFITC=530,30\nPE=575\nBlank=\nExtra=610,20,7\n"
                          "Spaced=670, LP\nLong=780,lp\nBadCentre=x,20\nEdge=500,550\n");
    ASSERT_EQ(dev->Lasers.Count(), 1);
    // "Spaced" has a blank before LP: not recognised, skipped; "BadCentre" too.
    ExpectBands(dev->Lasers[0], {{530, 15, 15, "FITC"},
                                 {575, 15, 15, "PE"},
                                 {15, 15, 15, "Blank"}, // centre 0, DefaultWidth as upper edge
                                 {610, 10, 10, "Extra"},
                                 {780, 0, 70, "Long"},
                                 {525, 25, 25, "Edge"}});
}

TEST_F(DeviceFileTest, CommaDecimalLocaleReadsNumbersTheUsersWay) {
    // The guard keeps the German locale for the rest of the test, so both reads below use decimal
    // commas.
    const LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    // The blank 600 takes DefaultWidth 12.5, giving ±6.25. 700=LP runs to the trimmed LongPass:
    // 812.5 - 700 = 112.5.
    const auto plain = Read("[Header]\nDefaultWidth=12,5\nLongPass= 812,5 \n"
                            "[561]\n582,5=15,5\n600=\n700=LP\n610.5=20\n");
    ASSERT_EQ(plain->Lasers.Count(), 1);
    // "610.5" is no number under a comma-decimal locale.
    ExpectBands(plain->Lasers[0],
                {{582.5f, 7.75f, 7.75f, ""}, {600, 6.25f, 6.25f, ""}, {700, 0, 112.5f, ""}});

    // In the named form the comma separates the fields; a blank value becomes "0," and the
    // default width, so a fractional default width loses its fraction there.
    const auto named =
        Read("[Header]\nVersion=1\nDefaultWidth=12,5\n[640]\nA=670,30\nB=\n", "named.ini");
    ASSERT_EQ(named->Lasers.Count(), 1);
    ExpectBands(named->Lasers[0], {{670, 15, 15, "A"}, {6, 6, 6, "B"}});
}

TEST_F(DeviceFileTest, LaserWavelengthIsTheFirstRunOfDigits) {
    // Sections are read in file order, and each one other than Header becomes a laser.
    const auto dev = Read("[Header]\nDeviceName=L\n[405]\n[405nm]\n[Violet 405]\n[B2 488]\n[UV]\n"
                          "[355.5]\n[594]\n[Red 639]\n[IR 915]\n[L0 488]\n");
    // The first digits win even when they label a channel, as in B2 488 and L0 488. UV has no
    // digits and gives 0, and 355.5 stops at the point.
    const struct {
        const char* name;
        float wl;
    } want[] = {{"405", 405},    {"405nm", 405}, {"Violet 405", 405}, {"B2 488", 2},
                {"UV", 0},       {"355.5", 355}, {"594", 594},        {"Red 639", 639},
                {"IR 915", 915}, {"L0 488", 0}};
    ASSERT_EQ(dev->Lasers.Count(), int(std::size(want)));
    for (int i = 0; i < dev->Lasers.Count(); ++i) {
        EXPECT_EQ(dev->Lasers[i].LaserName, want[i].name);
        EXPECT_FLOAT_EQ(dev->Lasers[i].LaserWL, want[i].wl);
        EXPECT_EQ(dev->Lasers[i].Count(), 0); // a laser section without keys is still a laser
    }
    // LaserNamesAsArray keeps the section names as written.
    EXPECT_EQ(dev->Lasers.LaserNamesAsArray(),
              QStringList({"405", "405nm", "Violet 405", "B2 488", "UV", "355.5", "594", "Red 639",
                           "IR 915", "L0 488"}));
}

TEST_F(DeviceFileTest, ARepeatedLaserOrBandCountsOnce) {
    // Section names match regardless of case, so [RED 640] repeats [Red 640] and its 710 band is
    // dropped, like the second [488] with its 780=LP.
    const auto dev =
        Read("[Header]\nDeviceName=Twice\n[488]\n530=30\n575=25\n530=40\n[Red 640]\n670=30\n"
             "[488]\n780=LP\n[RED 640]\n710=50\n");
    ASSERT_EQ(dev->Lasers.Count(), 2);
    EXPECT_EQ(dev->Lasers.LaserNamesAsArray(), QStringList({"488", "Red 640"}));
    // The first line of a repeated band holds; a repeated section adds nothing.
    ExpectBands(dev->Lasers[0], {{530, 15, 15, ""}, {575, 12.5f, 12.5f, ""}});
    ExpectBands(dev->Lasers[1], {{670, 15, 15, ""}});
    // Two bands under 488 and one under Red 640.
    EXPECT_EQ(dev->BandCount(), 3);
}

TEST_F(DeviceFileTest, HeaderInAnotherCaseIsAlsoALaser) {
    // The header's values, including the Version that selects the named form, are still read from
    // the lower-case section. Only the name written as Header is kept out of the lasers.
    const auto dev = Read("[header]\nDeviceName=Lower\nVersion=1\nShortPass=380\nLongPass=800\n"
                          "[405]\nBV421=450,50\n");
    EXPECT_EQ(dev->DeviceName, "Lower");
    EXPECT_FLOAT_EQ(dev->ShortPass(), 380);
    ASSERT_EQ(dev->Lasers.Count(), 2);
    const TBandList& header = dev->Lasers[0];
    EXPECT_EQ(header.LaserName, "header");
    // header has no digits, so its wavelength is 0.
    EXPECT_FLOAT_EQ(header.LaserWL, 0);
    // In the named form its numeric entries are bands with DefaultWidth (0) as their width.
    ExpectBands(header, {{1, 0, 0, "Version"}, {380, 0, 0, "ShortPass"}, {800, 0, 0, "LongPass"}});
    EXPECT_EQ(dev->Lasers[1].Count(), 1);
}

TEST_F(DeviceFileTest, MissingHeaderMissingFileAndLongPassWithoutLimit) {
    // Without a header the name is Unknown and LongPass and DefaultWidth are 0. So 530=LP gets an
    // LPWidth of 0 - 530 = -530, still shown as LP.
    const auto dev = Read("[488]\n530=LP\n");
    EXPECT_EQ(dev->DeviceName, "Unknown");
    EXPECT_FLOAT_EQ(dev->LongPass(), 0);
    EXPECT_FLOAT_EQ(dev->DefaultWidth(), 0);
    ExpectBands(dev->Lasers[0], {{530, 0, -530, ""}});
    EXPECT_EQ(dev->Lasers[0][0].WidthToStr(), "LP");

    // A file that does not exist gives the same defaults and no lasers.
    const TDeviceInfo missing(dir.filePath("nothing.ini"));
    EXPECT_EQ(missing.DeviceName, "Unknown");
    EXPECT_EQ(missing.Lasers.Count(), 0);
}

TEST(TBandTest, EdgesWidthsAndWidthTexts) {
    // The width text is SP plus LP rounded half to even, and a half width near zero gives SP or
    // LP. 0.0001 counts as zero but 0.001 does not, so 0.001 + 5 prints as 5.
    const struct {
        float center, sp, lp;
        const char* text;
    } cases[] = {
        {450, 25, 25, "50"},         {450, 12.25f, 12.25f, "24"}, // 24.5 rounds to the even 24
        {450, 12.75f, 12.75f, "26"}, {600, 0, 200, "LP"},
        {600, 0.0001f, 200, "LP"}, // counts as zero
        {400, 20, 0, "SP"},          {400, 20, 0.00009f, "SP"},
        {500, 0.001f, 5, "5"},       {530, 0, -530, "LP"},
    };
    for (const auto& c : cases) {
        const TBand band{c.center, c.sp, c.lp, {}};
        EXPECT_EQ(band.WidthToStr(), c.text) << c.center << " " << c.sp << " " << c.lp;
    }
    TBand band{450, 0, 0, {}};
    // SetWidth splits the width evenly: 25 gives 12.5 on each side and a short edge of 450 - 12.5
    // = 437.5.
    band.SetWidth(25);
    EXPECT_FLOAT_EQ(band.SPWidth, 12.5f);
    EXPECT_FLOAT_EQ(band.LPWidth, 12.5f);
    EXPECT_FLOAT_EQ(band.GetWidth(), 25);
    EXPECT_FLOAT_EQ(band.ShortEdge(), 437.5f);
}

class DeviceFolderTest : public ::testing::Test {
protected:
    // Each test gets a temporary home and program folders set from a fixed executable path. A
    // settings file with ShowWarning=1 is written before the error log starts, and an empty
    // Devices folder is made under the data folder.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        InitProgramFolders("/opt/apps/lumora");
        ASSERT_TRUE(
            lumora::support::WriteFile(common::Folders().IniName, "[Syslog]\nShowWarning=1\n"));
        common::InitErrorLog();
        devices = common::Folders().DataDir + "Devices";
        ASSERT_TRUE(QDir().mkpath(devices));
    }
    // Shuts down in the reverse order of SetUp.
    void TearDown() override {
        common::DoneErrorLog();
        common::DoneProgramFolders();
    }
    static void InitProgramFolders(const QString& exe) { common::InitProgramFolders(exe); }
    // Writes a file under the Devices folder. The name may include a sub folder, which must
    // already exist.
    void Add(const QString& name, const QByteArray& text) {
        ASSERT_TRUE(lumora::support::WriteFile(devices + "/" + name, text));
    }
    lumora::support::TempHome home{QStringLiteral("cfg")};
    QString devices;
};

TEST_F(DeviceFolderTest, ReadsEveryFileInNameOrderButNoHiddenFileOrSubFolder) {
    Add("b.ini", "[Header]\nDeviceName=Beta\n[488]\n530=30\n");
    Add("a.cfg", "[Header]\nDeviceName=Alpha\n[405]\n450=50\n525=50\n");
    // notes.txt has no sections and reads as an Unknown instrument with no bands. .hidden.ini and
    // sub/c.ini are never read.
    Add("notes.txt", "just some words\n");
    Add(".hidden.ini", "[Header]\nDeviceName=Hidden\n");
    ASSERT_TRUE(QDir(devices).mkdir("sub"));
    Add("sub/c.ini", "[Header]\nDeviceName=Sub\n");

    const TDevices list(devices);
    QStringList names;
    list.GetDeviceList(names);
    // Name order puts a.cfg before b.ini before notes.txt, whatever the extension.
    EXPECT_EQ(names, QStringList({"Alpha", "Beta", "Unknown"}));
    EXPECT_EQ(list[0].BandCount(), 2);
    EXPECT_EQ(list[2].BandCount(), 0); // a text without sections
    // GetDeviceListWithNone puts None ahead of the same names.
    list.GetDeviceListWithNone(names);
    EXPECT_EQ(names, QStringList({"None", "Alpha", "Beta", "Unknown"}));
}

TEST_F(DeviceFolderTest, AFileThatFailsIsSkippedWithAWarningAndLaterFilesStillCount) {
    Add("1.ini", "[Header]\nDeviceName=One\n");
    Add("2.ini", "[Header]\nDeviceName=Two\n");
    Add("3.ini", "[Header]\nDeviceName=Three\n");
    // The second argument builds each instrument from its path. It throws for 2.ini, and the list
    // still goes on to 3.ini.
    const TDevices list(devices, [](const QString& file) {
        if (file.endsWith("2.ini"))
            throw Error("Stream Read Error");
        return std::make_unique<TDeviceInfo>(file);
    });
    QStringList names;
    list.GetDeviceList(names);
    EXPECT_EQ(names, QStringList({"One", "Three"}));
    // One warning line, ending in CR LF, gives the file's path and the error's message.
    EXPECT_EQ(common::LogLines()->GetText(),
              "WARNING: Instrument file skipped: " + devices + "/2.ini: Stream Read Error\r\n");
}

TEST_F(DeviceFolderTest, AnUnreadableFileIsSkipped) {
    // Root can read a file without permissions, so the read cannot fail there.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    Add("1.ini", "[Header]\nDeviceName=One\n");
    Add("2.ini", "[Header]\nDeviceName=Two\n");
    // Clearing every permission makes 1.ini unreadable, so the folder yields only Two plus a
    // warning.
    ASSERT_TRUE(QFile::setPermissions(devices + "/1.ini", QFileDevice::Permissions()));
    const TDevices list(devices);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0].DeviceName, "Two");
    EXPECT_TRUE(common::LogLines()->GetText().startsWith("WARNING: Instrument file skipped: "));
}

TEST_F(DeviceFolderTest, NoFolderNameReadsNothingNotTheWorkingFolder) {
    Add("x.ini", "[Header]\nDeviceName=X\n[640]\n670=30\n");
    // The working folder is Devices only while the two lists are built, and it is restored before
    // any check.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(devices));
    const TDevices here(".");
    // An empty folder name reads nothing, although QDir treats an empty path as the working
    // folder.
    const TDevices none{QString()};
    QDir::setCurrent(saved);
    EXPECT_EQ(here.Count(), 1); // the folder does hold an instrument
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(DeviceFolderTest, StartUpReadsTheDataFoldersDevicesFolder) {
    Add("x.ini", "[Header]\nDeviceName=X\n[640]\n670=30\n");
    // InstalledDevices is null until InitInstalledDevices runs, and null again after
    // DoneInstalledDevices.
    EXPECT_EQ(InstalledDevices(), nullptr);
    InitInstalledDevices();
    ASSERT_NE(InstalledDevices(), nullptr);
    ASSERT_EQ(InstalledDevices()->Count(), 1);
    EXPECT_EQ((*InstalledDevices())[0].DeviceName, "X");
    DoneInstalledDevices();
    EXPECT_EQ(InstalledDevices(), nullptr);

    // With the Devices folder gone, start-up still gives a list. It is empty, and its names hold
    // only None.
    ASSERT_TRUE(QDir(devices).removeRecursively());
    InitInstalledDevices();
    ASSERT_NE(InstalledDevices(), nullptr);
    EXPECT_EQ(InstalledDevices()->Count(), 0);
    QStringList names;
    InstalledDevices()->GetDeviceListWithNone(names);
    EXPECT_EQ(names, QStringList({"None"}));
    DoneInstalledDevices();
}

TEST_F(DeviceFolderTest, WrittenInstrumentsReadBackInThePlainForm) {
    // A named-form source whose name holds a path, with SP and LP bands and a [UV] laser that has
    // no bands.
    Add("src.ini", "[Header]\nDeviceName=Out/../Side\nVersion=1\nLongPass=800\nShortPass=380\n"
                   "[405]\nBV421=450,50\nBlue=400,SP\n[640]\nAPC=670,30\nFar=780,LP\n[UV]\n");
    const TDevices list(devices);
    ASSERT_EQ(list.Count(), 1);
    // Unchecking a laser before saving shows that Checked is not written.
    list[0].Lasers[1].Checked = false;
    QTemporaryDir out;
    // Saving uses the plain form, so band names are lost. 400,SP keeps its 380 short edge as sp
    // 20, and 780,LP keeps its 800 long edge as lp 20.
    list.SaveToDir(out.path());
    // The name cannot lead out of the folder.
    const QStringList written = QDir(out.path()).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1);
    EXPECT_FALSE(written[0].contains('/'));
    const TDeviceInfo back(out.filePath(written[0]));
    EXPECT_EQ(back.DeviceName, "Out/../Side");
    EXPECT_FLOAT_EQ(back.LongPass(), 800);
    EXPECT_FLOAT_EQ(back.ShortPass(), 380);
    ASSERT_EQ(back.Lasers.Count(), 2); // a laser without bands writes nothing
    ExpectBands(back.Lasers[0], {{450, 25, 25, ""}, {400, 20, 0, ""}});
    ExpectBands(back.Lasers[1], {{670, 15, 15, ""}, {780, 0, 20, ""}});
    EXPECT_TRUE(back.Lasers[1].Checked); // never read back
}

TEST(SampleInstruments, ShippedDefinitionsLoad) {
    const QString dir = qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/data/Devices";
    const TDevices list(dir);
    // Every file in the shipped folder must load as an instrument.
    ASSERT_EQ(list.Count(), int(QDir(dir).entryList(QDir::Files).size()));
    ASSERT_GE(list.Count(), 4);
    for (const auto& device : list) {
        SCOPED_TRACE(device->DeviceName.toStdString());
        EXPECT_NE(device->DeviceName, "Unknown");
        EXPECT_GT(device->BandCount(), 0);
        for (const auto& laser : device->Lasers) {
            EXPECT_GT(laser->LaserWL, 300);
            // Shipped laser sections are named by their whole wavelength alone.
            EXPECT_EQ(laser->LaserName, QString::number(int(laser->LaserWL)));
            for (const TBand& band : *laser) {
                // Each band has a positive width and lies within the instrument's ShortPass and
                // LongPass.
                EXPECT_GT(band.GetWidth(), 0);
                EXPECT_GE(band.ShortEdge(), device->ShortPass());
                EXPECT_LE(band.Center + band.LPWidth, device->LongPass());
            }
        }
    }
}

TEST(SampleInstruments, ReadTheSameUnderACommaDecimalLocale) {
    const QString dir = qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/data/Devices";
    const TDevices english(dir);
    // The locale switches only after the first read, so english uses the default locale and comma
    // uses the German one.
    const LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    const TDevices comma(dir);
    ASSERT_EQ(comma.Count(), english.Count());
    for (int d = 0; d < english.Count(); ++d) {
        // Laser counts must match before bands are compared laser by laser.
        ASSERT_EQ(comma[d].Lasers.Count(), english[d].Lasers.Count());
        for (int l = 0; l < english[d].Lasers.Count(); ++l) {
            const TBandList& want = english[d].Lasers[l];
            std::vector<BandRow> rows;
            for (const TBand& b : want)
                rows.push_back({b.Center, b.SPWidth, b.LPWidth, nullptr});
            ExpectBands(comma[d].Lasers[l], rows);
            for (int i = 0; i < want.Count(); ++i)
                EXPECT_EQ(comma[d].Lasers[l][i].Name, want[i].Name);
        }
    }
}

} // namespace
