/*
 * Finds a newer release by scanning a web directory listing. ListingTags collects every <...> span
 * naming the product's setup or notes file, and VersionOfTag reads the dotted digit pieces of
 * each. CheckForUpdate keeps the highest version above the current one, with its quoted file name
 * and release notes fetched through the caller's fetch function. CompareVersions orders dotted
 * numbers and reports malformed ones as -2, and Updates gives one shared UpdateState.
 */
#include "app/services/update_check.h"

#include "common/error_log.h"

#include <QRegularExpression>
#include <exception>
#include <optional>

namespace lumora::app {

namespace {

bool AllDigits(const QString& s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The text between the first two double quotes, or nothing when there are fewer than two.
std::optional<QString> FirstQuoted(const QString& tag) {
    const QStringList pieces = tag.split(u'"');
    if (pieces.size() < 3)
        return std::nullopt;
    return pieces[1];
}

} // namespace

// A function-local static, created on the first call, with its initialisation made thread-safe by
// the language.
UpdateState& Updates() {
    static UpdateState state;
    return state;
}

// Compares field by field up to the shorter length, so "1.2" and "1.2.0" give 0 and "2.10" against
// "2.9" gives 1; an empty, non-digit or too large field gives -2, e.g. "1.a".
int CompareVersions(const QString& a, const QString& b) {
    const QStringList pa = a.split(u'.');
    const QStringList pb = b.split(u'.');
    const qsizetype n = std::min(pa.size(), pb.size());
    if (n == 0)
        return -2;
    for (qsizetype i = 0; i < n; ++i) {
        if (!AllDigits(pa[i]) || !AllDigits(pb[i]))
            return -2;
        bool okA = false, okB = false;
        const int va = pa[i].toInt(&okA);
        const int vb = pb[i].toInt(&okB);
        if (!okA || !okB)
            return -2; // beyond a 32-bit integer
        if (va != vb)
            return va > vb ? 1 : -1;
    }
    return 0;
}

// Tags are whole spans from "<" to ">", matched case-insensitively against PRODUCT_SETUP and
// PRODUCT_NOTES; a span containing both is listed twice, and an unclosed "<" ends the scan.
QStringList ListingTags(const QString& html, const QString& product) {
    const QString setup = product.toUpper() + QStringLiteral("_SETUP");
    const QString notes = product.toUpper() + QStringLiteral("_NOTES");
    QStringList tags;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = html.indexOf(u'<', from);
        if (open < 0)
            break;
        const qsizetype close = html.indexOf(u'>', open + 1);
        if (close < 0)
            break;
        const QString tag = html.mid(open, close - open + 1);
        const QString upper = tag.toUpper();
        if (upper.contains(setup))
            tags << tag;
        if (upper.contains(notes))
            tags << tag;
        from = close + 1;
    }
    return tags;
}

// Keeps the dot-separated pieces that are all digits, e.g. <a href="X_SETUP.2.4.1.exe"> gives
// "2.4.1"; a tag with none gives an empty text, which CompareVersions answers with -2.
QString VersionOfTag(const QString& tag) {
    QStringList digits;
    for (const QString& piece : tag.split(u'.'))
        if (AllDigits(piece))
            digits << piece;
    return digits.join(u'.');
}

// Refuses names that could point outside one folder: separators, a drive colon, control
// characters, "." and "..".
bool IsBareFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 32)
            return false;
    return true;
}

QString ListURL(const QString& baseURL, const QString& product, const QString& subDir) {
    // Ends with "/", so CheckForUpdate appends a listed file name directly.
    return baseURL + u'/' + product + u'/' + subDir + u'/';
}

UpdateFindings CheckForUpdate(const QString& listURL, const QString& product,
                              const QString& currentVersion, const FetchText& fetch) {
    UpdateFindings found;
    try {
        const QString listing = fetch(listURL);
        // An empty listing means no update and carries no error.
        if (listing.isEmpty())
            return found;
        const QStringList tags = ListingTags(listing, product);
        // Only versions above the current one are taken, and each one taken raises the bar, so the
        // highest wins whatever the listing order.
        QString best = currentVersion.trimmed();
        for (const QString& tag : tags) {
            // Tags naming .TXT files are notes, not setups, so they never supply a version.
            if (tag.toUpper().contains(QLatin1String(".TXT")))
                continue;
            const QString version = VersionOfTag(tag);
            const int c = CompareVersions(version, best);
            if (c > 0) {
                best = version;
                const std::optional<QString> file = FirstQuoted(tag);
                // The name goes into a local path: only a bare file name is offered.
                if (!file || !IsBareFileName(*file)) {
                    // best stays raised even though the name is refused, so a lower tag with a
                    // valid name cannot win afterwards.
                    found.DownloadURL.clear();
                    continue;
                }
                found.SetupFile = *file;
                found.DownloadURL = listURL + *file;
                found.NotesURL.clear();
                found.ReleaseNotes.clear();
                // Every notes tag is fetched in turn, so the last one with a quoted name decides
                // NotesURL and ReleaseNotes; a failing fetch only replaces the notes text.
                for (const QString& notesTag : tags) {
                    if (!notesTag.toUpper().contains(QLatin1String("_NOTES.TXT")))
                        continue;
                    const std::optional<QString> notesFile = FirstQuoted(notesTag);
                    if (!notesFile)
                        continue; // no file named in it
                    found.NotesURL = listURL + *notesFile;
                    try {
                        found.ReleaseNotes = fetch(found.NotesURL);
                    } catch (...) {
                        found.ReleaseNotes = QStringLiteral("No Release Notes");
                    }
                }
            } else if (c == -2) {
                // Logged once for each malformed tag, including one without digits, and the scan
                // goes on.
                common::ErrorMessage(QStringLiteral("Version Format Error (FYI)"));
            }
        }
    } catch (const std::exception& e) {
        common::WarningMessage(QStringLiteral("Cannot check for update") +
                               QString::fromUtf8(e.what()));
        // A failed listing fetch resets every finding and marks DownloadURL with "Error", so a
        // failed check differs from finding no update.
        found = UpdateFindings{};
        found.DownloadURL = QStringLiteral("Error");
        found.ErrorText = QString::fromUtf8(e.what());
    } catch (...) {
        common::WarningMessage(QStringLiteral("Cannot check for update"));
        found = UpdateFindings{};
        found.DownloadURL = QStringLiteral("Error");
    }
    return found;
}

} // namespace lumora::app
