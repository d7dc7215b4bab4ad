// The resources of the Windows runtime as the system reads them: the version information
// with the project's version, product and description, and the application icon.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/windows_api.h"
// Beside what the platform layer includes: the version information and the shell's icons.
#include <shellapi.h>
#include <winver.h>

namespace zr {
namespace {

// Counts the resources that EnumResourceNamesA lists into the int at [count].
BOOL CALLBACK CountResource(HMODULE, LPCSTR, LPSTR, LONG_PTR count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

TEST(Win32Resources, TheRuntimeCarriesItsVersionAndItsIcon) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(ZR_RUNTIME_PATH, &ignored);
  ASSERT_GT(size, 0u) << "zr.exe has no version information";
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(ZR_RUNTIME_PATH, 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  const std::string version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(HIWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(version, ZR_VERSION);
  const auto text = [&](const char* name) {
    char* value = nullptr;
    UINT chars = 0;
    const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &chars))
      return std::string();
    return std::string(value);
  };
  EXPECT_EQ(text("ProductName"), "zr");
  EXPECT_EQ(text("ProductVersion"), ZR_VERSION);
  EXPECT_NE(text("FileDescription").find("zr runtime"), std::string::npos);

  // The icon the shell shows for the program: one group, of the four sizes.
  EXPECT_EQ(ExtractIconExA(ZR_RUNTIME_PATH, -1, nullptr, nullptr, 0), 1u);
  HMODULE image = LoadLibraryExA(ZR_RUNTIME_PATH, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  int sizes = 0;
  EnumResourceNamesA(image, RT_ICON, CountResource, reinterpret_cast<LONG_PTR>(&sizes));
  FreeLibrary(image);
  EXPECT_EQ(sizes, 4);
}

}  // namespace
}  // namespace zr
