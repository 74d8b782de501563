// The resources a built program carries, read the way Windows reads them:
// the version resource shown in the file's properties and the installed
// apps, and the icon group the shell draws the program with.
// Usage: packaging_windows_resources_tests PROGRAM.exe [GoogleTest options]

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "base/version.h"

namespace {

// The test bodies take no arguments, so main leaves the path here before it runs them. As a local
// static it is built on first use.
std::filesystem::path& program_under_test() {
    static std::filesystem::path program;
    return program;
}

// Lets a unique_ptr own the module handle. unique_ptr skips its deleter for a null pointer, so a
// failed load frees nothing.
struct FreeModule {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using ModuleHandle = std::unique_ptr<std::remove_pointer_t<HMODULE>, FreeModule>;

// The version resource's bytes, and its string values in the first language
// it lists.
class VersionResource {
public:
    // A failure in either call leaves bytes_ empty, which exists() reports. The lookups below read
    // bytes_ and so need a resource that was loaded.
    explicit VersionResource(const std::filesystem::path& program) {
        DWORD unused = 0;
        const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &unused);
        if (size == 0) {
            return;
        }
        bytes_.resize(size);
        if (!GetFileVersionInfoW(program.c_str(), 0, size, bytes_.data())) {
            bytes_.clear();
        }
    }

    bool exists() const { return !bytes_.empty(); }

    // The pointer leads into bytes_, so it is valid only while this object lives. A block shorter
    // than the structure gives null, as a missing one does.
    const VS_FIXEDFILEINFO* fixed() const {
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(bytes_.data(), L"\\", &value, &length) ||
            length < sizeof(VS_FIXEDFILEINFO)) {
            return nullptr;
        }
        return static_cast<const VS_FIXEDFILEINFO*>(value);
    }

    // Strings are stored under a language and code page, so the first translation pair is read to
    // build the path to the name. A failed lookup returns a bracketed placeholder, which then
    // shows up in the failed comparison.
    std::wstring text(const std::wstring& name) const {
        struct Translation {
            WORD language;
            WORD code_page;
        };
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(bytes_.data(), L"\\VarFileInfo\\Translation", &value, &length) ||
            length < sizeof(Translation)) {
            return L"(no translation)";
        }
        const auto* translation = static_cast<const Translation*>(value);
        wchar_t block[64];
        // The block name is both numbers as four hex digits each: language 0x0409 with code page
        // 0x04B0 gives \StringFileInfo\040904b0\.
        std::swprintf(block, std::size(block), L"\\StringFileInfo\\%04x%04x\\",
                      translation->language, translation->code_page);
        if (!VerQueryValueW(bytes_.data(), (block + name).c_str(), &value, &length) ||
            length == 0) {
            return L"(missing)";
        }
        // The length counts the terminating zero.
        return std::wstring(static_cast<const wchar_t*>(value), length - 1);
    }

private:
    std::vector<std::byte> bytes_;
};

// Widens char by char with no decoding, so the result is right for ASCII text only.
std::wstring widened(const char* ascii) {
    return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii));
}

// Checks the numeric fields first and then the strings. The two are stored separately, so one
// could be right while the other is stale.
TEST(ProgramResources, VersionResourceNamesTheProjectVersionAndTheProgram) {
    const VersionResource version(program_under_test());
    ASSERT_TRUE(version.exists()) << "no version resource in " << program_under_test();

    const VS_FIXEDFILEINFO* fixed = version.fixed();
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first. Version 2.3.4 gives 0x00020003 here and 0x00040000 below,
    // where the patch fills the high word and the low word stays 0.
    const DWORD expected_high = MAKELONG(FILESEND_VERSION_MINOR, FILESEND_VERSION_MAJOR);
    const DWORD expected_low = MAKELONG(0, FILESEND_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, expected_high);
    EXPECT_EQ(fixed->dwFileVersionLS, expected_low);
    EXPECT_EQ(fixed->dwProductVersionMS, expected_high);
    EXPECT_EQ(fixed->dwProductVersionLS, expected_low);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    EXPECT_EQ(version.text(L"FileVersion"), widened(FILESEND_VERSION));
    EXPECT_EQ(version.text(L"ProductVersion"), widened(FILESEND_VERSION));
    EXPECT_EQ(version.text(L"ProductName"), L"filesend");
    // Compared with the file's name on disk, so a renamed copy of the program fails here.
    EXPECT_EQ(version.text(L"OriginalFilename"), program_under_test().filename().wstring());
    const std::wstring description = version.text(L"FileDescription");
    // Searching backwards from position 0 can match only at the start, so 0 means the description
    // begins with the stem, a colon and a space.
    EXPECT_EQ(description.rfind(program_under_test().stem().wstring() + L": ", 0), 0u)
        << "the description starts with the program's name";
}

