/*
 * Implements the tools the tests share: waiting for something to happen while messages are
 * dispatched, searching the fake engine's log, reading and deleting values of the current user's
 * registry, and running the real program as a child process. A process test starts a HostProcess,
 * uses its id to find the window, and leaves the cleaning up to the destructor. Failures are
 * reported through false, null or an empty optional, not through exceptions of their own.
 */
#include "test_support.h"

#include "fake_engine_control.h"

namespace tolvan::test {

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    // The condition is tested before any message is taken, so one that already holds leaves the
    // queue untouched.
    while (!done()) {
        if (GetTickCount64() >= deadline) {
            return done();
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Keep the quit for the test to see.
                PostQuitMessage(static_cast<int>(message.wParam));
                // Leaving the inner loop is necessary: the quit just posted again would be picked
                // up at once, without end. The outer loop goes on until done() holds or time runs
                // out.
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // A short pause keeps the wait from using a whole processor while the queue is empty.
        Sleep(5);
    }
    return true;
}

// Accepts both line endings and keeps blank lines, but a final newline adds no empty line:
// "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> FakeEngineLines() { return SplitLines(tolvan_fake_engine_log()); }

std::vector<std::string> LinesWithPrefix(const std::vector<std::string>& lines,
                                         const std::vector<std::string>& prefixes) {
    std::vector<std::string> matching;
    for (const std::string& line : lines) {
        for (const std::string& prefix : prefixes) {
            // Searching backwards from position 0 can match only at the start of the line.
            if (line.rfind(prefix, 0) == 0) {
                matching.push_back(line);
                // A line that fits several prefixes is added once.
                break;
            }
        }
    }
    return matching;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& candidate : lines) {
        if (candidate == line) {
            return true;
        }
    }
    return false;
}

std::optional<RegistryValue> ReadUserValue(const wchar_t* keyPath, const wchar_t* valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    RegistryValue value;
    DWORD size = 0;
    // The first call has no buffer and yields just the type and size; the second one fetches the
    // data.
    LSTATUS status = RegQueryValueExW(key, valueName, nullptr, &value.type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        value.data.resize(size);
        status = RegQueryValueExW(key, valueName, nullptr, &value.type, value.data.data(), &size);
        // The second call sets size to what it really wrote, so the buffer is cut to that.
        value.data.resize(size);
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

bool UserKeyExists(const wchar_t* keyPath) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// The result is ignored, so a key that does not exist is no error.
void DeleteUserTree(const wchar_t* keyPath) { RegDeleteTreeW(HKEY_CURRENT_USER, keyPath); }

std::vector<BYTE> StringData(const std::wstring& text) {
    const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    // Counts bytes and includes the terminator: "0" becomes 4 bytes.
    return std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
}

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // Cuts at the last separator, so the folder has no trailing backslash.
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

std::wstring HostProgramPath() { return ProgramFolder() + L"\\tolvan.exe"; }

HostProcess::~HostProcess() {
    if (info_.hProcess != nullptr) {
        // A timeout of zero only asks whether the process is still running. If so it is ended, and
        // the wait lets it really be gone before the next test starts.
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(info_.hProcess, 99);
            WaitForSingleObject(info_.hProcess, 5000);
        }
        CloseHandle(info_.hProcess);
        CloseHandle(info_.hThread);
    }
}

bool HostProcess::Start(const std::wstring& arguments) {
    const std::wstring program = HostProgramPath();
    // The path is quoted because it may contain spaces. CreateProcessW may write to the command
    // line, so it has to be a modifiable string.
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty()) {
        commandLine += L" " + arguments;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          ProgramFolder().c_str(), &startup, &info_) != 0;
}

std::optional<DWORD> HostProcess::WaitForExit(DWORD timeoutMs) {
    // Covers a process that was never started as well as one still running.
    if (info_.hProcess == nullptr || WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

namespace {

struct WindowSearch {
    DWORD process_id;
    const wchar_t* class_name;
    const wchar_t* title;
    HWND found;
};

// Called by EnumWindows for each top-level window. TRUE moves on to the next and FALSE stops, so
// the first match wins.
BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->process_id || !IsWindowVisible(window)) {
        return TRUE;
    }
    wchar_t className[256] = {};
    wchar_t title[256] = {};
    GetClassNameW(window, className, 256);
    GetWindowTextW(window, title, 256);
    if (std::wstring(className) == search->class_name && std::wstring(title) == search->title) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND FindProcessWindow(DWORD processId, const wchar_t* className, const wchar_t* title) {
    WindowSearch search{processId, className, title, nullptr};
    EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace tolvan::test
