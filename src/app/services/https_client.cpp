/*
 * Runs blocking HTTPS GET requests through libcurl for HttpsClient. Get sets up one easy handle
 * (https only, verified peer and host, time-outs, callbacks), performs it, and passes each
 * received chunk to a sink function through WriteBody; Progress checks for cancellation and
 * reports progress. GetText gathers the chunks in memory and decodes them by the answer's charset,
 * and Download streams them into a WholeFileWriter that is committed only after Get returns. Every
 * failure is raised as Error.
 */
#include "app/services/https_client.h"

#include "common/error.h"
#include "common/whole_file_writer.h"

#include <QFile>
#include <QStringDecoder>
#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace lumora::app {

namespace {

// curl_global_init must run before any handle is made; call_once makes the first requests from
// several threads run it exactly once.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

struct Transfer {
    const HttpsOptions* options = nullptr;
    std::function<bool(const char*, size_t)> sink; // false: stop (a write failed)
};

// Returning fewer bytes than were given makes libcurl abort the transfer with a write error, so a
// sink that returns false fails the request and Get raises.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    return t->sink(data, n) ? n : 0;
}

// A nonzero return aborts the transfer, so a cancel flag raised by another thread ends the request
// at the next progress call.
int Progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->options->cancel && t->options->cancel->load())
        return 1; // abort
    if (t->options->progress)
        t->options->progress(int64_t(now), int64_t(total));
    return 0;
}

bool IsHttps(const QString& url) {
    return url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Every option is checked: a library that refuses one (an older libcurl without the https-only
// rule, a value out of range) must fail the request, never run it without the rule.
template <typename T> void SetOption(CURL* c, CURLoption option, T value) {
    const CURLcode code = curl_easy_setopt(c, option, value);
    if (code == CURLE_OK)
        return;
    const curl_easyoption* known = curl_easy_option_by_id(option);
    throw Error(QStringLiteral("The HTTPS library refused the option %1: %2")
                    .arg(known ? QLatin1String(known->name) : QLatin1String("?"),
                         QLatin1String(curl_easy_strerror(code))));
}

// Runs one GET; the body goes to sink. Returns the answer's content type.
QString Get(const HttpsOptions& options, const QString& url,
            std::function<bool(const char*, size_t)> sink) {
    if (!IsHttps(url))
        throw Error(QStringLiteral("Only https addresses are allowed: ") + url);
    InitCurlOnce();
    CurlHandle curl(curl_easy_init());
    if (!curl)
        throw Error("Cannot start an HTTPS request");
    Transfer transfer{&options, std::move(sink)};
    const QByteArray address = url.toUtf8();
    const QByteArray caFile = options.caFile.toLocal8Bit();
    CURL* c = curl.get();
    SetOption(c, CURLOPT_URL, address.constData());
    SetOption(c, CURLOPT_PROTOCOLS_STR, "https");
    SetOption(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    SetOption(c, CURLOPT_FOLLOWLOCATION, 1L);
    SetOption(c, CURLOPT_MAXREDIRS, 10L);
    SetOption(c, CURLOPT_SSL_VERIFYPEER, 1L);
    SetOption(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        SetOption(c, CURLOPT_CAINFO, caFile.constData());
    SetOption(c, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    SetOption(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // The transfer fails when it averages under 1 byte per second for this many whole seconds:
    // 15000 ms gives 15, and 500 ms is rounded up to 1.
    SetOption(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, options.responseTimeoutMs / 1000));
    // Keeps libcurl from using signals for its time-outs, which matters because requests run on
    // threads of their own.
    SetOption(c, CURLOPT_NOSIGNAL, 1L);
    SetOption(c, CURLOPT_USERAGENT, "Lumora");
    SetOption(c, CURLOPT_WRITEFUNCTION, &WriteBody);
    SetOption(c, CURLOPT_WRITEDATA, &transfer);
    SetOption(c, CURLOPT_XFERINFOFUNCTION, &Progress);
    SetOption(c, CURLOPT_XFERINFODATA, &transfer);
    SetOption(c, CURLOPT_NOPROGRESS, 0L);
    // Must outlive curl_easy_perform; libcurl writes a more specific message here than
    // curl_easy_strerror gives.
    char errorText[CURL_ERROR_SIZE] = {};
    SetOption(c, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK) {
        const QString detail = errorText[0] ? QString::fromLocal8Bit(errorText)
                                            : QString::fromLatin1(curl_easy_strerror(result));
        throw Error(detail + QStringLiteral(" (") + url + u')');
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // libcurl does not fail a 404 or 500 by itself. After redirects, this is the status of the
    // last answer.
    if (status < 200 || status > 299)
        throw Error(QStringLiteral("The server answered %1 (%2)").arg(status).arg(url));
    const char* type = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type);
    return type ? QString::fromLatin1(type) : QString();
}

QString DecodeBody(const QByteArray& body, const QString& contentType) {
    // "text/html; charset=\"ISO-8859-1\"; x" yields ISO-8859-1 once cut at ';', trimmed and
    // unquoted. A name the decoder does not know falls back to UTF-8.
    const qsizetype at = contentType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString charset = contentType.mid(at + 8).section(u';', 0, 0).trimmed();
        charset.remove(u'"');
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

} // namespace

HttpsClient::HttpsClient(HttpsOptions options) : options_(std::move(options)) {}

QString HttpsClient::GetText(const QString& url) const {
    QByteArray body;
    const QString type = Get(options_, url, [&body](const char* data, size_t n) {
        body.append(data, qsizetype(n));
        return true;
    });
    return DecodeBody(body, type);
}

void HttpsClient::Download(const QString& url, const QString& fileName) const {
    // When Get raises, Commit is skipped, so the partly written temporary file never takes
    // fileName's place.
    common::WholeFileWriter file(fileName);
    file.Open();
    QIODevice& device = file.Device();
    Get(options_, url, [&device](const char* data, size_t n) {
        // A short write returns false, which stops the transfer.
        return device.write(data, qint64(n)) == qint64(n);
    });
    file.Commit();
}

} // namespace lumora::app
