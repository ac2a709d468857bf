#pragma once
// The road from the update check and the update dialog to the update server. The program goes
// over HTTPS (HttpsClient); a program that must stay off the network (the test programs) puts a
// transport of its own in its place before any check starts.
// Threading: the transport is chosen on the main thread when a check or a download starts, and
// that one is then called on the check's or the download's thread; it must be thread-safe.
#include "app/services/https_client.h"

#include <QString>
#include <memory>

namespace lumora::app {

class UpdateTransport {
public:
    virtual ~UpdateTransport() = default;
    // As HttpsClient::GetText and HttpsClient::Download with these options: raise lumora::Error
    // on failure.
    virtual QString GetText(const QString& url, const HttpsOptions& options) const = 0;
    virtual void Download(const QString& url, const QString& fileName,
                          const HttpsOptions& options) const = 0;
};

// The program's transport: every request through HttpsClient.
class HttpsTransport final : public UpdateTransport {
public:
    QString GetText(const QString& url, const HttpsOptions& options) const override;
    void Download(const QString& url, const QString& fileName,
                  const HttpsOptions& options) const override;
};

// The transport of the checks and downloads started from now on: HttpsTransport unless replaced.
std::shared_ptr<const UpdateTransport> CurrentUpdateTransport();
// Puts next in place (nullptr: HttpsTransport) and gives back the one it replaces. A check or a
// download already under way goes on with the transport it started with.
std::shared_ptr<const UpdateTransport>
SetUpdateTransport(std::shared_ptr<const UpdateTransport> next);

} // namespace lumora::app
