#include "panel/panel_values.h"

#include "foundation/files.h"

UniqueFont TitleFont;
UniqueFont BodyFont;
bool DontShowTrayAgain = false;
UniqueHandleKernel InstanceMutex;

std::string AuthCode;
std::string PortText;
std::string LocalUrl;
std::string OuterUrl;
std::string OnlyLocal;
std::string InfoRecord;

std::string ProgramFolder() { return ModuleFolder(); }

