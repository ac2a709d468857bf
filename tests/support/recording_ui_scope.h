#pragma once
// Installs RecordingUiServices (the test double of the UI services) for one test and puts the
// previous services back at its end.
#include "common/gui/ui_services.h"

#include <memory>

namespace lumora::support {

class RecordingUiScope {
public:
    RecordingUiScope() {
        auto recorder = std::make_unique<lumora::common::RecordingUiServices>();
        ui_ = recorder.get();
        previous_ = lumora::common::SetUiServices(std::move(recorder));
    }
    ~RecordingUiScope() { lumora::common::SetUiServices(std::move(previous_)); }
    RecordingUiScope(const RecordingUiScope&) = delete;
    RecordingUiScope& operator=(const RecordingUiScope&) = delete;

    lumora::common::RecordingUiServices& operator*() const { return *ui_; }
    lumora::common::RecordingUiServices* operator->() const { return ui_; }

private:
    lumora::common::RecordingUiServices* ui_;
    std::unique_ptr<lumora::common::UiServices> previous_;
};

} // namespace lumora::support
