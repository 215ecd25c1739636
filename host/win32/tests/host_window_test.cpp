/*
 * Opens real windows through HostWindow while a fake engine writes down what it is asked to do,
 * then compares the Win32 state and the recorded lines with what is expected. The fixture resets
 * the fake engine and installs the theme recorder before a window exists, so a test can first
 * choose a DPI, a failure or a registry value and then open. A window appears only once messages
 * are pumped and the first frame arrives, so tests that need it visible go through OpenAndShow().
 * The fake engine, the thread's message queue and the user's registry are shared between tests,
 * which is why they are put back around each one.
 */
#include "host_window.h"

#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <string>
#include <vector>

#include "fake_engine_control.h"
#include "test_support.h"
#include "title_bar_theme_recorder.h"

namespace tolvan {
namespace {

using test::FakeEngineLines;
using test::LinesWithPrefix;
using test::PumpUntil;

class HostWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        tolvan_fake_engine_reset();
        theme_.Install();
    }
    void TearDown() override {
        // The window goes first, so that messages posted while it is destroyed, a WM_QUIT among
        // them, are drained below and do not end the pumping of the next test.
        window_.reset();
        test::SetAppsUseLightTheme(std::nullopt);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {}
    }

    // Creates the window object on first use. A test that needs another project puts its own
    // object in window_ beforehand, and Open() then works on that one.
    HostWindow& Window() {
        if (!window_) {
            window_ = std::make_unique<HostWindow>(EngineProject(L"data"));
        }
        return *window_;
    }

    // Origin and size are logical values that are scaled by the DPI. At 96 they are used as they
    // stand, giving a frame from 10,10 to 1290,730.
    bool Open() { return Window().OpenWindow(L"Tolvan", {10, 10}, {1280, 720}); }

    // Opening alone leaves the window hidden. Messages must be pumped for the first frame to come,
    // and the result is false if that takes longer than PumpUntil's default timeout.
    bool OpenAndShow() {
        return Open() && PumpUntil([&] { return IsWindowVisible(Window().GetHandle()) != 0; });
    }

    // Asks Windows itself whether the class exists in this module, so the answer does not depend
    // on any bookkeeping in HostWindow.
    static bool ClassRegistered() {
        WNDCLASSEXW info{};
        info.cbSize = sizeof(info);
        return GetClassInfoExW(GetModuleHandleW(nullptr), kWindowClassName, &info) != 0;
    }

    test::TitleBarThemeRecorder theme_;
    std::unique_ptr<HostWindow> window_;
};

struct DpiCase {
    const char* name;
    // Makes googletest print the case's name in its output instead of the bytes of the struct.
    friend void PrintTo(const DpiCase& c, std::ostream* os) { *os << c.name; }
    uint32_t dpi;
    RECT expected;  // left, top, right, bottom in physical pixels
};

class HostWindowDpiTest : public HostWindowTest, public ::testing::WithParamInterface<DpiCase> {};

TEST_P(HostWindowDpiTest, ScalesOriginAndSizeByTheMonitorDpi) {
    // Must come before Open(), because the frame is scaled while the window is being opened.
    tolvan_fake_engine_set_dpi(GetParam().dpi);
    ASSERT_TRUE(Open());

    RECT frame{};
    ASSERT_TRUE(GetWindowRect(Window().GetHandle(), &frame));
    const RECT& expected = GetParam().expected;
    EXPECT_EQ(frame.left, expected.left);
    EXPECT_EQ(frame.top, expected.top);
    // Width and height are compared rather than the right and bottom edges, so a wrong origin is
    // not reported a second time as a wrong size.
    EXPECT_EQ(frame.right - frame.left, expected.right - expected.left);
    EXPECT_EQ(frame.bottom - frame.top, expected.bottom - expected.top);
}

