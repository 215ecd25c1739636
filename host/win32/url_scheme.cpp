/*
 * Registers the running program as the handler of its URL scheme. The path goes from
 * GetModuleFileNameW through UsableModulePath, which refuses a failed or cut result, to
 * WriteUrlSchemeRegistration and its four separate writes. No state is kept, so running it again
 * simply overwrites the values.
 */
#include "url_scheme.h"

namespace tolvan {
namespace {

// A null valueName sets the key's default value. Missing parent keys are created along the way.
void WriteStringValue(const wchar_t* keyPath, const wchar_t* valueName, const std::wstring& data) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return;
    }
    // The size includes the terminating NUL, so an empty string is stored as the NUL alone.
    const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), bytes);
    RegCloseKey(key);
}

}  // namespace

std::optional<std::wstring> UsableModulePath(const wchar_t* buffer, DWORD copied) {
    if (buffer == nullptr || copied == 0 || copied >= kModulePathCapacity) {
        return std::nullopt;
    }
    return std::wstring(buffer, copied);
}

void WriteUrlSchemeRegistration(const std::wstring& programPath) {
    // The quotes keep a path with spaces in one piece: C:\old place\tolvan.exe gives the command
    // "C:\old place\tolvan.exe" "%1", in which the shell replaces %1 with the URL.
    const std::wstring quoted = L"\"" + programPath + L"\"";
    WriteStringValue(L"Software\\Classes\\tolvan", nullptr, L"URL:Tolvan");
    WriteStringValue(L"Software\\Classes\\tolvan", L"URL Protocol", L"");
    WriteStringValue(L"Software\\Classes\\tolvan\\DefaultIcon", nullptr, quoted + L",0");
    WriteStringValue(L"Software\\Classes\\tolvan\\shell\\open\\command", nullptr, quoted + L" \"%1\"");
}

void RegisterUrlScheme() {
    wchar_t buffer[kModulePathCapacity] = {};
    const DWORD copied = GetModuleFileNameW(nullptr, buffer, kModulePathCapacity);
    if (const auto path = UsableModulePath(buffer, copied)) {
        WriteUrlSchemeRegistration(*path);
    }
}

}  // namespace tolvan
