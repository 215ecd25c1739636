/*
 * Reads the user's app theme from the registry and passes it to DWM as a window attribute. The
 * call goes through one global function pointer, which SetTitleBarAttributeFunction swaps and
 * ApplyTitleBarTheme uses for every window.
 */
#include "title_bar_theme.h"

#include <dwmapi.h>

namespace tolvan {
namespace {

// Not in every SDK's headers.
constexpr DWORD kUseImmersiveDarkMode = 20;

// Wraps the WINAPI function so that its address fits the pointer type, which has the default
// calling convention.
HRESULT CallDwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    return DwmSetWindowAttribute(window, attribute, value, size);
}

SetWindowAttributeFunction g_set_window_attribute = &CallDwmSetWindowAttribute;

}  // namespace

SetWindowAttributeFunction SetTitleBarAttributeFunction(SetWindowAttributeFunction function) {
    SetWindowAttributeFunction previous = g_set_window_attribute;
    g_set_window_attribute = function != nullptr ? function : &CallDwmSetWindowAttribute;
    return previous;
}

void ApplyTitleBarTheme(HWND window) {
    DWORD light = 0;
    DWORD size = sizeof(light);
    const LSTATUS read =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    if (read != ERROR_SUCCESS) {
        return;
    }
    // FALSE is sent too, not skipped, so a window that was dark turns light again when the theme
    // changes.
    const BOOL dark = light == 0 ? TRUE : FALSE;
    g_set_window_attribute(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}

}  // namespace tolvan
