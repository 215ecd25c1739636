/*
 * Checks the registration by writing under HKEY_CURRENT_USER and reading the values back through
 * the test_support helpers. The fixture clears the scheme's tree around each test, so no test
 * depends on what another one wrote. One group of tests compares the type and data that
 * RegisterUrlScheme or WriteUrlSchemeRegistration leaves behind; the parameterised group checks
 * the length limits of UsableModulePath and needs no registry.
 */
#include "url_scheme.h"

#include <gtest/gtest.h>

#include <ostream>

#include "test_support.h"

namespace tolvan {
namespace {

using test::ReadUserValue;
using test::StringData;

constexpr wchar_t kSchemeKey[] = L"Software\\Classes\\tolvan";

class UrlSchemeTest : public ::testing::Test {
protected:
    // Clearing beforehand matters as well: a value left by an earlier run could make a check pass
    // though nothing was written.
    void SetUp() override { test::DeleteUserTree(kSchemeKey); }
    void TearDown() override { test::DeleteUserTree(kSchemeKey); }

    // A null name means the key's default value. The ASSERT leaves only this helper, so the
    // calling test goes on with its next check; it also keeps the lines after it from reading an
    // empty optional.
    static void ExpectString(const wchar_t* key, const wchar_t* name, const std::wstring& data) {
        const auto value = ReadUserValue(key, name);
        ASSERT_TRUE(value.has_value()) << "missing value under the scheme key";
        EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(value->data, StringData(data));
    }
};

TEST_F(UrlSchemeTest, WritesTheFourValuesForThisProgram) {
    RegisterUrlScheme();

    wchar_t buffer[MAX_PATH] = {};
    // Both arguments are evaluated before the constructor copies, so the buffer is already filled,
    // and the returned count sets the length.
    const std::wstring path(buffer, GetModuleFileNameW(nullptr, buffer, MAX_PATH));
    ExpectString(L"Software\\Classes\\tolvan", nullptr, L"URL:Tolvan");
    ExpectString(L"Software\\Classes\\tolvan", L"URL Protocol", L"");
    ExpectString(L"Software\\Classes\\tolvan\\DefaultIcon", nullptr, L"\"" + path + L"\",0");
    ExpectString(L"Software\\Classes\\tolvan\\shell\\open\\command", nullptr, L"\"" + path + L"\" \"%1\"");
    // The empty "URL Protocol" is the terminating NUL alone.
    EXPECT_EQ(ReadUserValue(kSchemeKey, L"URL Protocol")->data.size(), 2u);
}

TEST_F(UrlSchemeTest, EveryStartRewritesThePath) {
    WriteUrlSchemeRegistration(L"C:\\old place\\tolvan.exe");
    ExpectString(L"Software\\Classes\\tolvan\\shell\\open\\command", nullptr, L"\"C:\\old place\\tolvan.exe\" \"%1\"");

    // The keys exist by now, so this write opens them and replaces their data; the old path must
    // not survive in either value.
    WriteUrlSchemeRegistration(L"D:\\new\\tolvan.exe");
    ExpectString(L"Software\\Classes\\tolvan\\shell\\open\\command", nullptr, L"\"D:\\new\\tolvan.exe\" \"%1\"");
    ExpectString(L"Software\\Classes\\tolvan\\DefaultIcon", nullptr, L"\"D:\\new\\tolvan.exe\",0");
}

TEST_F(UrlSchemeTest, AKeyThatCannotBeCreatedSkipsOnlyItsOwnValue) {
    // Under a volatile key no lasting key can be created, so DefaultIcon fails; the volatile
    // command key made beforehand can still be opened and written.
    for (const wchar_t* path :
         {L"Software\\Classes\\tolvan", L"Software\\Classes\\tolvan\\shell", L"Software\\Classes\\tolvan\\shell\\open",
          L"Software\\Classes\\tolvan\\shell\\open\\command"}) {
        HKEY key = nullptr;
        // The volatile option counts only when a key is created, and an existing key is opened as
        // it is. The test therefore relies on SetUp having removed the tree.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_VOLATILE, KEY_WRITE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    WriteUrlSchemeRegistration(L"C:\\Tolvan\\tolvan.exe");

    // DefaultIcon is written third and the command fourth, so a command value that is present
    // shows that the failure in between did not end the sequence.
    EXPECT_FALSE(test::UserKeyExists(L"Software\\Classes\\tolvan\\DefaultIcon"));
    ExpectString(L"Software\\Classes\\tolvan", nullptr, L"URL:Tolvan");
    ExpectString(L"Software\\Classes\\tolvan", L"URL Protocol", L"");
    ExpectString(L"Software\\Classes\\tolvan\\shell\\open\\command", nullptr, L"\"C:\\Tolvan\\tolvan.exe\" \"%1\"");
}

struct PathCase {
    const char* name;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }
    DWORD copied;
    bool usable;
};

class ModulePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ModulePathTest, OnlyAWholePathShorterThan260IsUsed) {
    // The buffer holds 260 characters, so the case with 300 copied must be refused before anything
    // is read from it.
    std::wstring buffer(kModulePathCapacity, L'a');
    const auto path = UsableModulePath(buffer.c_str(), GetParam().copied);
    ASSERT_EQ(path.has_value(), GetParam().usable);
    if (path) {
        EXPECT_EQ(path->size(), GetParam().copied);
    }
}

// The limit lies between 259, which with its NUL just fills the buffer, and 260, which
// GetModuleFileNameW returns for a path it had to cut.
INSTANTIATE_TEST_SUITE_P(Cases, ModulePathTest,
                         ::testing::Values(PathCase{"Failed", 0, false}, PathCase{"Short", 12, true},
                                           PathCase{"Longest", 259, true}, PathCase{"MayBeCut", 260, false},
                                           PathCase{"Beyond", 300, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvan
