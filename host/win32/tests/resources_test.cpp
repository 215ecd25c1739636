// The program's resources, read from tolvan.exe as Windows reads them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace tolvan {
namespace {

// Maps the program as data, so its resources can be read without running any of its code.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryExW(test::HostProgramPath().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when the assertion in SetUp has failed, and then there is no module
        // to free.
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }

    // Returns a copy of the resource's bytes, or an empty string when it does not exist. The
    // length is passed explicitly because binary resources such as icons contain zero bytes.
    std::string Resource(LPCWSTR type, LPCWSTR name) const {
        HRSRC found = FindResourceW(module_, name, type);
        if (found == nullptr) {
            return {};
        }
        const auto* data = static_cast<const char*>(LockResource(LoadResource(module_, found)));
        return std::string(data, SizeofResource(module_, found));
    }

    HMODULE module_ = nullptr;
};

TEST_F(ResourcesTest, ManifestAsksForInvokerRightsPerMonitorDpiAndWindows10) {
    const std::string manifest = Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
    ASSERT_FALSE(manifest.empty());
    // Looks for fragments of the manifest text, so a change in spacing or quoting inside one of
    // them fails the test as well.
    for (const char* expected :
         {"<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>", ">PerMonitorV2</dpiAwareness>",
          "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"}) {
        EXPECT_NE(manifest.find(expected), std::string::npos) << expected;
    }
}

#pragma pack(push, 2)
// One entry of the icon directory as stored in the resource, 14 bytes long. With default alignment
// the struct would be padded to 16, and every entry after the first would be read from the wrong
// place.
struct IconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST_F(ResourcesTest, IconGroup101HoldsNineThirtyTwoBitSizes) {
    const std::string group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(101));
    ASSERT_GE(group.size(), 6u);
    // The header is three WORDs, 6 bytes: a reserved one, the type and the number of entries.
    const auto* header = reinterpret_cast<const WORD*>(group.data());
    EXPECT_EQ(header[1], 1);  // icons
    const WORD count = header[2];
    ASSERT_EQ(count, 9);
    // For nine entries this is 6 + 9 * 14 = 132 bytes. Checking it first keeps the loop below
    // inside the data.
    ASSERT_EQ(group.size(), 6u + count * sizeof(IconGroupEntry));
    const auto* entries = reinterpret_cast<const IconGroupEntry*>(group.data() + 6);

    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        // A byte cannot hold 256, so the format stores that width as 0.
        sizes.push_back(entries[i].width == 0 ? 256 : entries[i].width);
        EXPECT_EQ(entries[i].width, entries[i].height);
        EXPECT_EQ(entries[i].bitCount, 32);
        // The group holds only descriptions. Each id has to lead to an RT_ICON resource with the
        // actual image.
        EXPECT_FALSE(Resource(RT_ICON, MAKEINTRESOURCEW(entries[i].id)).empty());
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 128, 256}));
}

TEST_F(ResourcesTest, VersionBlockNamesTheProduct) {
    const std::wstring path = test::HostProgramPath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(5, 2));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(60, 0));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(5, 2));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(60, 0));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    WORD* translation = nullptr;
    ASSERT_TRUE(
        VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    // Four bytes are exactly one pair of language and code page.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1252);

    const std::pair<const wchar_t*, const wchar_t*> strings[] = {
        {L"CompanyName", L"com.tolvan"},  {L"FileDescription", L"tolvan"},      {L"FileVersion", L"2.5.0+60"},
        {L"InternalName", L"tolvan"},     {L"OriginalFilename", L"tolvan.exe"}, {L"ProductName", L"tolvan"},
        {L"ProductVersion", L"2.5.0+60"},
    };
    for (const auto& [name, expected] : strings) {
        wchar_t* value = nullptr;
        // The table's name is that pair in hexadecimal: 0409 for the language and 04e4 for 1252.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
        // The returned pointer leads into block, so it needs no freeing but is valid only while
        // block lives.
        ASSERT_TRUE(VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
            << "missing";
        EXPECT_EQ(std::wstring(value), std::wstring(expected));
    }
}

}  // namespace
}  // namespace tolvan
