#include "app/module_startup.h"

#include "common/colour_tools.h"
#include "common/error_log.h"
#include "common/program_folders.h"
#include "spectra/dye_library.h"
#include "spectra/spectrum_collection.h"

namespace lumora::app {

std::vector<ModuleStep> StartupSteps() {
    using namespace lumora::common;
    return {
        // The random generators get their seeds here once the random-number module exists.
        {QStringLiteral("random seeds"), [] {}, [] {}},
        {QStringLiteral("colour tools"), [] { BuildGammaTable(1.0, false); }, [] {}},
        {QStringLiteral("program folders"), [] { InitProgramFolders(); }, &DoneProgramFolders},
        {QStringLiteral("error log"), &InitErrorLog, &DoneErrorLog},
        {QStringLiteral("reference library"), &spectra::InitReferenceLibrary,
         &spectra::DoneReferenceLibrary},
        // Opened by the first training run; only its release belongs to the sequence.
        {QStringLiteral("measured spectra"), [] {}, &spectra::FreeSpectrumCollectionInstance},
    };
}

ModuleLifetime::ModuleLifetime(std::vector<ModuleStep> steps) : steps_(std::move(steps)) {
    try {
        for (; started_ < steps_.size(); ++started_)
            if (steps_[started_].start)
                steps_[started_].start();
    } catch (...) {
        StopStarted();
        throw;
    }
}

ModuleLifetime::~ModuleLifetime() {
    StopStarted();
}

void ModuleLifetime::StopStarted() noexcept {
    while (started_ > 0) {
        const ModuleStep& step = steps_[--started_];
        if (step.stop) {
            try {
                step.stop();
            } catch (...) {
                // Shutting down goes on; there is nobody left to tell.
            }
        }
    }
}

} // namespace lumora::app
