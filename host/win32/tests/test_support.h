// Helpers of the Windows host's tests: message pumping, the fake engine's record, the
// registry and child processes of the program.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvan::test {

// Dispatches this thread's messages until done() holds or timeoutMs pass; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);

// The lines the fake engine recorded in this process.
std::vector<std::string> FakeEngineLines();

// The lines of text (a recorded log) that begin with one of the prefixes, in order.
std::vector<std::string> LinesWithPrefix(const std::vector<std::string>& lines,
                                         const std::vector<std::string>& prefixes);
std::vector<std::string> SplitLines(const std::string& text);
bool Contains(const std::vector<std::string>& lines, const std::string& line);

struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// A value under HKEY_CURRENT_USER; valueName null for the key's default value.
std::optional<RegistryValue> ReadUserValue(const wchar_t* keyPath, const wchar_t* valueName);
bool UserKeyExists(const wchar_t* keyPath);
void DeleteUserTree(const wchar_t* keyPath);

// The data a REG_SZ value of text is stored as, terminating NUL included.
std::vector<BYTE> StringData(const std::wstring& text);

// The folder of this test program, which also holds the program under test.
std::wstring ProgramFolder();
std::wstring HostProgramPath();

// The program under test, started with the given command-line arguments.
class HostProcess {
public:
    HostProcess() = default;
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    bool Start(const std::wstring& arguments);
    // The exit code, or nothing when the process has not ended within timeoutMs.
    std::optional<DWORD> WaitForExit(DWORD timeoutMs);
    DWORD Id() const { return info_.dwProcessId; }

private:
    PROCESS_INFORMATION info_{};
};

// The visible top-level window of class and title that belongs to process id, if any.
HWND FindProcessWindow(DWORD processId, const wchar_t* className, const wchar_t* title);

}  // namespace tolvan::test
