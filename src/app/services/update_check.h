#pragma once
// The update check: reads the directory listing of the program's download folder, finds the
// newest setup file newer than the running version and its release notes. The network part
// runs on a thread of its own; the findings go to the main thread, which alone keeps the
// program's update state.
#include <QString>
#include <QStringList>
#include <functional>

namespace lumora::app {

// What one check found. DownloadURL is empty when nothing is newer and "Error" after a failure.
struct UpdateFindings {
    QString DownloadURL;
    QString SetupFile;
    QString NotesURL;
    QString ReleaseNotes;
    QString ErrorText; // why a check failed (DownloadURL "Error"); empty otherwise
};

// The program's update state (main thread only).
struct UpdateState {
    QString BaseURL;
    QString Product;
    QString SubDir;
    QString CurrentVersion; // set by the main window before the first check
    UpdateFindings Found;
    // True until the first check that found nothing or the first update dialog: while true, a
    // check that finds nothing says nothing.
    bool QuietCheck = true;
};
UpdateState& Updates();

// Compares dotted decimal versions piece by piece over the shorter one's pieces: 1, 0 or -1;
// -2 when either has no pieces or a piece that is not all decimal digits.
int CompareVersions(const QString& a, const QString& b);

// The tags of a listing (angle brackets included) that name the product's setup files and
// notes: a tag holding "<Product>_Setup" is taken once, and once more when it also holds
// "<Product>_Notes" (ASCII case ignored).
QStringList ListingTags(const QString& html, const QString& product);
// The digits-only pieces between the dots of a tag, joined with dots.
QString VersionOfTag(const QString& tag);
// True for a file name without any folder part, safe to put into a path.
bool IsBareFileName(const QString& name);

// The listing's address: BaseURL/Product/SubDir/ .
QString ListURL(const QString& baseURL, const QString& product, const QString& subDir);

// Fetches a text by address; raises lumora::Error on failure.
using FetchText = std::function<QString(const QString& url)>;

// The network part of a check (any thread). Failures are logged, never raised: they give
// DownloadURL "Error".
UpdateFindings CheckForUpdate(const QString& listURL, const QString& product,
                              const QString& currentVersion, const FetchText& fetch);

} // namespace lumora::app
