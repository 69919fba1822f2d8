/*
 * Lists and changes display modes and gathers the colour-profile data of one output, named by its
 * Windows device name. Each routine takes the API it needs as a parameter and hands failures back
 * as a result with a message. Reading a profile is a chain: the path comes from a device context,
 * the bytes from the file at that path, and both go to BuildProfileMap. Small guard classes close
 * the handles, and error texts are built while the guards are still alive, because closing a
 * handle could replace the last Win32 error.
 */
#include "plugins/display_tuner_plugin/display_tuner_routines.h"

#include "contracts/display_tuner.h"
#include "platform/windows/text.h"
#include "plugins/display_tuner_plugin/icc_profile.h"

#include <chrono>

namespace qelmor::plugins::display_tuner {

namespace {

// A fresh record for every call: zero-filled, its size field set.
win::DevMode FreshDevMode() {
    win::DevMode mode;
    mode.dmSize = win::kDevModeSize;
    return mode;
}

// Owns a device context for one scope. An empty handle means creation failed, and then nothing is
// deleted. Copying is disabled because two owners would delete the same handle twice.
class DeviceContext {
public:
    DeviceContext(win::ColorProfileApi& api, win::DeviceContextHandle dc) : api_(api), dc_(dc) {}
    ~DeviceContext() {
        if (dc_ != win::DeviceContextHandle{}) api_.DeleteDC(dc_);
    }
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;
    win::DeviceContextHandle get() const { return dc_; }

private:
    win::ColorProfileApi& api_;
    win::DeviceContextHandle dc_;
};

// Same ownership rule as DeviceContext, but a failed open is marked by kInvalidHandleValue, not by
// an empty handle, so the two guards test different values.
class OpenFile {
public:
    OpenFile(win::FileApi& api, win::FileHandle file) : api_(api), file_(file) {}
    ~OpenFile() {
        if (file_ != win::kInvalidHandleValue) api_.CloseHandle(file_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    win::FileHandle get() const { return file_; }

private:
    win::FileApi& api_;
    win::FileHandle file_;
};

// Without a NUL, find returns npos and substr keeps the whole buffer.
std::u16string UpToNul(const std::u16string& buffer) {
    return buffer.substr(0, buffer.find(u'\0'));
}

// Seconds since 1970 with fractions, from the system clock.
double SecondsSinceEpoch() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace

engine::EncodableList ListModes(win::DisplayConfigApi& displays, const std::u16string& deviceName) {
    ModeList list;
    // Windows numbers the modes from 0 without gaps, so the first failing index ends the list. An
    // output that fails at index 0 gives an empty list, not an error.
    for (uint32_t index = 0;; ++index) {
        win::DevMode mode = FreshDevMode();
        if (!displays.EnumDisplaySettingsExW(deviceName.c_str(), index, &mode, 0)) break;
        list.add({mode.dmPelsWidth, mode.dmPelsHeight, mode.dmDisplayFrequency});
    }
    return list.take();
}

Result<win::DevMode> ReadCurrentMode(win::DisplayConfigApi& displays, const std::u16string& deviceName) {
    win::DevMode mode = FreshDevMode();
    if (!displays.EnumDisplaySettingsExW(deviceName.c_str(), win::kEnumCurrentSettings, &mode, 0))
        return Result<win::DevMode>::failure(
            win::WithWin32Error(contracts::display_tuner::error::kCurrentSettingsUnreadable));
    return mode;
}

Status ApplyResolution(win::DisplayConfigApi& displays, const std::u16string& deviceName, int64_t width,
                       int64_t height, std::optional<double> refreshRate) {
    // The numbers are checked before Windows is asked for anything, so a bad request leaves the
    // output untouched.
    const auto request = MakeModeRequest(width, height, refreshRate);
    if (!request) return Status::failure(kSizeNotPositiveMessage);
    auto current = ReadCurrentMode(displays, deviceName);
    if (!current.ok()) return Status::failure(current.message());
    // Starts from the mode in use so that members the request does not mention keep their present
    // values.
    win::DevMode mode = current.value();
    mode.dmPelsWidth = request->width;
    mode.dmPelsHeight = request->height;
    // Replaces the mask that came with the current mode: Windows applies just the members flagged
    // here, so the request decides what changes.
    mode.dmFields = request->fields;
    if (request->frequency) mode.dmDisplayFrequency = *request->frequency;
    const int32_t code =
        displays.ChangeDisplaySettingsExW(deviceName.c_str(), &mode, win::kCdsUpdateRegistry);
    // The return code itself carries the reason, so the message is built from it and not from the
    // last Win32 error. Any code other than success counts as failure, including one that asks for
    // a restart.
    if (code != win::kDispChangeSuccessful) return Status::failure(ChangeFailedMessage(code));
    return Done{};
}

Result<std::u16string> GetProfilePath(win::ColorProfileApi& profiles, const std::u16string& deviceName) {
    using PathResult = Result<std::u16string>;
    const DeviceContext dc(profiles, profiles.CreateDCW(u"DISPLAY", deviceName.c_str(), nullptr, nullptr));
    if (dc.get() == win::DeviceContextHandle{})
        return PathResult::failure(win::WithWin32Error("Unable to create display DC"));

    // MAX_PATH units first, with one spare unit so the text always ends in NUL.
    std::u16string buffer(win::kMaxPath + 1, u'\0');
    // Announces one unit less than the buffer holds, which keeps the spare NUL out of the call's
    // reach.
    uint32_t size = win::kMaxPath;
    if (profiles.GetICMProfileW(dc.get(), &size, buffer.data())) return UpToNul(buffer);
    // The first call stores the size it needs in `size`. With 300, for example, the buffer grows
    // to 301 units and the call is made once more; there is no third attempt.
    if (win::GetLastError() == win::kErrorInsufficientBuffer && size > win::kMaxPath) {
        buffer.assign(static_cast<size_t>(size) + 1, u'\0');
        if (profiles.GetICMProfileW(dc.get(), &size, buffer.data())) return UpToNul(buffer);
    }
    // Built before the DC goes, so the code is GetICMProfileW's.
    return PathResult::failure(win::WithWin32Error("Unable to get ICM profile path"));
}

Result<std::vector<uint8_t>> ReadWholeFile(win::FileApi& files, const std::u16string& path) {
    using BytesResult = Result<std::vector<uint8_t>>;
    // Sharing is for reading only, so the open fails while another process holds the file open for
    // writing.
    const OpenFile file(files, files.CreateFileW(path.c_str(), win::kGenericRead, win::kFileShareRead,
                                                 win::kOpenExisting, win::kFileAttributeNormal));
    if (file.get() == win::kInvalidHandleValue)
        return BytesResult::failure(win::WithWin32Error("Unable to open ICC profile"));
    int64_t size = 0;
    // The upper limit also keeps the cast to 32 bits for ReadFile lossless. A file of exactly
    // kMaxProfileFileSize bytes is still accepted.
    if (!files.GetFileSizeEx(file.get(), &size) || size < 0 || size > kMaxProfileFileSize)
        return BytesResult::failure(win::WithWin32Error("Unable to read ICC profile size"));
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    uint32_t read = 0;
    // A short read is a failure too, so callers get the whole file or none of it.
    if (!files.ReadFile(file.get(), bytes.data(), static_cast<uint32_t>(size), &read) || read != size)
        return BytesResult::failure(win::WithWin32Error("Unable to read ICC profile data"));
    return bytes;
}

Result<engine::EncodableMap> ReadIccProfile(win::WindowsApi& windows, const std::u16string& deviceName) {
    auto path = GetProfilePath(windows.colorProfile(), deviceName);
    if (!path.ok()) return Result<engine::EncodableMap>::failure(path.message());
    const auto file = ReadWholeFile(windows.files(), path.value());
    std::optional<IccBytes> bytes;
    // `bytes` is only a view into the vector held by `file`, so `file` must stay alive until
    // BuildProfileMap has returned.
    if (file.ok()) bytes = IccBytes(file.value());
    return BuildProfileMap(win::Utf16ToUtf8(path.value()), bytes, SecondsSinceEpoch());
}

} // namespace qelmor::plugins::display_tuner
