// The directory listing of the download folder as the update check reads it (the same bytes
// also serve as the release notes). Whatever the listing holds, an offered setup file is a bare
// file name inside the listed folder.
#include "app/services/update_check.h"
#include "fuzz_support.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString listing = QString::fromUtf8(fuzz::Bytes(data, size));
    const QString listURL = app::ListURL(QStringLiteral("https://example.invalid/download"),
                                         QStringLiteral("Lumora"), QStringLiteral("linux"));
    const app::UpdateFindings found = app::CheckForUpdate(
        listURL, QStringLiteral("Lumora"), QStringLiteral("2.26"), [&](const QString& url) {
            if (url != listURL && size % 2 == 1)
                throw lumora::Error(QStringLiteral("404"));
            return listing;
        });
    if (!found.DownloadURL.isEmpty() &&
        (!app::IsBareFileName(found.SetupFile) || found.DownloadURL != listURL + found.SetupFile))
        std::abort();
    return 0;
}
