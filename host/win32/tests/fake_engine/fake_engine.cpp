// A stand-in for the engine: records every call of the host and behaves just enough like the
// real one for the host's window to run (a view window, a posted first frame, a hook).
#include <windows.h>

#include "fake_engine_control.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

// What the opaque tolvan_plugin_registrar handle points to. The engine's map owns it, so the
// handle is valid until the engine is destroyed.
struct tolvan_plugin_registrar_s {
    std::string name;
};

// The callback and its data form one pending request; a null next_frame means that no frame is
// awaited.
struct tolvan_engine_s {
    std::map<std::string, std::unique_ptr<tolvan_plugin_registrar_s>> registrars;
    tolvan_void_callback next_frame = nullptr;
    void* next_frame_data = nullptr;
};

struct tolvan_view_s {
    HWND window = nullptr;
};

// Owns the engine and the view. Either may be null when the failure setting asks for it, and the
// getters then return null, which lets a test exercise the host's error paths.
struct tolvan_view_controller_s {
    std::unique_ptr<tolvan_engine_s> engine;
    std::unique_ptr<tolvan_view_s> view;
};

namespace {

// WM_APP starts the range that Windows leaves to applications, so this number does not collide
// with a system message.
constexpr UINT kDrawFrame = WM_APP + 1;
constexpr wchar_t kViewClass[] = L"TolvanFakeEngineView";
constexpr wchar_t kParkingClass[] = L"TolvanFakeEngineParking";

struct Settings {
    uint32_t dpi = 96;
    std::string failure;
    uint32_t answered_message = 0;
    intptr_t answer = 0;
};

// The state shared by all functions of the fake in this process. live points to the newest
// controller without owning it.
struct State {
    bool initialised = false;
    std::string log_file;
    Settings settings;
    std::string log;
    std::string log_copy;
    tolvan_view_controller_s* live = nullptr;
};

State& TheState() {
    static State state;
    return state;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Starts from default settings, so a value set earlier by a test does not survive when its
// variable is unset.
void LoadEnvironment(State& state) {
    state.log_file = Environment("TOLVAN_FAKE_ENGINE_LOG");
    state.settings = Settings{};
    const std::string dpi = Environment("TOLVAN_FAKE_ENGINE_DPI");
    if (!dpi.empty()) {
        state.settings.dpi = static_cast<uint32_t>(std::strtoul(dpi.c_str(), nullptr, 10));
    }
    state.settings.failure = Environment("TOLVAN_FAKE_ENGINE_FAIL");
}

// Reads the environment on first use. After that it is read again only by
// tolvan_fake_engine_reset, so a child process must get its variables before it starts.
State& Ready() {
    State& state = TheState();
    if (!state.initialised) {
        LoadEnvironment(state);
        state.initialised = true;
    }
    return state;
}

// The file is opened and closed for each line, so a test in another process finds the lines
// recorded so far, however the program ends. Binary mode keeps '\n' as a single byte. If the file
// cannot be opened, the line is still in the memory log.
void Record(const std::string& line) {
    State& state = Ready();
    state.log += line;
    state.log += '\n';
    if (!state.log_file.empty()) {
        if (FILE* file = std::fopen(state.log_file.c_str(), "ab")) {
            std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        }
    }
}

// Null is written as "(null)" so that the log tells it from an empty string. Without
// WC_ERR_INVALID_CHARS, invalid UTF-16 is replaced instead of failing the conversion.
std::string Utf8(const wchar_t* text) {
    if (text == nullptr) {
        return "(null)";
    }
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The size includes the NUL: 1 is an empty text and 0 a failure.
    if (needed <= 1) {
        return "";
    }
    std::string result(static_cast<size_t>(needed - 1), '\0');
    // needed is one more than the string's size; the extra NUL lands on the string's own
    // terminator.
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), needed, nullptr, nullptr);
    return result;
}

LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kDrawFrame) {
        tolvan_view_controller_s* live = TheState().live;
        // The message may arrive after the controller is gone or the callback has been used; it is
        // then ignored.
        if (live != nullptr && live->engine && live->engine->next_frame != nullptr) {
            tolvan_void_callback callback = live->engine->next_frame;
            void* data = live->engine->next_frame_data;
            // The request is cleared before the call, so it fires once, and a callback that asks
            // for another frame does not have its new request wiped on return.
            live->engine->next_frame = nullptr;
            live->engine->next_frame_data = nullptr;
            Record("first_frame");
            callback(data);
        }
        return 0;
    }
    // BeginPaint and EndPaint mark the area as painted; without them Windows would keep sending
    // WM_PAINT.
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Finds the module that contains ViewProcedure, so the window classes belong to the DLL and not to
// the program that loaded it. The reference count is left alone, so there is nothing to free.
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ViewProcedure), &module);
    return module;
}

// A WS_CHILD window cannot be created without a parent, so this hidden top-level window serves as
// the view's first one. It is kept for later views and made again if it has been destroyed;
// registering the class then fails because it exists, which does no harm.
HWND ParkingWindow() {
    static HWND parking = nullptr;
    if (parking == nullptr || !IsWindow(parking)) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = ThisModule();
        windowClass.lpszClassName = kParkingClass;
        RegisterClassW(&windowClass);
        parking =
            CreateWindowExW(0, kParkingClass, L"", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr, ThisModule(), nullptr);
    }
    return parking;
}

HWND CreateViewWindow(int width, int height) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ViewProcedure;
        windowClass.hInstance = ThisModule();
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kViewClass;
        // A failed registration leaves the flag false, so the next view tries again.
        registered = RegisterClassW(&windowClass) != 0;
    }
    return CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, ParkingWindow(), nullptr,
                           ThisModule(), nullptr);
}

}  // namespace

