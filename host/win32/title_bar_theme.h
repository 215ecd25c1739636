// The title bar follows the user's light or dark app mode.
#pragma once

#include <windows.h>

namespace tolvan {

// The call that sets a window's DWM attribute; replaceable so that tests can watch it.
using SetWindowAttributeFunction = HRESULT (*)(HWND window, DWORD attribute, LPCVOID value, DWORD size);

// Installs the function ApplyTitleBarTheme calls (null restores DwmSetWindowAttribute);
// returns the one installed before.
SetWindowAttributeFunction SetTitleBarAttributeFunction(SetWindowAttributeFunction function);

// Dark title bar when "AppsUseLightTheme" of the current user is 0, light when it is any
// other number; left as the system draws it when the value cannot be read as a DWORD.
void ApplyTitleBarTheme(HWND window);

}  // namespace tolvan
