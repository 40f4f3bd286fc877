// The script that removes the panel program (and, when asked, the installation
// folder) after the uninstalling panel has ended: it tries the deletion again, a
// second apart, until the program file is gone or a limit is reached, then deletes
// itself.
#pragma once
#include <string>

#include "foundation/unique_handle.h"

// Appends the script to `script`; `program` is the panel's own full path, `folder`
// is removed only when `removeFolder` is set and it is not empty. True when written.
// The names are written so that the interpreter reads them as text, a % included:
// a folder recorded by an earlier version may hold one.
bool WriteSelfRemovalScript(const std::string& script, const std::string& program, bool removeFolder,
                            const std::string& folder);
// Starts the script in a console of its own and returns its process (none when it
// could not start). The interpreter starts in the script's folder and is handed only
// the file name, since a % in a folder's name would be expanded on its command line;
// the script's first line leaves the folder, which a process whose current folder
// lies inside keeps from being removed.
UniqueHandleKernel StartSelfRemoval(const std::string& script);
