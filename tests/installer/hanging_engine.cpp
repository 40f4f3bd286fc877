// Stands in for an engine whose set-up ("install <entry>") never ends: it only waits,
// ten minutes, far beyond any limit a test gives the installer.
#include <windows.h>

int main() {
    ::Sleep(10 * 60 * 1000);
    return 0;
}
