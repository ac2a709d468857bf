/*
 * Tests the update check's pure helpers (version comparison, tag scanning, version extraction,
 * file-name checks) and CheckForUpdate. CheckForUpdate fetches a listing page through an injected
 * fetch function, picks the newest setup file that is newer than the current version, and fetches
 * its release notes. FakeServer stands in for the network: it maps URLs to page text, records
 * every URL asked and throws for unknown ones, so each case controls exactly what the check sees.
 * The last test drives StartUpdateCheck and shows that the findings of an abandoned check are
 * discarded.
 */
#include "app/services/update_check.h"
#include "app/update/update_command.h"
#include "common/error.h"
#include "common/error_log.h"
#include "gtest_qt.h"
#include "support/recording_ui_scope.h"

#include <QMap>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumora::app;

namespace {

// -2 marks an unusable side: empty, non-numeric, negative, an empty component or a number too
// large. Components compare as numbers, so 2.3 < 2.26 and 007 == 7. Only as many components as the
// shorter side has are compared, so 2.26.1 vs 2.26 gives 0 and 3 vs 2.99 gives 1.
TEST(UpdateCheck, CompareVersions) {
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    const Case cases[] = {
        {"2.27", "2.26", 1},   {"2.26", "2.26", 0}, {"2.3", "2.26", -1},
        {"2.x", "2.26", -2},   {"", "2.26", -2},    {"2.26", "", -2},
        {"2.26.1", "2.26", 0}, {"3", "2.99", 1},    {"2.26", "2.26.9", 0},
        {"10.0", "9.9", 1},    {"2.-1", "2.1", -2}, {"99999999999.0", "1.0", -2},
        {"2..3", "2.1.3", -2}, {"007", "7", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersions(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

TEST(UpdateCheck, TagsAndVersions) {
    const QString html = "<html><body><a href=\"Lumora_Setup.2.27.exe\">Lumora_Setup.2.27.exe</a>"
                         "<A HREF=\"LUMORA_NOTES.TXT\">notes</A><a href=\"Other_Setup.9.exe\">"
                         "<a href=\"x\" title=\"lumora_setup and lumora_notes\"></body></html>";
    // A tag is listed once for each case-insensitive match of the name inside it. The title tag
    // with two matches therefore appears twice, and the Other_Setup tag, with none, does not
    // appear.
    EXPECT_EQ(ListingTags(html, "Lumora"),
              QStringList({"<a href=\"Lumora_Setup.2.27.exe\">", "<A HREF=\"LUMORA_NOTES.TXT\">",
                           "<a href=\"x\" title=\"lumora_setup and lumora_notes\">",
                           "<a href=\"x\" title=\"lumora_setup and lumora_notes\">"}));
    // As these cases show, the version is the text between the first and the last dot of the tag.
    // With an underscore before 2.27 the first dot follows the 2, leaving 27, and a name with a
    // single dot yields nothing.
    EXPECT_EQ(VersionOfTag("<a href=\"Lumora_Setup.2.27.exe\">"), "2.27");
    EXPECT_EQ(VersionOfTag("<a href=\"Lumora_Setup_2.27.exe\">"), "27");
    EXPECT_EQ(VersionOfTag("<a href=\"Lumora_Setup.exe\">"), "");
    // The third part is empty here, which gives the double slash that kList below copies.
    EXPECT_EQ(ListURL("https://h/d", "Lumora", ""), "https://h/d/Lumora//");
}

// Only a single plain name passes. Either kind of separator, a drive colon, a newline, and the
// names empty, . and .. are refused, while a doubled dot inside a name is allowed.
TEST(UpdateCheck, BareFileNames) {
    for (const char* good : {"Lumora_Setup.2.27.exe", "a b.deb", "x..y"})
        EXPECT_TRUE(IsBareFileName(good)) << good;
    for (const char* bad :
         {"", ".", "..", "../x.exe", "a/b.exe", "a\\b.exe", "C:x.exe", "/etc/passwd", "x\ny"})
        EXPECT_FALSE(IsBareFileName(bad)) << bad;
}

// A fake server: address -> text; a missing address raises.
struct FakeServer {
    QMap<QString, QString> pages;
    // Every URL requested, in order, including those that threw.
    QStringList asked;
    // The returned function captures this, so the FakeServer must outlive every call to it. An
    // unknown URL throws lumora::Error with 404 and the URL, which the failure test below shows
    // becomes DownloadURL Error.
    FetchText Fetch() {
        return [this](const QString& url) {
            asked << url;
            if (!pages.contains(url))
                throw lumora::Error("404 " + url);
            return pages.value(url);
        };
    }
};

const QString kList = "https://h/Lumora//";

// Wraps each name in a quoted href anchor, one per line, as a directory listing would.
QString Listing(const QStringList& files) {
    QString html = "<html><body><pre>";
    for (const QString& f : files)
        html += "<a href=\"" + f + "\">" + f + "</a>\n";
    return html + "</pre></body></html>";
}

// 2.28 wins over 2.27 and 2.25 regardless of listing order, and a current version padded with
// spaces still compares as 2.26. The notes file is fetched from the same folder as the setup file.
TEST(UpdateCheck, TheNewestSetupFileWins) {
    FakeServer server;
    server.pages[kList] = Listing({"Lumora_Setup.2.25.exe", "Lumora_Setup.2.28.exe",
                                   "Lumora_Setup.2.27.exe", "Lumora_Notes.txt"});
    server.pages[kList + "Lumora_Notes.txt"] = "What is new";
    const UpdateFindings f = CheckForUpdate(kList, "Lumora", " 2.26 ", server.Fetch());
    EXPECT_EQ(f.SetupFile, "Lumora_Setup.2.28.exe");
    EXPECT_EQ(f.DownloadURL, kList + "Lumora_Setup.2.28.exe");
    EXPECT_EQ(f.NotesURL, kList + "Lumora_Notes.txt");
    EXPECT_EQ(f.ReleaseNotes, "What is new");
}

// An equal version is not newer, so 2.26 on the server offers nothing.
TEST(UpdateCheck, NothingNewerOffersNothing) {
    FakeServer server;
    server.pages[kList] = Listing({"Lumora_Setup.2.25.exe", "Lumora_Setup.2.26.exe"});
    const UpdateFindings f = CheckForUpdate(kList, "Lumora", "2.26", server.Fetch());
    EXPECT_EQ(f.DownloadURL, "");
    EXPECT_EQ(f.SetupFile, "");
}

TEST(UpdateCheck, TagsThatCannotBeOffered) {
    struct Case {
        QString listing;
        QString download;
    };
    // The last two cases contrast tags: an unquoted 2.30 tag still counts as a known newer version
    // and cancels the 2.27 offer, while a tag whose version does not parse is ignored and 2.27
    // stays offered.
    const Case cases[] = {
        // no quoted file name
        {"<a href=Lumora_Setup.2.30.exe>", ""},
        // a text file named like a setup file is never a candidate
        {Listing({"Lumora_Setup.2.30.txt"}), ""},
        // names that are not bare file names never reach a path
        {Listing({"../Lumora_Setup.2.30.exe"}), ""},
        {Listing({"sub/Lumora_Setup.2.30.exe"}), ""},
        {Listing({"https://elsewhere.example/Lumora_Setup.2.30.exe"}), ""},
        // a newer unusable tag withdraws an older offer, as a newer version is known
        {Listing({"Lumora_Setup.2.27.exe"}) + "<a href=Lumora_Setup.2.30.exe>", ""},
        {Listing({"Lumora_Setup.2.27.exe", "Lumora_Setup.x.exe"}), kList + "Lumora_Setup.2.27.exe"},
    };
    // A fresh server for each case, so no page carries over between cases.
    for (const Case& c : cases) {
        FakeServer server;
        server.pages[kList] = c.listing;
        EXPECT_EQ(CheckForUpdate(kList, "Lumora", "2.26", server.Fetch()).DownloadURL, c.download)
            << c.listing.toStdString();
    }
}

// Without a notes file in the listing, both fields stay empty. Once the listing names one, its URL
// is set even though fetching it fails, and the text falls back to No Release Notes.
TEST(UpdateCheck, ReleaseNotes) {
    FakeServer server;
    server.pages[kList] = Listing({"Lumora_Setup.2.27.exe"});
    UpdateFindings f = CheckForUpdate(kList, "Lumora", "2.26", server.Fetch());
    EXPECT_EQ(f.NotesURL, "");
    EXPECT_EQ(f.ReleaseNotes, "");

    server.pages[kList] = Listing({"Lumora_Setup.2.27.exe", "Lumora_Notes.txt"});
    f = CheckForUpdate(kList, "Lumora", "2.26", server.Fetch());
    EXPECT_EQ(f.NotesURL, kList + "Lumora_Notes.txt");
    EXPECT_EQ(f.ReleaseNotes, "No Release Notes");
}

// The error log is set up first so the count of its lines can be compared, and it is torn down at
// the end.
TEST(UpdateCheck, FailuresGiveErrorAndAreLogged) {
    lumora::common::InitErrorLog();
    FakeServer server; // the listing itself is missing
    // A listing that cannot be fetched does not throw out of CheckForUpdate; it marks DownloadURL
    // with the word Error.
    EXPECT_EQ(CheckForUpdate(kList, "Lumora", "2.26", server.Fetch()).DownloadURL, "Error");

    // An empty listing is not a failure: it simply offers nothing.
    server.pages[kList] = "";
    EXPECT_EQ(CheckForUpdate(kList, "Lumora", "2.26", server.Fetch()).DownloadURL, "");

    const int before = lumora::common::LogLines()->Count();
    // A setup name whose version does not parse offers nothing but adds exactly one error line to
    // the log.
    server.pages[kList] = Listing({"Lumora_Setup.beta.exe"});
    EXPECT_EQ(CheckForUpdate(kList, "Lumora", "2.26", server.Fetch()).DownloadURL, "");
    ASSERT_EQ(lumora::common::LogLines()->Count(), before + 1);
    EXPECT_TRUE(
        lumora::common::LogLines()->GetText().contains("ERROR: Version Format Error (FYI)"));
    lumora::common::DoneErrorLog();
}

} // namespace

namespace {

// Listings cut anywhere (a connection that broke off) give tags and versions without failing.
TEST(UpdateCheck, CutListingsAreScannedSafely) {
    const QString listing =
        Listing({"Lumora_Setup.2.25.exe", "Lumora_Setup.2.28.exe", "Lumora_Notes.txt"});
    // cut runs from 0 to the full size inclusive, covering both the empty listing and the whole
    // listing. Every prefix must give either no offer or exactly the 2.28 URL, never a shortened
    // file name.
    for (qsizetype cut = 0; cut <= listing.size(); ++cut) {
        FakeServer server;
        server.pages[kList] = listing.left(cut);
        server.pages[kList + "Lumora_Notes.txt"] = "notes";
        const UpdateFindings f = CheckForUpdate(kList, "Lumora", "2.26", server.Fetch());
        EXPECT_TRUE(f.DownloadURL.isEmpty() || f.DownloadURL == kList + "Lumora_Setup.2.28.exe")
            << cut;
    }
}

} // namespace

namespace {

// A check abandoned at program end (or by a test) may already have posted its findings: they
// must not reach the state of a later check.
TEST(UpdateCommand, FindingsOfAnAbandonedCheckAreDropped) {
    lumora::support::RecordingUiScope ui;
    // Port 1 on loopback gives the check an address it fails on.
    StartUpdateCheck(QStringLiteral("https://127.0.0.1:1"), QStringLiteral("Lumora"), QString());
    EXPECT_TRUE(UpdateCheckRunning());
    // Wait until the check has failed and posted what it found, then abandon it.
    QTest::qSleep(1500);
    DoneUpdateCheck();
    EXPECT_FALSE(UpdateCheckRunning());
    QTest::qWait(100); // the posted findings are delivered now
    // A failed check yields Error in DownloadURL, so staying empty shows the queued findings were
    // dropped. QuietCheck also keeps its value and the UI is never called.
    EXPECT_TRUE(Updates().Found.DownloadURL.isEmpty());
    EXPECT_TRUE(Updates().QuietCheck);
    EXPECT_TRUE(ui->Calls().empty());
}

} // namespace
