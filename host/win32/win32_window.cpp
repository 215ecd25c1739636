/*
 * Ties a top-level Win32 window to a C++ object and turns its messages into virtual calls.
 * OpenWindow registers the shared window class when needed and passes the object to
 * CreateWindowExW; WindowProcedure stores that pointer in the window at WM_NCCREATE and sends
 * later messages to HandleMessage through it. A count of live objects and a registered flag,
 * shared by all windows, decide when the class is registered and unregistered.
 */
#include "win32_window.h"

#include <tolvan/engine.h>

#include "title_bar_theme.h"

namespace tolvan {
namespace {

constexpr int kApplicationIconId = 101;

// Windows objects live on the main thread only, so plain counters do.
int32_t g_active_window_count = 0;
bool g_window_class_registered = false;

HINSTANCE ProgramModule() { return GetModuleHandleW(nullptr); }

// The function is looked up at run time, so the program still starts where User32.dll does not
// export it; the title bar and borders are then left unscaled.
void EnableNonClientScaling(HWND window) {
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (user32 == nullptr) {
        return;
    }
    using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);
    auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable != nullptr) {
        enable(window);
    }
    FreeLibrary(user32);
}

void RegisterWindowClass(WNDPROC procedure) {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = ProgramModule();
    windowClass.hIcon = LoadIconW(ProgramModule(), MAKEINTRESOURCEW(kApplicationIconId));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Without a brush the system does not erase the client area, which the content view covers.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kWindowClassName;
    RegisterClassW(&windowClass);
}

void UnregisterWindowClass() {
    UnregisterClassW(kWindowClassName, nullptr);
    // With the flag cleared, the next OpenWindow registers the class again.
    g_window_class_registered = false;
}

// The fraction is cut off: 5 at a scale of 1.25 is 6.25 and gives 6.
int Scale(unsigned int logical, double scale) { return static_cast<int>(logical * scale); }

}  // namespace

Win32Window::Win32Window() { ++g_active_window_count; }

Win32Window::~Win32Window() {
    // The count drops before CloseWindow runs, so the last object finds 0 there and unregisters
    // the class. The derived part is already gone, so the OnWindowDestroyed called from here is
    // this class's empty one.
    --g_active_window_count;
    CloseWindow();
}

bool Win32Window::OpenWindow(const std::wstring& title, const Point& origin, const Size& size) {
    // This object is still counted, so closing its old window here leaves the class registered.
    CloseWindow();

    if (!g_window_class_registered) {
        RegisterWindowClass(&Win32Window::WindowProcedure);
        g_window_class_registered = true;
    }

    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // 96 DPI is a scale of 1, so a monitor at 144 DPI gives 1.5 and a width of 800 becomes 1200.
    // The divisor is a double to keep the fraction.
    const double scale = tolvan_get_dpi_for_monitor(monitor) / 96.0;

    // The last argument comes back as lpCreateParams in WM_NCCREATE, so window_handle_ is already
    // set when this call returns.
    HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, Scale(origin.x, scale),
                                  Scale(origin.y, scale), Scale(size.width, scale), Scale(size.height, scale), nullptr,
                                  nullptr, ProgramModule(), this);
    if (window == nullptr) {
        return false;
    }
    ApplyTitleBarTheme(window);
    // A false from the hook is passed on, but the window stays until CloseWindow or the destructor
    // destroys it.
    return OnWindowCreated();
}

void Win32Window::CloseWindow() {
    // The hook runs here while the handle is still valid, and again from WM_DESTROY when
    // DestroyWindow is called below. It also runs when there is no window, so an override must
    // bear repeated calls.
    OnWindowDestroyed();
    if (window_handle_ != nullptr) {
        DestroyWindow(window_handle_);
        window_handle_ = nullptr;
    }
    if (g_active_window_count == 0) {
        UnregisterWindowClass();
    }
}

RECT Win32Window::ClientArea() const {
    RECT area{};
    GetClientRect(window_handle_, &area);
    return area;
}

void Win32Window::AttachContentView(HWND content) {
    child_content_ = content;
    SetParent(content, window_handle_);
    // The view is sized at once, since later resizing happens only when the window gets a WM_SIZE.
    const RECT area = ClientArea();
    MoveWindow(content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    SetFocus(content);
}

bool Win32Window::ShowMainWindow() { return ShowWindow(window_handle_, SW_SHOWNORMAL) != 0; }

bool Win32Window::OnWindowCreated() { return true; }

void Win32Window::OnWindowDestroyed() {}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        EnableNonClientScaling(window);
        self->window_handle_ = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Messages that arrive before WM_NCCREATE find no pointer here and get the default handling.
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) {
        return self->HandleMessage(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    switch (message) {
        case WM_DESTROY:
            // Cleared before the hook, so GetHandle returns null there: the window is already
            // being destroyed.
            window_handle_ = nullptr;
            OnWindowDestroyed();
            if (window_handle_ != nullptr) {
                DestroyWindow(window_handle_);
                window_handle_ = nullptr;
            }
            if (g_active_window_count == 0) {
                UnregisterWindowClass();
            }
            // DestroyWindow in CloseWindow leads here too, so closing from code also ends the
            // message loop when this flag is set.
            if (quit_on_close_) {
                PostQuitMessage(0);
            }
            return 0;

        case WM_SIZE: {
            RECT area{};
            GetClientRect(window, &area);
            if (child_content_ != nullptr) {
                MoveWindow(child_content_, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
            }
            return 0;
        }

        case WM_ACTIVATE:
            if (child_content_ != nullptr) {
                SetFocus(child_content_);
            }
            return 0;

        case WM_DPICHANGED: {
            // Windows passes a rectangle that suits the new DPI. When it changes the size, the
            // resulting WM_SIZE refits the content view.
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }

        case WM_DWMCOLORIZATIONCOLORCHANGED:
            ApplyTitleBarTheme(window);
            return 0;

        default:
            return DefWindowProcW(window_handle_, message, wparam, lparam);
    }
}

}  // namespace tolvan
