// A top-level window of the class HOST_RUNNER_WIN32_WINDOW: scaled to its monitor's DPI,
// themed title bar, one content view filling the client area.
#pragma once

#include <windows.h>

#include <string>

namespace tolvan {

inline constexpr wchar_t kWindowClassName[] = L"HOST_RUNNER_WIN32_WINDOW";

class Win32Window {
public:
    struct Point {
        unsigned int x;
        unsigned int y;
    };
    struct Size {
        unsigned int width;
        unsigned int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window, hidden, at origin with size, both in logical pixels (96 DPI),
    // scaled by the DPI of the monitor at origin. A window this object had is destroyed first.
    bool OpenWindow(const std::wstring& title, const Point& origin, const Size& size);

    // Destroys the window if it still exists; unregisters the class when no object is left.
    void CloseWindow();

    HWND GetHandle() const { return window_handle_; }
    RECT ClientArea() const;
    void AttachContentView(HWND content);
    void SetExitOnClose(bool quitOnClose) { quit_on_close_ = quitOnClose; }

    // Shows the window in its normal state; returns whether it was visible before.
    bool ShowMainWindow();

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool OnWindowCreated();
    virtual void OnWindowDestroyed();

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    bool quit_on_close_ = false;
    HWND window_handle_ = nullptr;
    HWND child_content_ = nullptr;
};

}  // namespace tolvan
