// Holds a file open for a while the way another program might: no sharing at all.
// Usage: HoldFile FILE SECONDS   (FILE.held appears once the file is held)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: HoldFile FILE SECONDS\n", stderr);
        return 64;
    }
    HANDLE held = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot hold %s: error %lu\n", argv[1], GetLastError());
        return 1;
    }
    const std::string marker = std::string(argv[1]) + ".held";
    HANDLE signal = CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (signal != INVALID_HANDLE_VALUE) CloseHandle(signal);
    Sleep(static_cast<DWORD>(std::atoi(argv[2])) * 1000);
    CloseHandle(held);
    DeleteFileA(marker.c_str());
    return 0;
}
