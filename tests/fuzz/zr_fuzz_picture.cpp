// Fuzzer over picture loading in the Qt toolkit, offscreen: the input's first byte chooses
// the file's extension (.bmp, .ico, .wmf or .emf), the rest is the file. A bitmap control
// loads it as a script's bitmap line would: the metafile player draws metafiles into an
// image, Qt's readers decode the others, and the control is then drawn into an image.
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform_error.h"
#include "platform/posix/posix_platform.h"
#include "platform/qt/metafile.h"
#include "platform/qt/qt_toolkit.h"
#include "tests/fuzz/scratch.h"

namespace zr::fuzz {

namespace {

constexpr const char* kExtensions[] = {"bmp", "ico", "wmf", "emf"};

PosixFiles& Files() {
  static PosixFiles files;
  return files;
}

// The toolkit lives as long as the process: the fuzzer ends with exit(), after which Qt's
// own globals are gone and no window may be closed any more.
Toolkit& Qt() {
  static Toolkit* toolkit = [] {
    static int argc = 1;
    static char name[] = "zr_fuzz_picture";
    static char* argv[] = {name, nullptr};
    return CreateQtToolkit(argc, argv, Files()).release();
  }();
  return *toolkit;
}

void RunOne(std::string_view input) {
  if (input.empty()) return;
  const std::string extension = kExtensions[static_cast<unsigned char>(input[0]) % 4];
  const std::string bytes(input.substr(1));
  const std::string path = Scratch() + "/picture." + extension;
  Files().WriteFile(path, bytes);

  // The player on its own, as the toolkit calls it.
  if (extension == "wmf") (void)DrawWindowsMetafile(bytes);
  if (extension == "emf") (void)DrawEnhancedMetafile(bytes);

  Toolkit& toolkit = Qt();
  Control& bitmap = toolkit.CreateControl(ControlKind::Bitmap);
  bitmap.SetWidth(64);
  bitmap.SetHeight(64);
  try {
    bitmap.LoadPicture(path);
  } catch (const PlatformError&) {
    // A picture that cannot be drawn is refused with a message: no fault.
  }
  bitmap.SetVisible(true);
  toolkit.SetWindowVisible(true);
  toolkit.ProcessPendingEvents();
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) (void)window->grab().toImage();
  toolkit.DestroyControl(bitmap);
}

}  // namespace

}  // namespace zr::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  zr::fuzz::Scratch();
  zr::fuzz::Qt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr::fuzz::RunOne(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
