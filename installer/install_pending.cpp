/*
 * Records an unfinished new installation as a file, temp\newinstall.txt in the installation
 * folder; the file's existence is the whole state, and clearing deletes it.
 */
#include "installer/install_pending.h"

#include "foundation/files.h"
#include "foundation/text.h"

std::string PendingMarkPath(const std::string& folder) { return WithBackslash(folder) + "temp\\newinstall.txt"; }

bool IsNewInstallationPending(const std::string& folder) { return FileExistsReal(PendingMarkPath(folder)); }

void MarkNewInstallationPending(const std::string& folder) {
    // The temp folder is made first, so the mark's write has a folder to land in.
    CreateFolderPath(WithBackslash(folder) + "temp\\");
    WriteTextFile(PendingMarkPath(folder), true, false, NowSecondsText());
}

void ClearNewInstallationPending(const std::string& folder) { DeleteFileForce(PendingMarkPath(folder)); }
