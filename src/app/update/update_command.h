#pragma once
// The update command: starts a check on a thread of its own and hands its findings to the main
// thread, which says "No new updates", stays silent or offers the update dialog.
#include "app/services/update_check.h"

#include <QString>

namespace lumora::app {

// The update server's base address: key "URL" of section "Update" of the shared settings file,
// "https://download.lumora.example" when not set.
QString UpdateServerURL();
// A PEM file of certificate authorities for the update server (key "CAFile" of section
// "Update"); empty: the system's.
QString UpdateCAFile();

// Starts one check of BaseURL/Product/SubDir/ unless a check (with its dialog) is still under
// way, which a second request leaves alone. userAsked: the user pressed the button, so the check
// answers in every case (also "No new updates" while quiet, and a failure with its reason); a
// request left alone that the user made makes the running check answer so.
void StartUpdateCheck(const QString& baseURL, const QString& product, const QString& subDir,
                      bool userAsked = false);
bool UpdateCheckRunning();
// The main-thread step after a check: keeps the findings, then reports them (see userAsked).
void UpdateDownload(const UpdateFindings& found, bool userAsked = false);
// Program end: abandons a running check and waits for its thread.
void DoneUpdateCheck();

} // namespace lumora::app