// The factor is dpi / 96. For 144 it is 1.5: 10 becomes 15, 1280 becomes 1920 and 720 becomes
// 1080, so the right edge is 1935 and the bottom 1095. For 168 it is 1.75: 10 becomes 17.5 and is
// cut to 17, which puts the right edge at 17 + 2240 = 2257. For 120 the 12.5 is cut to 12 in the
// same way.
INSTANTIATE_TEST_SUITE_P(Cases, HostWindowDpiTest,
                         ::testing::Values(DpiCase{"Dpi96", 96, {10, 10, 1290, 730}},
                                           DpiCase{"Dpi144", 144, {15, 15, 1935, 1095}},
                                           DpiCase{"Dpi120", 120, {12, 12, 1612, 912}},
                                           DpiCase{"Dpi168TruncatesTowardsZero", 168, {17, 17, 2257, 1277}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostWindowTest, StaysHiddenUntilTheFirstFrameThenShowsNormally) {
    ASSERT_TRUE(Open());
    HWND window = Window().GetHandle();
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(test::Contains(FakeEngineLines(), "first_frame"));

    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window) != 0; }));
    EXPECT_FALSE(IsIconic(window));
    EXPECT_FALSE(IsZoomed(window));

    // The callback is set after the view is embedded, then a redraw is asked for, and the
    // window appears with the frame.
    std::vector<std::string> order;
    // window_manager is the last plugin to be registered, so its line stands for the end of
    // registration.
    for (const std::string& line :
         LinesWithPrefix(FakeEngineLines(), {"view_controller_create", "register window_manager",
                                             "set_next_frame_callback", "force_redraw", "first_frame"})) {
        // Keeps just the first word, so the order is compared without the arguments, such as the
        // view's size.
        order.push_back(line.substr(0, line.find(' ')));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"view_controller_create", "register", "set_next_frame_callback",
                                               "force_redraw", "first_frame"}))
        << tolvan_fake_engine_log();
}

TEST_F(HostWindowTest, StartsTheEngineWithTheClientSizeAndTheProject) {
    EngineProject project(L"data");
    // The empty second argument must reach the engine as an argument of its own and not be
    // dropped.
    project.SetEntrypointArguments({"tolvan://chat/42", ""});
    window_ = std::make_unique<HostWindow>(project);
    ASSERT_TRUE(Open());

    RECT client{};
    // The expected size is read from the window, since the frame's borders and title bar take
    // their share of the requested 1280 by 720.
    GetClientRect(Window().GetHandle(), &client);
    const auto lines = FakeEngineLines();
    EXPECT_TRUE(test::Contains(
        lines, "view_controller_create " + std::to_string(client.right) + "x" + std::to_string(client.bottom)));
    EXPECT_TRUE(test::Contains(lines,
                               "project assets=data\\app_assets icu=data\\icudtl.dat "
                               "app=data\\app.so entrypoint= reserved=0,0"));
    EXPECT_EQ(LinesWithPrefix(lines, {"argc", "arg["}),
              (std::vector<std::string>{"argc 2", "arg[0]=tolvan://chat/42", "arg[1]="}));
}

TEST_F(HostWindowTest, RegistersTheSixteenPluginsInTheirFixedOrder) {
    ASSERT_TRUE(Open());

    const std::vector<std::string> names = {"deep_links",     "emoji_picker",   "file_selector", "firebase_core",
                                            "iana_time_zone", "native_context", "output_audio",  "pasteboard",
                                            "recorder",       "screen_info",    "share",         "system_drag_drop",
                                            "tray",           "url_launcher",   "video_player",  "window_manager"};
    std::vector<std::string> expected;
    for (const std::string& name : names) {
        // Each plugin fetches the registrar of its own name right before it registers with it, so
        // the two kinds of line alternate. With one plugin silent, sixteen names give 31 lines,
        // and a swapped registrar shows up in the registrar= part.
        expected.push_back("get_plugin_registrar " + name);
        // The stand-in for the Firebase core plugin records nothing of its own.
        if (name != "firebase_core") {
            expected.push_back("register " + name + " registrar=" + name);
        }
    }
    EXPECT_EQ(LinesWithPrefix(FakeEngineLines(), {"get_plugin_registrar", "register"}), expected);
    // The stand-in's entry point is exported by the program that links it.
    EXPECT_NE(GetProcAddress(GetModuleHandleW(nullptr), "tolvan_firebase_core_register_with_registrar"), nullptr);
}

