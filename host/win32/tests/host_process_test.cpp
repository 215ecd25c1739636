// Starts the program itself (tolvan.exe beside this test, linked against the fake engine) and
// watches what it does: registry, window, hand-over and exit code.
#include <gtest/gtest.h>

#include <ostream>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "hand_over.h"
#include "test_support.h"
#include "win32_window.h"

namespace tolvan {
namespace {

using test::Contains;
using test::HostProcess;
using test::LinesWithPrefix;

constexpr wchar_t kSchemeKey[] = L"Software\\Classes\\tolvan";
// Upper limit for a single wait, for the window as well as for the exit; a wait ends as soon as
// its condition holds.
constexpr DWORD kExitTimeoutMs = 15000;

// Uses the same %llx format as the fake deep-link plugin, so a handle 0x1A2B gives "1a2b" in both
// and the log lines can be compared as text.
std::string HexHandle(HWND window) {
    char text[32];
    std::snprintf(text, sizeof(text), "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    return text;
}

// Every test gets a fresh record file, named to the child through the environment, and no
// scheme registration to start with.
class HostProcessTest : public ::testing::Test {
protected:
    // Removes the scheme first, so a key found later was written by the started program. The
    // variables are set in this process because a child inherits them when it starts.
    void SetUp() override {
        test::DeleteUserTree(kSchemeKey);
        wchar_t folder[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        wchar_t file[MAX_PATH] = {};
        // With 0 as its number, GetTempFileNameW also creates the file, so a child that records
        // nothing leaves an empty log.
        GetTempFileNameW(folder, L"tfe", 0, file);
        log_path_ = file;
        SetEnvironmentVariableW(L"TOLVAN_FAKE_ENGINE_LOG", log_path_.c_str());
        SetEnvironmentVariableW(L"TOLVAN_FAKE_ENGINE_FAIL", nullptr);
    }
    // Clears the variables and the key, so that later tests and the user's registry do not keep
    // them.
    void TearDown() override {
        SetEnvironmentVariableW(L"TOLVAN_FAKE_ENGINE_LOG", nullptr);
        SetEnvironmentVariableW(L"TOLVAN_FAKE_ENGINE_FAIL", nullptr);
        DeleteFileW(log_path_.c_str());
        test::DeleteUserTree(kSchemeKey);
    }

    // Reads the file as it is at the moment of the call; the tests call it after the program has
    // ended, when the record is complete.
    std::vector<std::string> HostLog() const {
        std::ifstream in(log_path_.c_str(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return test::SplitLines(text.str());
    }

    // Waits for the program's own main window to be shown.
    HWND WaitForHostWindow(const HostProcess& host) {
        HWND window = nullptr;
        // The process id keeps windows of other processes out, even with the same class and title.
        // On a timeout the result is null.
        test::PumpUntil(
            [&] {
                window = test::FindProcessWindow(host.Id(), kWindowClassName, L"Tolvan");
                return window != nullptr;
            },
            kExitTimeoutMs);
        return window;
    }

    std::wstring log_path_;
};

TEST_F(HostProcessTest, NormalStartRegistersTheSchemePassesItsArgumentsAndEndsOnClose) {
    HostProcess host;
    // A lone high surrogate is not valid UTF-16, so WideToUtf8 gives an empty string for it.
    const std::wstring unpaired(1, wchar_t(0xD800));
    ASSERT_TRUE(host.Start(L"tolvan://chat/42 " + unpaired + L" \"two words\""));

    HWND window = WaitForHostWindow(host);
    ASSERT_NE(window, nullptr) << "the main window never appeared";

    const std::wstring program = test::HostProgramPath();
    const auto command = test::ReadUserValue(L"Software\\Classes\\tolvan\\shell\\open\\command", nullptr);
    ASSERT_TRUE(command.has_value());
    // The quotes around %1 keep a link with spaces together as one argument.
    EXPECT_EQ(command->data, test::StringData(L"\"" + program + L"\" \"%1\""));
    const auto icon = test::ReadUserValue(L"Software\\Classes\\tolvan\\DefaultIcon", nullptr);
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->data, test::StringData(L"\"" + program + L"\",0"));

    // Closing the window ends the message loop, because main.cpp sets exit on close; the exit code
    // 0 shows that the program left by that path.
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(host.WaitForExit(kExitTimeoutMs), DWORD{0});

    const auto log = HostLog();
    // The program path is not an argument; the unconvertible one keeps its place, empty.
    EXPECT_EQ(LinesWithPrefix(log, {"argc", "arg["}),
              (std::vector<std::string>{"argc 3", "arg[0]=tolvan://chat/42", "arg[1]=", "arg[2]=two words"}));
    // The empty entrypoint is an empty string; a null pointer would be recorded as "(null)".
    EXPECT_TRUE(Contains(log,
                         "project assets=data\\app_assets icu=data\\icudtl.dat "
                         "app=data\\app.so entrypoint= reserved=0,0"));
    EXPECT_TRUE(Contains(log, "first_frame"));
    EXPECT_TRUE(Contains(log, "view_controller_destroy"));
    EXPECT_TRUE(LinesWithPrefix(log, {"hand_over"}).empty());
}

TEST_F(HostProcessTest, AStartWithoutArgumentsPassesNone) {
    HostProcess host;
    ASSERT_TRUE(host.Start(L""));
    HWND window = WaitForHostWindow(host);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(host.WaitForExit(kExitTimeoutMs), DWORD{0});

    EXPECT_EQ(LinesWithPrefix(HostLog(), {"argc", "arg["}), std::vector<std::string>{"argc 0"});
}

TEST_F(HostProcessTest, AnEngineThatCannotCreateItsViewEndsTheProgramWithOne) {
    // Must be set before Start, since the child reads its failure setting when it first uses the
    // fake engine.
    SetEnvironmentVariableW(L"TOLVAN_FAKE_ENGINE_FAIL", L"view");
    HostProcess host;
    ASSERT_TRUE(host.Start(L""));

    EXPECT_EQ(host.WaitForExit(kExitTimeoutMs), DWORD{1});
    const auto log = HostLog();
    // The creation was tried once: the call is recorded even though the view is then left out.
    EXPECT_TRUE(LinesWithPrefix(log, {"view_controller_create"}).size() == 1u);
    EXPECT_FALSE(Contains(log, "first_frame"));
}

// A window of the program's class, owned by a thread of this test that pumps its messages,
// standing in for the running instance.
class RunningInstance {
public:
    // Returns only when the thread has its window and message queue, so Handle and the destructor
    // can be used at once.
    RunningInstance(const wchar_t* title, int showCommands[], size_t count)
        : thread_([this, title, showCommands, count] { Run(title, showCommands, count); }) {
        while (!ready_) {
            Sleep(5);
        }
    }
    // WM_QUIT ends the thread's loop, and the thread then destroys its own window, which Windows
    // does not allow from another thread. The join keeps the members alive until that is done.
    ~RunningInstance() {
        PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
        thread_.join();
    }
    HWND Handle() const { return window_; }

private:
    void Run(const wchar_t* title, int showCommands[], size_t count) {
        thread_id_ = GetCurrentThreadId();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClassName;
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, kWindowClassName, title, WS_OVERLAPPEDWINDOW, 30, 30, 400, 300, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        // The commands run in order, so {SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED} gives a minimised
        // window that remembers being maximised. An empty list leaves the window hidden, as it is
        // created without WS_VISIBLE.
        for (size_t i = 0; i < count; ++i) {
            ShowWindow(window_, showCommands[i]);
        }
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // make the queue
        // Set last: the atomic store makes window_ and thread_id_ visible to the waiting
        // constructor, and PostThreadMessageW would fail without the queue made above.
        ready_ = true;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        DestroyWindow(window_);
        UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
    }

    std::atomic<bool> ready_{false};
    DWORD thread_id_ = 0;
    HWND window_ = nullptr;
    // Declared last, because members are initialised in this order and the thread uses the other
    // three as soon as it starts.
    std::thread thread_;
};

struct HandOverCase {
    const char* name;
    // GoogleTest finds this function by argument lookup and prints the case by its name in
    // messages.
    friend void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.name; }
    std::vector<int> showCommands;  // how the running window was left
    bool expectMaximised;
};

class HandOverTest : public HostProcessTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOverTest, SecondStartHandsOverRaisesTheWindowAndEndsWithZero) {
    // A copy, because the parameter is const and RunningInstance takes a pointer to non-const int.
    std::vector<int> commands = GetParam().showCommands;
    RunningInstance running(L"Tolvan", commands.data(), commands.size());
    ASSERT_NE(running.Handle(), nullptr);

    HostProcess host;
    ASSERT_TRUE(host.Start(L"tolvan://chat/42"));
    EXPECT_EQ(host.WaitForExit(kExitTimeoutMs), DWORD{0});

    HWND window = running.Handle();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(IsIconic(window));
    EXPECT_EQ(IsZoomed(window) != 0, GetParam().expectMaximised);

    EXPECT_FALSE(test::UserKeyExists(kSchemeKey)) << "a hand-over must not touch the registry";
    const auto log = HostLog();
    // Comparing the whole log proves more than a search would: had the second start created a
    // controller or registered plugins, further lines would be there. The handle shows that the
    // right window was found.
    EXPECT_EQ(log, std::vector<std::string>{"hand_over window=" + HexHandle(window)})
        << "only the deep-link hand-over, no engine";
}

// The last argument names the tests after their cases, so the names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandOverTest,
    ::testing::Values(HandOverCase{"NormalIsShownNormally", {SW_SHOWNORMAL}, false},
                      HandOverCase{"HiddenIsShownNormally", {}, false},
                      HandOverCase{"MaximisedStaysMaximised", {SW_SHOWMAXIMIZED}, true},
                      HandOverCase{"MinimisedIsRestored", {SW_SHOWNORMAL, SW_SHOWMINIMIZED}, false},
                      // A window minimised from maximised comes back maximised.
                      HandOverCase{
                          "MinimisedFromMaximisedIsRestoredMaximised", {SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostProcessTest, AWindowWithAnotherTitleIsNotTheRunningInstance) {
    int show[] = {SW_SHOWNORMAL};
    // The title starts with "Tolvan" but goes on, so a search by prefix would wrongly hand over
    // here. This window belongs to the test process, so WaitForHostWindow cannot mistake it for
    // the new one.
    RunningInstance other(L"Tolvan - otra", show, 1);

    HostProcess host;
    ASSERT_TRUE(host.Start(L"tolvan://chat/42"));
    HWND window = WaitForHostWindow(host);
    ASSERT_NE(window, nullptr) << "the new start should open its own window";
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(host.WaitForExit(kExitTimeoutMs), DWORD{0});

    EXPECT_TRUE(LinesWithPrefix(HostLog(), {"hand_over"}).empty());
    EXPECT_TRUE(test::UserKeyExists(kSchemeKey));
}

struct ShowCommandCase {
    UINT placement;
    UINT expected;
};

// Checks the mapping alone, without windows. Maximised stays maximised and minimised becomes
// SW_RESTORE, which lets Windows bring back the earlier state; the other listed values, SW_HIDE
// among them, give SW_SHOWNORMAL.
TEST(HandOverShowCommandTest, MapsThePlacementState) {
    const ShowCommandCase cases[] = {
        {SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED}, {SW_SHOWMINIMIZED, SW_RESTORE},
        {SW_SHOWNORMAL, SW_SHOWNORMAL},       {SW_HIDE, SW_SHOWNORMAL},
        {SW_RESTORE, SW_SHOWNORMAL},          {SW_SHOWMINNOACTIVE, SW_SHOWNORMAL},
    };
    for (const ShowCommandCase& c : cases) {
        EXPECT_EQ(HandOverShowCommand(c.placement), c.expected) << "placement " << c.placement;
    }
}

}  // namespace
}  // namespace tolvan
