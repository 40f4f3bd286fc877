// The script that removes the panel program (and, when asked, the installation
// folder) after the uninstalling panel has ended: it tries the deletion again, a
// second apart, until the program file is gone or a limit is reached, then deletes
// itself.
#pragma once
#include <string>

// Appends the script to `script`; `program` is the panel's own full path, `folder`
// is removed only when `removeFolder` is set and it is not empty. True when written.
bool WriteSelfRemovalScript(const std::string& script, const std::string& program, bool removeFolder,
                            const std::string& folder);