TEST_F(HostWindowTest, EmbedsTheViewAndKeepsItFillingTheClientArea) {
    ASSERT_TRUE(OpenAndShow());
    HWND window = Window().GetHandle();
    HWND view = static_cast<HWND>(tolvan_fake_engine_view_window());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetParent(view), window);

    // Compares the child's rectangle with the client area in the same coordinates.
    auto expectFills = [&] {
        RECT client{};
        RECT viewRect{};
        GetClientRect(window, &client);
        GetWindowRect(view, &viewRect);
        // A RECT is laid out as two POINTs, so a count of 2 converts both corners from screen to
        // client coordinates.
        MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&viewRect), 2);
        EXPECT_EQ(viewRect.left, client.left);
        EXPECT_EQ(viewRect.top, client.top);
        EXPECT_EQ(viewRect.right, client.right);
        EXPECT_EQ(viewRect.bottom, client.bottom);
    };
    expectFills();

    // The resize messages are sent, not posted, so the view can be checked at once without
    // pumping.
    SetWindowPos(window, nullptr, 0, 0, 900, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    expectFills();
}

struct FailureCase {
    const char* name;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
    // Names the step at which the fake engine is told to fail.
    const char* failure;
};

class HostWindowFailureTest : public HostWindowTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HostWindowFailureTest, OpeningFailsAndNothingIsShown) {
    tolvan_fake_engine_set_failure(GetParam().failure);

    EXPECT_FALSE(Open());
    // The condition never holds, so this pumps for the full 200 ms and gives a late frame the
    // chance to show the window by mistake.
    PumpUntil([] { return false; }, 200);
    HWND window = Window().GetHandle();
    // Either outcome is accepted: no window at all, or one that stayed hidden.
    EXPECT_TRUE(window == nullptr || !IsWindowVisible(window));
    const auto lines = FakeEngineLines();
    // A failed start must stop before plugins are registered and before a frame callback is set.
    EXPECT_TRUE(LinesWithPrefix(lines, {"get_plugin_registrar", "set_next_frame_callback"}).empty())
        << tolvan_fake_engine_log();
}

INSTANTIATE_TEST_SUITE_P(Cases, HostWindowFailureTest,
                         ::testing::Values(FailureCase{"NoController", "controller"}, FailureCase{"NoEngine", "engine"},
                                           FailureCase{"NoView", "view"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostWindowTest, AMessageTheEngineAnswersDoesNotReachTheWindow) {
    ASSERT_TRUE(OpenAndShow());
    HWND window = Window().GetHandle();
    tolvan_fake_engine_answer_message(WM_CLOSE, 7);

    // The 7 chosen above comes back to the sender, which shows that the engine's answer is used as
    // the result. Had the window handled WM_CLOSE too, it would have been destroyed. The log
    // writes the message in decimal, and WM_CLOSE is 0x10, so 16.
    EXPECT_EQ(SendMessageW(window, WM_CLOSE, 0, 0), 7);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(test::Contains(FakeEngineLines(), "hook answered 16"));
    EXPECT_FALSE(test::Contains(FakeEngineLines(), "view_controller_destroy"));
}

TEST_F(HostWindowTest, FontChangesReloadTheEngineFontsAfterTheHook) {
    ASSERT_TRUE(OpenAndShow());
    tolvan_fake_engine_reset();

    SendMessageW(Window().GetHandle(), WM_FONTCHANGE, 0, 0);

    std::vector<std::string> seen;
    for (const std::string& line : FakeEngineLines()) {
        // WM_FONTCHANGE is 0x1D, so 29 in the log. Other recorded lines are left out, and
        // comparing the two that remain in sequence proves that the hook saw the message before
        // the fonts were reloaded.
        if (line == "hook passed 29" || line == "reload_system_fonts") {
            seen.push_back(line);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"hook passed 29", "reload_system_fonts"}));
}

struct CloseCase {
    const char* name;
    friend void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }
    bool quitOnClose;
};

