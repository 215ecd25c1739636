/*
 * Replaces the function that sets the title bar attribute with one that only records its
 * arguments, and writes the registry value that decides the theme. Install() keeps the earlier
 * function and the destructor puts it back, so recorders must end in the reverse order of their
 * installation.
 */
#include "title_bar_theme_recorder.h"

namespace tolvan::test {
namespace {

constexpr wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// The record is static because the replaced function has no parameter that could lead to a
// recorder. All recorders therefore share it.
std::vector<TitleBarThemeRecorder::Call>& RecordedCalls() {
    static std::vector<TitleBarThemeRecorder::Call> calls;
    return calls;
}

HRESULT RecordCall(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    // Stays -1 when the value is missing or has another size, so it equals neither TRUE nor FALSE.
    BOOL flag = -1;
    if (value != nullptr && size == sizeof(BOOL)) {
        flag = *static_cast<const BOOL*>(value);
    }
    RecordedCalls().push_back({window, attribute, flag, size});
    return S_OK;
}

void WriteValue(DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalize, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        RegSetValueExW(key, L"AppsUseLightTheme", 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
}

}  // namespace

TitleBarThemeRecorder::~TitleBarThemeRecorder() {
    // Without Install() there is no earlier function to put back.
    if (installed_) {
        SetTitleBarAttributeFunction(previous_);
    }
    RecordedCalls().clear();
}

void TitleBarThemeRecorder::Install() {
    RecordedCalls().clear();
    previous_ = SetTitleBarAttributeFunction(&RecordCall);
    installed_ = true;
}

const std::vector<TitleBarThemeRecorder::Call>& TitleBarThemeRecorder::Calls() const { return RecordedCalls(); }

void TitleBarThemeRecorder::Clear() { RecordedCalls().clear(); }

void SetAppsUseLightTheme(std::optional<DWORD> value) {
    if (!value) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kPersonalize, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, L"AppsUseLightTheme");
            RegCloseKey(key);
        }
        return;
    }
    WriteValue(REG_DWORD, &*value, sizeof(DWORD));
}

// Stores the value with the wrong type on purpose, for the case in which it must be ignored.
void SetAppsUseLightThemeText(const std::wstring& text) {
    WriteValue(REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

}  // namespace tolvan::test
