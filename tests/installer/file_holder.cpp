// A program that holds a file open the way a scanner or another program would, so
// that it can be neither replaced, moved nor deleted: "file_holder.exe <path>
// <milliseconds>". The file is opened for reading with no sharing at all.
#include <windows.h>

#include <cstdlib>

#include "foundation/unique_handle.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    // The test that started this program polls the file to see it held: while its probe
    // has the file open, opening it without sharing fails, so the open is tried again
    // for up to 20 s, every 10 ms.
    UniqueFile file;
    for (int attempt = 0; attempt < 2000 && !file; ++attempt) {
        file.reset(::CreateFileA(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file && ::GetLastError() != ERROR_SHARING_VIOLATION) return 1;
        if (!file) ::Sleep(10);
    }
    if (!file) return 1;
    ::Sleep(static_cast<DWORD>(std::atoi(argv[2])));
    return 0;
}