class HostWindowCloseTest : public HostWindowTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(HostWindowCloseTest, ClosingDestroysTheWindowAndStopsTheEngine) {
    ASSERT_TRUE(OpenAndShow());
    // Kept in a local because GetHandle() returns null once the window is closed.
    HWND window = Window().GetHandle();
    Window().SetExitOnClose(GetParam().quitOnClose);

    SendMessageW(window, WM_CLOSE, 0, 0);

    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(Window().GetHandle(), nullptr);
    EXPECT_TRUE(test::Contains(FakeEngineLines(), "view_controller_destroy"));
    MSG message;
    // The filter looks at WM_QUIT alone and takes it off the queue. The message must be absent
    // when closing is not meant to end the loop.
    const bool quitPosted = PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
    EXPECT_EQ(quitPosted, GetParam().quitOnClose);
    if (quitPosted) {
        EXPECT_EQ(message.wParam, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostWindowCloseTest,
                         ::testing::Values(CloseCase{"QuitOnClose", true}, CloseCase{"KeepLoopRunning", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostWindowTest, AppliesTheRectangleWindowsSuggestsForANewDpi) {
    ASSERT_TRUE(OpenAndShow());
    HWND window = Window().GetHandle();
    // The size of 1700 by 950 differs from 1280 by 720 scaled by 1.5, which is 1920 by 1080, so a
    // window that worked out its own size would fail here.
    RECT suggested{40, 50, 40 + 1700, 50 + 950};

    EXPECT_EQ(SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested)), 0);

    RECT frame{};
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.left, suggested.left);
    EXPECT_EQ(frame.top, suggested.top);
    EXPECT_EQ(frame.right, suggested.right);
    EXPECT_EQ(frame.bottom, suggested.bottom);
}

TEST_F(HostWindowTest, TitleBarFollowsTheSystemSettingWhileRunning) {
    // Written before opening, since the theme is applied once during Open(). The value says light
    // while the recorded attribute says dark, so 1 is expected as FALSE and 0 as TRUE.
    test::SetAppsUseLightTheme(DWORD{1});
    ASSERT_TRUE(Open());
    HWND window = Window().GetHandle();
    ASSERT_EQ(theme_.Calls().size(), 1u);
    EXPECT_EQ(theme_.Calls()[0].window, window);
    EXPECT_EQ(theme_.Calls()[0].value, FALSE);

    test::SetAppsUseLightTheme(DWORD{0});
    // Changing the registry value does nothing by itself here. This message makes the window read
    // it again.
    SendMessageW(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);

    ASSERT_EQ(theme_.Calls().size(), 2u);
    EXPECT_EQ(theme_.Calls()[1].window, window);
    EXPECT_EQ(theme_.Calls()[1].value, TRUE);
}

TEST_F(HostWindowTest, TheClassIsUnregisteredWhenTheLastWindowObjectIsGone) {
    // This object never opens a window, yet it must keep the class registered: what counts is
    // living objects, not open windows.
    auto second = std::make_unique<HostWindow>(EngineProject(L"data"));
    ASSERT_TRUE(Open());
    EXPECT_TRUE(ClassRegistered());

    window_.reset();
    EXPECT_TRUE(ClassRegistered()) << "another window object is still alive";

    second.reset();
    EXPECT_FALSE(ClassRegistered());

    // A later window registers the class again.
    ASSERT_TRUE(OpenAndShow());
    EXPECT_TRUE(ClassRegistered());
}

}  // namespace
}  // namespace tolvan
