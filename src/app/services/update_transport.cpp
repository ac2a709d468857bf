/*
 * Holds the one shared update transport behind a mutex, made as an HttpsTransport on first need;
 * each HttpsTransport call builds a fresh HttpsClient from the options it is given.
 */
#include "app/services/update_transport.h"

#include <mutex>

namespace lumora::app {

namespace {

std::mutex transportMutex;
std::shared_ptr<const UpdateTransport> transport; // empty: HttpsTransport

} // namespace

QString HttpsTransport::GetText(const QString& url, const HttpsOptions& options) const {
    return HttpsClient(options).GetText(url);
}

void HttpsTransport::Download(const QString& url, const QString& fileName,
                              const HttpsOptions& options) const {
    HttpsClient(options).Download(url, fileName);
}

std::shared_ptr<const UpdateTransport> CurrentUpdateTransport() {
    const std::lock_guard lock(transportMutex);
    if (!transport)
        transport = std::make_shared<HttpsTransport>();
    return transport;
}

std::shared_ptr<const UpdateTransport>
SetUpdateTransport(std::shared_ptr<const UpdateTransport> next) {
    const std::lock_guard lock(transportMutex);
    // A null next leaves the slot empty, so the next CurrentUpdateTransport makes a new
    // HttpsTransport; the replaced pointer goes back to the caller.
    std::swap(transport, next);
    return next;
}

} // namespace lumora::app
