// The installer's application object: the fonts, then the setup window, modally;
// the process ends when that window closes.
#pragma once
#include "framework/app.h"

class COrmVexSetupApp : public CWinApp {
public:
    BOOL InitInstance() override;
    // 0 after a run that succeeded; the code of its kind of failure after an unattended
    // or silent run that failed (installer/run_failure.h).
    int ExitInstance() override { return exitCode_; }

private:
    int exitCode_ = 0;
};
