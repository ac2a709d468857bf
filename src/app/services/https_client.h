#pragma once
// HTTPS requests for the update check, on libcurl: HTTPS only (redirects too), certificates
// and host names verified, time-outs on connecting and on a stalled answer, and only a 2xx
// answer counts. Blocking; meant for a thread of its own.
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

namespace lumora::app {

struct HttpsOptions {
    // A PEM file of the certificate authorities to trust; empty: the system's.
    QString caFile;
    long connectTimeoutMs = 15000;
    // The answer fails when no byte arrives for this long.
    long responseTimeoutMs = 15000;
    // Raised by another thread to abandon the request.
    const std::atomic<bool>* cancel = nullptr;
    // Bytes received so far and expected in all (0 when unknown); called on the request's thread.
    std::function<void(int64_t received, int64_t total)> progress;
};

class HttpsClient {
public:
    explicit HttpsClient(HttpsOptions options = {});

    // The body of the answer, decoded by the charset the answer declares (UTF-8 when none).
    // Raises lumora::Error for an address that is not https, a failed connection or
    // certificate check, a cancelled request or an answer outside 2xx.
    QString GetText(const QString& url) const;
    // Writes the body into fileName: whole (temporary file, then rename) and only for a 2xx
    // answer; on any failure fileName is left as it was. Raises as GetText does, and when the
    // file cannot be written.
    void Download(const QString& url, const QString& fileName) const;

private:
    HttpsOptions options_;
};

} // namespace lumora::app
