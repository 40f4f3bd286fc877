/*
 * Takes the machine-wide installer mutex by its global name, never waiting.
 */
#include "installer/install_run_lock.h"

const wchar_t kInstallRunMutexName[] = L"Global\\OrmVexInstallRun";

CInstallRunLock::CInstallRunLock() : CHeldMutex(kInstallRunMutexName, 0) {}
