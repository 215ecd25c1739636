// Per-user registration of the tolvan: URL scheme.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace tolvan {

// Size of the buffer the program path is read into.
inline constexpr DWORD kModulePathCapacity = 260;

// The program path as GetModuleFileNameW left it in a buffer of kModulePathCapacity
// characters, given the call's result; nothing when the call failed (0) or the path may be
// cut (kModulePathCapacity or more).
std::optional<std::wstring> UsableModulePath(const wchar_t* buffer, DWORD copied);

// Writes the scheme's four values under HKEY_CURRENT_USER\Software\Classes\tolvan for the
// given program path. Each value is tried on its own; failures are silent.
void WriteUrlSchemeRegistration(const std::wstring& programPath);

// Registers the scheme for this program; writes nothing when its path cannot be read whole.
void RegisterUrlScheme();

}  // namespace tolvan
