// Watches the DWM calls of ApplyTitleBarTheme, and sets the user's app-mode value.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "title_bar_theme.h"

namespace tolvan::test {

class TitleBarThemeRecorder {
public:
    struct Call {
        HWND window;
        DWORD attribute;
        BOOL value;
        DWORD size;
    };

    TitleBarThemeRecorder() = default;
    ~TitleBarThemeRecorder();
    TitleBarThemeRecorder(const TitleBarThemeRecorder&) = delete;
    TitleBarThemeRecorder& operator=(const TitleBarThemeRecorder&) = delete;

    // From now until destruction, ApplyTitleBarTheme reports to this recorder.
    void Install();
    const std::vector<Call>& Calls() const;
    void Clear();

private:
    bool installed_ = false;
    SetWindowAttributeFunction previous_ = nullptr;
};

// Writes "AppsUseLightTheme" as a DWORD, or deletes it when given nothing.
void SetAppsUseLightTheme(std::optional<DWORD> value);
void SetAppsUseLightThemeText(const std::wstring& text);

}  // namespace tolvan::test
