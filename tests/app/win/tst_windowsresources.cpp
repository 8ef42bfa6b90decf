// Reads the resources of the built KorvantaTessaline.exe through the Win32
// resource interface, as Windows reads its icon and manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

// The icon group's layout in a module (GRPICONDIR / GRPICONDIRENTRY), which
// the Windows headers do not declare.
#pragma pack(push, 2)
struct IconGroupHeader
{
    WORD reserved;
    WORD type;
    WORD count;
};
// Both structs use 2-byte packing, making the header 6 bytes and each entry 14 rather than the
// padded 16. The exact size check in iconGroupEntries depends on this.
struct IconGroupEntry
{
    BYTE width;
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInResource;
    WORD id;
};
#pragma pack(pop)

// Every lookup asks for this language only, so a resource stored under another language counts as
// absent.
const WORD englishUnitedStates = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

struct ModuleFreer
{
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using ModuleHandle = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer>;

// The application's executable, mapped for its resources without running any
// of its code; null when it cannot be loaded.
HMODULE application()
{
    // Loaded once on first use and kept for the whole run; the unique_ptr frees the module at
    // static destruction.
    static const ModuleHandle module = [] {
        // Putting L"" before the macro turns its narrow string literal into a wide one, and
        // slashes in the build path are turned into backslashes for the Win32 call.
        std::wstring path = L"" APPLICATION_EXE;
        std::replace(path.begin(), path.end(), L'/', L'\\');
        return ModuleHandle(LoadLibraryExW(
            path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    }();
    return module.get();
}

// The bytes of one of the application's resources in US English; empty when absent.
std::string_view resourceData(LPCWSTR type, LPCWSTR name)
{
    const HRSRC resource = FindResourceExW(application(), type, name, englishUnitedStates);
    if (resource == nullptr) {
        return {};
    }
    // The returned view points into the mapped module, which stays loaded through the static
    // handle, so it remains valid for the whole run.
    const void* data = LockResource(LoadResource(application(), resource));
    return {static_cast<const char*>(data), SizeofResource(application(), resource)};
}

std::vector<IconGroupEntry> iconGroupEntries()
{
    const std::string_view group = resourceData(RT_GROUP_ICON, L"IDI_ICON1");
    // Rejects data too short for a header, a type other than 1 (icons rather than cursors), and a
    // count that does not account for every byte. With seven entries the group must be exactly 6 +
    // 7 × 14 = 104 bytes.
    if (group.size() < sizeof(IconGroupHeader)) {
        return {};
    }
    IconGroupHeader header;
    std::memcpy(&header, group.data(), sizeof header);
    if (header.type != 1 || group.size() != sizeof header + header.count * sizeof(IconGroupEntry)) {
        return {};
    }
    std::vector<IconGroupEntry> entries(header.count);
    std::memcpy(entries.data(), group.data() + sizeof header,
                header.count * sizeof(IconGroupEntry));
    return entries;
}

// A stored width or height of 0 means 256 pixels, since a byte cannot hold 256.
int pixelSize(BYTE stored)
{
    return stored == 0 ? 256 : stored;
}

// Callback for EnumResourceTypesW. The LONG_PTR carries the address of the set. Integer types such
// as RT_ICON arrive as pointer-sized IDs, so their values compare directly with the expected set.
// Returning TRUE keeps the enumeration going.
BOOL CALLBACK collectType(HMODULE, LPWSTR type, LONG_PTR types)
{
    reinterpret_cast<std::set<ULONG_PTR>*>(types)->insert(reinterpret_cast<ULONG_PTR>(type));
    return TRUE;
}

class WindowsResources : public testing::Test
{
protected:
    void SetUp() override
    {
        // When the executable cannot be loaded, each test stops here rather than having every
        // lookup quietly return empty.
        ASSERT_NE(application(), nullptr)
            << "cannot load " APPLICATION_EXE ": error " << GetLastError();
    }
};

TEST_F(WindowsResources, IconGroupHoldsSevenSizesOf32Bits)
{
    const std::vector<IconGroupEntry> entries = iconGroupEntries();
    ASSERT_EQ(entries.size(), 7u);

    std::vector<int> sizes;
    for (const IconGroupEntry& entry : entries) {
        EXPECT_EQ(entry.width, entry.height);
        EXPECT_EQ(entry.bitCount, 32);
        sizes.push_back(pixelSize(entry.width));
    }
    // Sorted in descending order through reverse iterators, so the check holds whatever order the
    // group lists its entries in.
    std::sort(sizes.rbegin(), sizes.rend());
    EXPECT_EQ(sizes, (std::vector<int>{256, 128, 64, 48, 32, 24, 16}));
}

TEST_F(WindowsResources, EveryIconImageIsABitmapWithAlpha)
{
    for (const IconGroupEntry& entry : iconGroupEntries()) {
        const int size = pixelSize(entry.width);
        SCOPED_TRACE(size);
        const std::string_view image = resourceData(RT_ICON, MAKEINTRESOURCEW(entry.id));
        ASSERT_EQ(image.size(), entry.bytesInResource);
        ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
        // A PNG-compressed image would begin with the PNG signature, and the header checks below
        // need the uncompressed bitmap form.
        EXPECT_NE(image.substr(0, 4), std::string_view("\x89PNG"));

        BITMAPINFOHEADER header;
        std::memcpy(&header, image.data(), sizeof header);
        EXPECT_EQ(header.biSize, sizeof(BITMAPINFOHEADER));
        EXPECT_EQ(header.biWidth, size);
        EXPECT_EQ(header.biHeight, 2 * size); // colour rows, then the mask's
        EXPECT_EQ(header.biBitCount, 32);
        EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));

        // The alpha channel carries the round shape: clear corners, opaque centre.
        const std::size_t pixels = std::size_t(size) * size;
        // 32 bits per pixel means 4 bytes per pixel right after the header. At 16 pixels that is
        // 1024 bytes beyond the 40-byte header.
        ASSERT_GE(image.size(), sizeof header + 4 * pixels);
        const auto alpha = [&](int x, int y) {
            // Byte 3 of each 4-byte pixel is alpha. With a positive height the rows run bottom-up,
            // so (0,0) is a bottom corner and (size/2, size/2) is, for 16 pixels, (8,8).
            return static_cast<unsigned char>(image[sizeof header + 4 * (y * size + x) + 3]);
        };
        EXPECT_EQ(alpha(0, 0), 0);
        EXPECT_EQ(alpha(size / 2, size / 2), 255);
    }
}

TEST_F(WindowsResources, ManifestRunsAsInvokerOnFiveWindowsVersions)
{
    // CREATEPROCESS_MANIFEST_RESOURCE_ID is the manifest Windows applies when it starts the
    // process.
    const std::string_view manifest = resourceData(RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID);
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find(R"(<requestedExecutionLevel level="asInvoker")"), manifest.npos);

    const char* const supportedSystems[] = {
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}", // Vista
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", // 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", // 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", // 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", // 10
    };
    for (const char* id : supportedSystems) {
        // Each ID must appear as a complete supportedOS Id attribute, closing quote included, so a
        // partial match does not count.
        EXPECT_NE(manifest.find(std::string(R"(<supportedOS Id=")") + id + '"'), manifest.npos)
            << id;
    }
}

TEST_F(WindowsResources, OnlyIconsAndManifestNoVersionInformation)
{
    std::set<ULONG_PTR> types;
    ASSERT_TRUE(EnumResourceTypesW(application(), collectType, reinterpret_cast<LONG_PTR>(&types)));
    const std::set<ULONG_PTR> expected = {
        reinterpret_cast<ULONG_PTR>(RT_ICON),
        reinterpret_cast<ULONG_PTR>(RT_GROUP_ICON),
        reinterpret_cast<ULONG_PTR>(RT_MANIFEST),
    };
    EXPECT_EQ(types, expected);
    // Looks again for version information with FindResourceW, which takes no explicit language,
    // rather than through the US-English lookup used elsewhere.
    EXPECT_EQ(FindResourceW(application(), MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION), nullptr);
}

} // namespace