extern "C" {

// Records the size, the project and the arguments before it looks at the failure setting, so a
// failed creation leaves its input in the log too. "controller" returns null; "engine" and "view"
// return a controller that lacks that part.
tolvan_view_controller tolvan_view_controller_create(int width, int height, const tolvan_engine_project* project) {
    std::string line = "view_controller_create " + std::to_string(width) + "x" + std::to_string(height);
    Record(line);
    Record("project assets=" + Utf8(project->assets_path) + " icu=" + Utf8(project->icu_data_path) + " app=" +
           Utf8(project->app_library_path) + " entrypoint=" + (project->entrypoint ? project->entrypoint : "(null)") +
           " reserved=" + std::to_string(project->reserved_setting_0) + "," +
           std::to_string(project->reserved_setting_1));
    Record("argc " + std::to_string(project->entrypoint_argc));
    for (int i = 0; i < project->entrypoint_argc; ++i) {
        Record("arg[" + std::to_string(i) + "]=" + project->entrypoint_argv[i]);
    }

    State& state = Ready();
    if (state.settings.failure == "controller") {
        return nullptr;
    }
    auto controller = std::make_unique<tolvan_view_controller_s>();
    if (state.settings.failure != "engine") {
        controller->engine = std::make_unique<tolvan_engine_s>();
    }
    if (state.settings.failure != "view") {
        controller->view = std::make_unique<tolvan_view_s>();
        controller->view->window = CreateViewWindow(width, height);
    }
    state.live = controller.get();
    return controller.release();
}

void tolvan_view_controller_destroy(tolvan_view_controller controller) {
    Record("view_controller_destroy");
    State& state = Ready();
    // Destroying an older controller must not clear the pointer to a newer one.
    if (state.live == controller) {
        state.live = nullptr;
    }
    // The view window may already be gone, since Windows destroys child windows together with
    // their parent.
    if (controller->view && controller->view->window != nullptr && IsWindow(controller->view->window)) {
        DestroyWindow(controller->view->window);
    }
    delete controller;
}

tolvan_engine tolvan_view_controller_get_engine(tolvan_view_controller controller) {
    Record("get_engine");
    return controller->engine.get();
}

tolvan_view tolvan_view_controller_get_view(tolvan_view_controller controller) {
    Record("get_view");
    return controller->view.get();
}

void tolvan_view_controller_force_redraw(tolvan_view_controller controller) {
    Record("force_redraw");
    if (controller->view) {
        InvalidateRect(controller->view->window, nullptr, TRUE);
    }
}

// Answers the one message chosen by a test, and writes *result only when it returns true. Message
// number 0 means that nothing is answered.
bool tolvan_view_controller_handle_top_level_window_message(tolvan_view_controller /*controller*/, void* /*window*/,
                                                            uint32_t message, uintptr_t /*wparam*/, intptr_t /*lparam*/,
                                                            intptr_t* result) {
    const Settings& settings = Ready().settings;
    if (settings.answered_message != 0 && message == settings.answered_message) {
        Record("hook answered " + std::to_string(message));
        *result = settings.answer;
        return true;
    }
    Record("hook passed " + std::to_string(message));
    return false;
}

void* tolvan_view_get_native_handle(tolvan_view view) {
    Record("get_native_handle");
    return view->window;
}

void tolvan_engine_reload_system_fonts(tolvan_engine /*engine*/) { Record("reload_system_fonts"); }

// Posts the frame rather than calling back directly, so the callback runs later from the message
// loop, as a real first frame would. The message goes to the live controller's view; without a
// view window none is posted.
void tolvan_engine_set_next_frame_callback(tolvan_engine engine, tolvan_void_callback callback, void* user_data) {
    Record("set_next_frame_callback");
    engine->next_frame = callback;
    engine->next_frame_data = user_data;
    tolvan_view_controller_s* live = TheState().live;
    if (live != nullptr && live->view && live->view->window != nullptr) {
        PostMessageW(live->view->window, kDrawFrame, 0, 0);
    }
}

// The first lookup of a name creates its registrar, and later lookups return the same pointer.
tolvan_plugin_registrar tolvan_engine_get_plugin_registrar(tolvan_engine engine, const char* plugin_name) {
    Record(std::string("get_plugin_registrar ") + plugin_name);
    auto& slot = engine->registrars[plugin_name];
    if (!slot) {
        slot = std::make_unique<tolvan_plugin_registrar_s>();
        slot->name = plugin_name;
    }
    return slot.get();
}

uint32_t tolvan_get_dpi_for_monitor(void* /*monitor*/) {
    Record("get_dpi_for_monitor");
    return Ready().settings.dpi;
}

void tolvan_engine_resync_output_streams(void) { Record("resync_output_streams"); }

// Clears the memory log and the settings. A live controller stays as it is, and lines already in
// the log file remain there.
void tolvan_fake_engine_reset(void) {
    State& state = Ready();
    LoadEnvironment(state);
    state.log.clear();
}

const char* tolvan_fake_engine_log(void) {
    State& state = Ready();
    // The copy keeps the returned text unchanged while Record appends to log; the next call here
    // replaces it.
    state.log_copy = state.log;
    return state.log_copy.c_str();
}

void tolvan_fake_engine_record(const char* line) { Record(line); }

void tolvan_fake_engine_set_dpi(uint32_t dpi) { Ready().settings.dpi = dpi; }

void tolvan_fake_engine_set_failure(const char* what) { Ready().settings.failure = what; }

void tolvan_fake_engine_answer_message(uint32_t message, intptr_t result) {
    Settings& settings = Ready().settings;
    settings.answered_message = message;
    settings.answer = result;
}

const char* tolvan_fake_registrar_name(tolvan_plugin_registrar registrar) {
    return registrar != nullptr ? registrar->name.c_str() : "(null)";
}

void* tolvan_fake_engine_view_window(void) {
    tolvan_view_controller_s* live = Ready().live;
    return live != nullptr && live->view ? live->view->window : nullptr;
}

}  // extern "C"
