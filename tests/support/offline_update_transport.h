#pragma once
// Keeps a test program off the network: the update check and the update dialog get a transport
// that answers every request with a failure and only notes its address. The test entry point of
// the window tests installs one for the whole run, since every main window starts a check;
// UpdateTransportScope puts another in place for one test (the real HTTPS transport for the tests
// that talk to a local server).
#include "app/services/update_transport.h"
#include "common/error.h"

#include <QStringList>
#include <memory>
#include <mutex>

namespace lumora::support {

class OfflineUpdateTransport final : public lumora::app::UpdateTransport {
public:
    QString GetText(const QString& url, const lumora::app::HttpsOptions&) const override {
        Refuse(url);
    }
    void Download(const QString& url, const QString&,
                  const lumora::app::HttpsOptions&) const override {
        Refuse(url);
    }
    // The addresses asked for so far, oldest first.
    QStringList Requests() const {
        const std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    [[noreturn]] void Refuse(const QString& url) const {
        {
            const std::lock_guard lock(mutex_);
            requests_.append(url);
        }
        throw lumora::Error(QStringLiteral("No network in the tests: ") + url);
    }

    mutable std::mutex mutex_;
    mutable QStringList requests_;
};

// The installed offline transport of this test program, or nullptr when another is in place.
inline std::shared_ptr<const OfflineUpdateTransport> InstalledOfflineTransport() {
    return std::dynamic_pointer_cast<const OfflineUpdateTransport>(
        lumora::app::CurrentUpdateTransport());
}

class UpdateTransportScope {
public:
    explicit UpdateTransportScope(std::shared_ptr<const lumora::app::UpdateTransport> transport)
        : previous_(lumora::app::SetUpdateTransport(std::move(transport))) {}
    ~UpdateTransportScope() { lumora::app::SetUpdateTransport(std::move(previous_)); }
    UpdateTransportScope(const UpdateTransportScope&) = delete;
    UpdateTransportScope& operator=(const UpdateTransportScope&) = delete;

private:
    std::shared_ptr<const lumora::app::UpdateTransport> previous_;
};

} // namespace lumora::support
