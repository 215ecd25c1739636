/*
 * Starts the host. A second start hands over to the running instance and ends before it registers
 * or opens anything; a first start sets up the scheme, the console, COM and the project, opens the
 * window and then pumps messages until WM_QUIT.
 */
#include <windows.h>

#include <objbase.h>

#include "debug_console.h"
#include "engine_project.h"
#include "hand_over.h"
#include "host_window.h"
#include "launch_arguments.h"
#include "url_scheme.h"

int APIENTRY wWinMain(_In_ HINSTANCE /*instance*/, _In_opt_ HINSTANCE /*previous*/, _In_ wchar_t* /*commandLine*/,
                      _In_ int /*showCommand*/) {
    if (tolvan::HandOverToRunningInstance()) {
        return EXIT_SUCCESS;
    }

    tolvan::RegisterUrlScheme();
    tolvan::AttachStartupConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    tolvan::EngineProject project(L"data");
    // The arguments must be in the project before HostWindow is constructed from it.
    project.SetEntrypointArguments(tolvan::CollectLaunchArguments());

    tolvan::HostWindow window(project);
    const tolvan::Win32Window::Point origin{10, 10};
    const tolvan::Win32Window::Size size{1280, 720};
    if (!window.OpenWindow(L"Tolvan", origin, size)) {
        return EXIT_FAILURE;
    }
    window.SetExitOnClose(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    return EXIT_SUCCESS;
}
