// A program that holds a file open the way a scanner or another program would, so
// that it can be neither replaced, moved nor deleted: "file_holder.exe <path>
// <milliseconds>". The file is opened for reading with no sharing at all.
#include <windows.h>

#include <cstdlib>

#include "foundation/unique_handle.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    UniqueFile file(::CreateFileA(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return 1;
    ::Sleep(static_cast<DWORD>(std::atoi(argv[2])));
    return 0;
}