// The shell draws a program with its first icon group; each entry is one
// image, 0 standing for 256 px.
#pragma pack(push, 2)
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
// Packed to two bytes an entry takes 14 bytes. Default alignment would pad it to 16, and every
// entry after the first would be read from the wrong offset.
struct IconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colour_count;
    BYTE reserved;
    WORD planes;
    WORD bit_count;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// Walks the icon group's directory, checks that each entry is square and that its image exists,
// and collects the widths to compare with the full list.
TEST(ProgramResources, MainIconHoldsEverySizeTheShellPicksFrom) {
    // Loaded as data, the program is mapped for its resources and none of its code runs.
    const ModuleHandle module(
        LoadLibraryExW(program_under_test().c_str(), nullptr,
                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_NE(module, nullptr) << "cannot load " << program_under_test();
    HRSRC group = FindResourceW(module.get(), MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr) << "no icon group with id 1";
    const auto* header =
        static_cast<const IconGroupHeader*>(LockResource(LoadResource(module.get(), group)));
    ASSERT_NE(header, nullptr);
    // The count comes from the file, so the entries are read only once the resource is known to
    // hold them all. Seven images need 6 + 7 * 14 = 104 bytes.
    ASSERT_GE(SizeofResource(module.get(), group),
              sizeof(IconGroupHeader) + header->count * sizeof(IconGroupEntry));

    const auto* entries = reinterpret_cast<const IconGroupEntry*>(header + 1);
    std::set<int> sizes;
    for (WORD i = 0; i < header->count; ++i) {
        const int width = entries[i].width == 0 ? 256 : entries[i].width;
        const int height = entries[i].height == 0 ? 256 : entries[i].height;
        EXPECT_EQ(width, height);
        // An entry only describes its image; the pixels are a separate RT_ICON resource found by
        // the entry's id.
        EXPECT_NE(FindResourceW(module.get(), MAKEINTRESOURCEW(entries[i].id), RT_ICON), nullptr)
            << "the " << width << " px image is missing";
        sizes.insert(width);
    }
    // A missing or an extra size fails. Several images of one size, such as different colour
    // depths, count once in the set.
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 64, 128, 256}));
}

// Each program declares that it takes paths past 260 characters, so that
// where the system allows them (its long-path setting) every file call does.
TEST(ProgramResources, ManifestDeclaresLongPathAwareness) {
    const ModuleHandle module(
        LoadLibraryExW(program_under_test().c_str(), nullptr,
                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_NE(module, nullptr) << "cannot load " << program_under_test();
    // Windows takes a program's own manifest from id 1, so one stored under another id would not
    // count.
    const HRSRC found = FindResourceW(module.get(), MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(found, nullptr) << "no manifest with id 1";
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module.get(), found)));
    ASSERT_NE(bytes, nullptr);
    // The resource is not zero-terminated text, so its length must come from SizeofResource.
    const std::string manifest(bytes, SizeofResource(module.get(), found));
    // A plain text search, not XML parsing: the element must appear with exactly this spacing,
    // namespace and value.
    EXPECT_NE(manifest.find("<longPathAware "
                            "xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                            "true</longPathAware>"),
              std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find("<asmv3:windowsSettings>"), std::string::npos);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own options from argv, so only the program path may
    // remain. Exit code 2 keeps a wrong call apart from the 1 of failed tests.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROGRAM.exe [GoogleTest options]\n", argv[0]);
        return 2;
    }
    program_under_test() = argv[1];
    return RUN_ALL_TESTS();
}
