// Forwarders of ShellApi: known folders, environment variables and shell
// links through IShellLinkW / IPersistFile.

#include "platform/windows/win32/win32_backend.h"

#include "platform/windows/win32/conversions.h"
#include "platform/windows/win32/win32_headers.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <vector>

namespace qelmor::platform::windows::win32 {
namespace {

// The capacity the shell-link getters accept: MAX_PATH for paths, and
// INFOTIPSIZE (commctrl.h) for arguments and description.
constexpr int kLinkPathUnits = MAX_PATH;
constexpr int kLinkTextUnits = 1024;

// Releases a COM interface on every path.
template <typename Interface> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (pointer_) pointer_->Release();
    }
    Interface* operator->() const { return pointer_; }
    Interface** out() { return &pointer_; }
    void** outVoid() { return reinterpret_cast<void**>(&pointer_); }

private:
    Interface* pointer_ = nullptr;
};

HRESULT CreateLinkObject(ComPtr<IShellLinkW>& link, ComPtr<IPersistFile>& file) {
    HRESULT hr =
        ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.outVoid());
    if (FAILED(hr)) return hr;
    return link->QueryInterface(IID_IPersistFile, file.outVoid());
}

class Win32ShellApi final : public ShellApi {
public:
    HResult SHGetKnownFolderPath(const Guid& rfid, std::u16string* path) override {
        const GUID folder = ToWin32Guid(rfid);
        PWSTR text = nullptr;
        const HRESULT hr = ::SHGetKnownFolderPath(folder, KF_FLAG_DEFAULT, nullptr, &text);
        if (SUCCEEDED(hr) && path) {
            *path = FromWide(text);
            while (path->size() > 3 && (path->back() == u'\\' || path->back() == u'/'))
                path->pop_back();
        }
        ::CoTaskMemFree(text); // also on failure, as the documentation asks
        return hr;
    }

    uint32_t GetEnvironmentVariableW(const char16_t* lpName, char16_t* lpBuffer, uint32_t nSize) override {
        const DWORD result = ::GetEnvironmentVariableW(Wide(lpName), Wide(lpBuffer), nSize);
        if (result == 0) KeepLastError();
        return result;
    }

    bool SetEnvironmentVariableW(const char16_t* lpName, const char16_t* lpValue) override {
        if (!::SetEnvironmentVariableW(Wide(lpName), Wide(lpValue))) {
            KeepLastError();
            return false;
        }
        return true;
    }

    HResult CreateShellLinkW(const char16_t* linkPath, const ShellLink& link) override {
        ComPtr<IShellLinkW> shellLink;
        ComPtr<IPersistFile> file;
        HRESULT hr = CreateLinkObject(shellLink, file);
        if (FAILED(hr)) return hr;
        if (FAILED(hr = shellLink->SetPath(Wide(link.path.c_str())))) return hr;
        if (FAILED(hr = shellLink->SetArguments(Wide(link.arguments.c_str())))) return hr;
        if (FAILED(hr = shellLink->SetWorkingDirectory(Wide(link.workingDirectory.c_str())))) return hr;
        if (FAILED(hr = shellLink->SetDescription(Wide(link.description.c_str())))) return hr;
        return file->Save(Wide(linkPath), TRUE);
    }

    HResult LoadShellLinkW(const char16_t* linkPath, ShellLink* link) override {
        ComPtr<IShellLinkW> shellLink;
        ComPtr<IPersistFile> file;
        HRESULT hr = CreateLinkObject(shellLink, file);
        if (FAILED(hr)) return hr;
        if (FAILED(hr = file->Load(Wide(linkPath), STGM_READ))) return hr;
        ShellLink loaded;
        std::vector<wchar_t> buffer(kLinkTextUnits, L'\0');
        if (FAILED(hr = shellLink->GetPath(buffer.data(), kLinkPathUnits, nullptr, SLGP_RAWPATH))) return hr;
        loaded.path = FromWide(buffer.data());
        buffer.assign(kLinkTextUnits, L'\0');
        if (FAILED(hr = shellLink->GetArguments(buffer.data(), kLinkTextUnits))) return hr;
        loaded.arguments = FromWide(buffer.data());
        buffer.assign(kLinkTextUnits, L'\0');
        if (FAILED(hr = shellLink->GetWorkingDirectory(buffer.data(), kLinkPathUnits))) return hr;
        loaded.workingDirectory = FromWide(buffer.data());
        buffer.assign(kLinkTextUnits, L'\0');
        if (FAILED(hr = shellLink->GetDescription(buffer.data(), kLinkTextUnits))) return hr;
        loaded.description = FromWide(buffer.data());
        if (link) *link = std::move(loaded);
        return S_OK;
    }
};

} // namespace

std::unique_ptr<ShellApi> CreateWin32ShellApi() {
    return std::make_unique<Win32ShellApi>();
}

} // namespace qelmor::platform::windows::win32
