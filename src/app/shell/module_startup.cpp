#include "app/shell/module_startup.h"

#include "app/help/help_window.h"
#include "app/services/manual_server.h"
#include "app/update/update_command.h"

#include "chart/gui/standard_chart_windows.h"
#include "common/blas_binding.h"
#include "common/colour_scale.h"
#include "common/colour_tools.h"
#include "common/error_log.h"
#include "common/gui/ui_services.h"
#include "common/lib_cblas.h"
#include "common/message_bus.h"
#include "common/program_folders.h"
#include "common/random_numbers.h"
#include "common/system_log.h"
#include "common/worker_pool.h"
#include "spectra/device_functions/spectrum_collection.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/gui/structure_pictures.h"
#include "spectra/instruments/device_spectra.h"

#include <cstdio>
#include <exception>

namespace lumora::app {

std::vector<ModuleStep> StartupSteps() {
    using namespace lumora::common;
    return {
        {QStringLiteral("random seeds"), &InitRandomNumbers, [] {}},
        {QStringLiteral("program folders"), [] { InitProgramFolders(); }, &DoneProgramFolders},
        // The IC50 options are written at every exit, after the windows are gone and while the
        // shared settings file is still open; nothing in the program changes them.
        {QStringLiteral("IC50 options"), [] {},
         [] {
             if (IniFile* ini = Folders().DefaultIni.get()) {
                 ini->WriteBool(u"IC50", u"Compute", false);
                 ini->WriteBool(u"IC50", u"LogScale", false);
                 ini->WriteInteger(u"IC50", u"OptAlgo", 0);
             }
         }},
        {QStringLiteral("error log"), &InitErrorLog, &DoneErrorLog},
        // OpenBLAS is optional and nothing calls it; a missing library is not reported. Bound on
        // the first look-up: loading it starts threads that would only wait.
        {QStringLiteral("OpenBLAS binding"),
         [] { LoadCBLASLazily(QStringLiteral("libopenblas.so.0")); },
         [] {
             UnloadCBLAS();
             ClearCBLASLibraryName();
         }},
        {QStringLiteral("BLAS entries"), [] { LoadBLASLazily("libopenblas.so.0"); }, &UnloadBLAS},
        {QStringLiteral("colour tools"), [] { BuildGammaTable(1.0, false); }, [] {}},
        {QStringLiteral("colour scales"), &InitColorScaleTables, [] {}},
        {QStringLiteral("reference library"), &spectra::InitReferenceLibrary,
         &spectra::DoneReferenceLibrary},
        {QStringLiteral("message bus"), &InitMessageBus, &DoneMessageBus},
        // Opened by the first training run; only its release belongs to the sequence.
        {QStringLiteral("measured spectra"), [] {}, &spectra::FreeSpectrumCollectionInstance},
        {QStringLiteral("instrument list"), &spectra::InitInstalledDevices,
         &spectra::DoneInstalledDevices},
        // Before any window exists; the libraries stay loaded until the process ends.
        {QStringLiteral("structure pictures"), &spectra::LoadIndigo, [] {}},
        {QStringLiteral("system log and worker pool"),
         [] {
             const auto show = [](const QString& text) {
                 Ui().ShowMessage(text, MessageKind::Error);
             };
             InitSystemLog(show);
             InitWorkerPool(show);
         },
         [] {
             DoneWorkerPool();
             DoneSystemLog();
         }},
        // The chart editor and snapshot window every chart opens, before any window exists.
        {QStringLiteral("chart windows"), &chart::InstallChartWindows, &chart::RemoveChartWindows},
        // Made on the first use of the Help command; freed before the folders they read.
        {QStringLiteral("manual server and help window"), [] {},
         [] {
             DoneHelpWindow();
             DoneManualServer();
         }},
        // Started by the main window; a check still running at the end is abandoned first.
        {QStringLiteral("update check"), [] {}, &DoneUpdateCheck},
        // The last of the start-up seedings, so draws differ from run to run.
        {QStringLiteral("run-time random seed"), &RandomizeRuntimeGenerator, [] {}},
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
            } catch (const std::exception& e) {
                // Shutting down goes on; the windows are gone, so the terminal hears of it.
                std::fprintf(stderr, "%s: %s\n", qPrintable(step.name), e.what());
            } catch (...) {
                std::fprintf(stderr, "%s: failed\n", qPrintable(step.name));
            }
        }
    }
}

} // namespace lumora::app
