// Forwarders of ProcessApi: CreateProcessW with captured output, the
// executable's path and its version resource.

#include "platform/windows/win32/win32_backend.h"

#include "platform/windows/win32/win32_headers.h"

#include <cstdio>
#include <thread>
#include <vector>

namespace qelmor::platform::windows::win32 {
namespace {

// Quotes one argument so that CommandLineToArgvW (and the C runtime) give it
// back unchanged: 2n backslashes before a quote mean n backslashes, 2n+1 a
// literal quote.
void AppendQuotedArgument(std::u16string& commandLine, const std::u16string& argument) {
    if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string::npos) {
        commandLine += argument;
        return;
    }
    commandLine += u'"';
    std::size_t backslashes = 0;
    for (char16_t unit : argument) {
        if (unit == u'\\') {
            ++backslashes;
            continue;
        }
        if (unit == u'"') backslashes = backslashes * 2 + 1;
        commandLine.append(backslashes, u'\\');
        backslashes = 0;
        commandLine += unit;
    }
    commandLine.append(backslashes * 2, u'\\');
    commandLine += u'"';
}

// Closes a kernel handle on every path.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { reset(); }
    HANDLE get() const { return handle_; }
    HANDLE* out() { return &handle_; }
    void reset() {
        if (handle_ && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

// A pipe whose write end the child inherits.
bool CreateChildPipe(OwnedHandle& read, OwnedHandle& write) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!::CreatePipe(read.out(), write.out(), &inherit, 0)) return false;
    return ::SetHandleInformation(read.get(), HANDLE_FLAG_INHERIT, 0) != FALSE;
}

std::string ReadAll(HANDLE pipe) {
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    return bytes;
}

std::u16string QueryVersionString(const std::vector<BYTE>& data, const std::u16string& prefix,
                                  const char16_t* name) {
    const std::u16string path = prefix + name;
    void* value = nullptr;
    UINT units = 0;
    if (!::VerQueryValueW(data.data(), Wide(path.c_str()), &value, &units) || !value || units == 0) return {};
    const auto* text = static_cast<const char16_t*>(value);
    std::size_t length = 0;
    while (length < units && text[length] != 0)
        ++length;
    return std::u16string(text, length);
}

class Win32ProcessApi final : public ProcessApi {
public:
    bool RunProcess(const std::u16string& program, const std::vector<std::u16string>& arguments,
                    ProcessResult* result) override {
        // The program name is parsed without escapes: only quote it.
        std::u16string commandLine = u"\"" + program + u"\"";
        for (const std::u16string& argument : arguments) {
            commandLine += u' ';
            AppendQuotedArgument(commandLine, argument);
        }

        OwnedHandle outRead, outWrite, errRead, errWrite;
        if (!CreateChildPipe(outRead, outWrite) || !CreateChildPipe(errRead, errWrite)) {
            KeepLastError();
            return false;
        }
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        OwnedHandle input(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                        OPEN_EXISTING, 0, nullptr));
        if (input.get() == INVALID_HANDLE_VALUE) {
            KeepLastError();
            return false;
        }

        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input.get();
        startup.hStdOutput = outWrite.get();
        startup.hStdError = errWrite.get();
        PROCESS_INFORMATION process{};
        std::vector<wchar_t> mutableCommandLine(commandLine.begin(), commandLine.end());
        mutableCommandLine.push_back(L'\0');
        // No application name: a bare program name is searched for as Windows
        // does for a command line (application folder, system folders, PATH).
        if (!::CreateProcessW(nullptr, mutableCommandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                              nullptr, nullptr, &startup, &process)) {
            KeepLastError();
            return false;
        }
        OwnedHandle processHandle(process.hProcess);
        OwnedHandle threadHandle(process.hThread);
        // Only the child may hold the write ends now, so the reads end when it exits.
        outWrite.reset();
        errWrite.reset();
        input.reset();

        // Both pipes are drained at once: a child filling one while we wait on
        // the other would block forever.
        std::string standardError;
        std::thread errorReader([&] { standardError = ReadAll(errRead.get()); });
        std::string standardOutput = ReadAll(outRead.get());
        errorReader.join();

        ::WaitForSingleObject(processHandle.get(), INFINITE);
        DWORD exitCode = 0;
        if (!::GetExitCodeProcess(processHandle.get(), &exitCode)) {
            KeepLastError();
            return false;
        }
        if (result) {
            result->exitCode = exitCode;
            result->standardOutput = std::move(standardOutput);
            result->standardError = std::move(standardError);
        }
        return true;
    }

    bool GetModuleFileNameW(std::u16string* path) override {
        std::vector<wchar_t> buffer(MAX_PATH);
        for (;;) {
            const DWORD length =
                ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
            if (length == 0) {
                KeepLastError();
                return false;
            }
            if (length < buffer.size()) {
                if (path) *path = std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), length);
                return true;
            }
            buffer.resize(buffer.size() * 2); // truncated: try a larger buffer
        }
    }

    bool GetFileVersionInfoW(const char16_t* lptstrFilename, FileVersionInfo* info) override {
        DWORD ignored = 0;
        const DWORD size = ::GetFileVersionInfoSizeW(Wide(lptstrFilename), &ignored);
        if (size == 0) {
            KeepLastError();
            return false;
        }
        std::vector<BYTE> data(size);
        if (!::GetFileVersionInfoW(Wide(lptstrFilename), 0, size, data.data())) {
            KeepLastError();
            return false;
        }
        FileVersionInfo result;
        void* value = nullptr;
        UINT length = 0;
        if (::VerQueryValueW(data.data(), L"\\", &value, &length) && value &&
            length >= sizeof(VS_FIXEDFILEINFO)) {
            const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
            result.dwFileVersionMS = fixed->dwFileVersionMS;
            result.dwFileVersionLS = fixed->dwFileVersionLS;
            result.dwProductVersionMS = fixed->dwProductVersionMS;
            result.dwProductVersionLS = fixed->dwProductVersionLS;
        }
        if (::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length) && value &&
            length >= 2 * sizeof(WORD)) {
            const auto* translation = static_cast<const WORD*>(value);
            char prefix[40];
            std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04x%04x\\", translation[0],
                          translation[1]);
            const std::u16string block(prefix, prefix + std::char_traits<char>::length(prefix));
            result.CompanyName = QueryVersionString(data, block, u"CompanyName");
            result.FileDescription = QueryVersionString(data, block, u"FileDescription");
            result.FileVersion = QueryVersionString(data, block, u"FileVersion");
            result.InternalName = QueryVersionString(data, block, u"InternalName");
            result.OriginalFilename = QueryVersionString(data, block, u"OriginalFilename");
            result.ProductName = QueryVersionString(data, block, u"ProductName");
            result.ProductVersion = QueryVersionString(data, block, u"ProductVersion");
        }
        if (info) *info = std::move(result);
        return true;
    }
};

} // namespace

std::unique_ptr<ProcessApi> CreateWin32ProcessApi() {
    return std::make_unique<Win32ProcessApi>();
}

} // namespace qelmor::platform::windows::win32
