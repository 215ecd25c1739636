/*
 * Writes the user's light-theme value in each possible state, applies the theme once and checks
 * the recorded call. A number leads to one call with the inverted meaning, while a missing value
 * or one of another type must lead to none.
 */
#include "title_bar_theme.h"

#include <gtest/gtest.h>

#include <ostream>

#include <optional>
#include <vector>

#include "test_support.h"
#include "title_bar_theme_recorder.h"

namespace tolvan {
namespace {

struct ThemeCase {
    const char* name;
    friend void PrintTo(const ThemeCase& c, std::ostream* os) { *os << c.name; }
    std::optional<DWORD> lightTheme;   // nothing: the value does not exist
    bool storedAsText;                 // the value exists but is not a DWORD
    std::optional<BOOL> expectedDark;  // nothing: the title bar is left alone
};

class TitleBarThemeTest : public ::testing::TestWithParam<ThemeCase> {
protected:
    void SetUp() override { recorder_.Install(); }
    void TearDown() override { test::SetAppsUseLightTheme(std::nullopt); }

    test::TitleBarThemeRecorder recorder_;
};

TEST_P(TitleBarThemeTest, FollowsAppsUseLightTheme) {
    const ThemeCase& c = GetParam();
    if (c.storedAsText) {
        // Read as a number this text would mean dark, so a call here would show that the type is
        // not checked.
        test::SetAppsUseLightThemeText(L"0");
    } else {
        test::SetAppsUseLightTheme(c.lightTheme);
    }
    // No such window is needed, because the recorder takes the call before it reaches the system.
    // The number only has to come back unchanged.
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4242));

    ApplyTitleBarTheme(window);

    if (!c.expectedDark) {
        EXPECT_TRUE(recorder_.Calls().empty());
        return;
    }
    // Stops the test here if there is no call, since the next line reads the first one.
    ASSERT_EQ(recorder_.Calls().size(), 1u);
    const auto& call = recorder_.Calls()[0];
    EXPECT_EQ(call.window, window);
    EXPECT_EQ(call.attribute, 20u);  // DWMWA_USE_IMMERSIVE_DARK_MODE
    EXPECT_EQ(call.size, 4u);
    EXPECT_EQ(call.value, *c.expectedDark);
}

// Only 0 means dark. The 7 shows that the value is compared with zero and not with 1.
INSTANTIATE_TEST_SUITE_P(Cases, TitleBarThemeTest,
                         ::testing::Values(ThemeCase{"DarkMode", DWORD{0}, false, TRUE},
                                           ThemeCase{"LightMode", DWORD{1}, false, FALSE},
                                           ThemeCase{"AnyOtherNumberIsLight", DWORD{7}, false, FALSE},
                                           ThemeCase{"MissingValue", std::nullopt, false, std::nullopt},
                                           ThemeCase{"NotADword", std::nullopt, true, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvan
