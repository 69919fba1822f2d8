// Child program of the process tests: prints the arguments it received, as
// CommandLineToArgvW splits its command line, one per line in UTF-8 between
// brackets, writes a line to stderr and exits with 7.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return 1;
    for (int i = 1; i < count; ++i) {
        char utf8[4096] = {};
        WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, utf8, sizeof utf8, nullptr, nullptr);
        std::printf("[%s]\n", utf8);
    }
    LocalFree(arguments);
    std::fputs("to stderr\n", stderr);
    return 7;
}
