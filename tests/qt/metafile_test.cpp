// Metafile pictures: files written with libUEMF's own writer are drawn at their size with
// their colours, on a bitmap control too; damaged files fail by name and never crash.
#include <gtest/gtest.h>

#ifdef ZR_WITH_UEMF
#include <uemf.h>
#include <uwmf.h>
#endif

#include <QLabel>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/platform_error.h"
#include "platform/qt/metafile.h"
#include "tests/qt/qt_harness.h"

namespace zr::qttest {
namespace {

#ifndef ZR_WITH_UEMF

// Built without libUEMF, a metafile is reported as one that cannot be drawn.
TEST(QtMetafiles, WithoutTheLibraryMetafilesNameTheFile) {
  // The content "x" plays no part in the expected message: without the library LoadPicture has to
  // refuse the file with a PlatformError that carries the full path.
  Runtime runtime;
  Control& picture = runtime.toolkit().CreateControl(ControlKind::Bitmap);
  const std::string path = runtime.dir().Write("any.wmf", "x");
  try {
    picture.LoadPicture(path);
    ADD_FAILURE() << "a metafile loads";
  } catch (const PlatformError& error) {
    EXPECT_EQ(error.Message(), "Cannot draw metafile " + path);
  }
}

#else

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string here,
// so the failure shows up later, when the drawing yields no image.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A placeable WMF one inch wide and half an inch high at 1440 units an inch: a red square
// on its left half, drawn without an outline, and a green line across the right half.
std::string WriteWmf(const TempDir& dir) {
  const std::string path = dir.File("square.wmf");
  WMFTRACK* wt = nullptr;
  WMFHANDLES* wht = nullptr;
  EXPECT_EQ(wmf_start(path.c_str(), 4096, 4096, &wt), 0);
  EXPECT_EQ(wmf_htable_create(128, 128, &wht), 0);
  // The size is in inches and the header takes 1440 units to the inch, so 1.0 by 0.5 becomes 1440
  // by 720 units, the same extent the window record sets below. The pair is allocated here and has
  // to be freed here; U_REC_FREE covers only the record made from it.
  U_PAIRF* size = U_PAIRF_set(1.0f, 0.5f);
  wmf_header_append(reinterpret_cast<U_METARECORD*>(U_WMRHEADER_set(size, 1440)), wt, U_REC_FREE);
  free(size);
  // Each record is handed over: U_REC_FREE makes the append free it, so a record must not be used
  // or added again afterwards.
  const auto add = [wt](char* record) {
    wmf_append(reinterpret_cast<U_METARECORD*>(record), wt, U_REC_FREE);
  };
  add(U_WMRSETWINDOWORG_set(point16_set(0, 0)));
  add(U_WMRSETWINDOWEXT_set(point16_set(1440, 720)));
  std::uint32_t brush = 0, pen = 0, line = 0;
  // Creating an object fills in its handle from the table, and the select record needs that
  // handle, so each create comes before its select.
  add(wcreatebrushindirect_set(&brush, wht,
                               U_WLOGBRUSH_set(U_BS_SOLID, colorref_set(255, 0, 0), 0)));
  add(wselectobject_set(brush, wht));
  add(wcreatepenindirect_set(&pen, wht, U_PEN_set(U_PS_NULL, 1, colorref_set(0, 0, 0))));
  add(wselectobject_set(pen, wht));
  // At 96 pixels an inch, 720 units are 720 * 96 / 1440 = 48 pixels, so the square covers columns
  // 0 to 47 of the 96.
  add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(0, 0), point16_set(720, 720))));
  // A width of 45 units is 3 pixels. The line lies at y 360, which is pixel row 24, and runs from
  // about column 53 to 93, so the pixel tested at (75, 24) is well inside it.
  add(wcreatepenindirect_set(&line, wht, U_PEN_set(U_PS_SOLID, 45, colorref_set(0, 255, 0))));
  add(wselectobject_set(line, wht));
  add(U_WMRMOVETO_set(point16_set(800, 360)));
  add(U_WMRLINETO_set(point16_set(1400, 360)));
  add(U_WMREOF_set());
  // Finishing writes the file, so it has to come before the track is freed and before a test reads
  // the path.
  EXPECT_EQ(wmf_finish(wt), 0);
  wmf_free(&wt);
  wmf_htable_free(&wht);
  return path;
}

// An EMF 100 by 50 pixels on a 96 dots-an-inch reference: a blue rectangle on its right half.
std::string WriteEmf(const TempDir& dir) {
  const std::string path = dir.File("box.emf");
  EMFTRACK* et = nullptr;
  EMFHANDLES* eht = nullptr;
  EXPECT_EQ(emf_start(path.c_str(), 4096, 4096, &et), 0);
  EXPECT_EQ(emf_htable_create(128, 128, &eht), 0);
  const auto add = [et](char* record) {
    emf_append(reinterpret_cast<U_ENHMETARECORD*>(record), et, U_REC_FREE);
  };
  // The bounds are inclusive pixels, 0 to 99 and 0 to 49. The frame is in hundredths of a
  // millimetre: 100 pixels at 96 an inch are 26.46 mm, hence 2646. The reference device has 960
  // pixels over 254 mm, which is ten inches, and so gives the 96 dots an inch.
  add(U_EMRHEADER_set(rectl_set(pointl_set(0, 0), pointl_set(99, 49)),
                      rectl_set(pointl_set(0, 0), pointl_set(2646, 1323)), nullptr, 0, nullptr,
                      sizel_set(960, 960), sizel_set(254, 254), 0));
  std::uint32_t brush = 0, pen = 0;
  add(createbrushindirect_set(&brush, eht, logbrush_set(U_BS_SOLID, colorref_set(0, 0, 255), 0)));
  add(selectobject_set(brush, eht));
  add(createpen_set(&pen, eht, logpen_set(U_PS_NULL, point_set(1, 1), colorref_set(0, 0, 0))));
  add(selectobject_set(pen, eht));
  add(U_EMRRECTANGLE_set(rectl_set(pointl_set(50, 0), pointl_set(100, 50))));
  add(U_EMREOF_set(0, nullptr, et));
  // Finishing an EMF also takes the handle table, so the table may be freed only after this call.
  EXPECT_EQ(emf_finish(et, eht), 0);
  emf_free(&et);
  emf_htable_free(&eht);
  return path;
}

TEST(QtMetafiles, WindowsMetafileDrawsAtItsSizeAndColours) {
  TempDir dir;
  const std::optional<QImage> image = DrawWindowsMetafile(ReadAll(WriteWmf(dir)));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->size(), QSize(96, 48)) << "one inch by half an inch at 96 pixels an inch";
  EXPECT_EQ(image->pixelColor(20, 24), QColor(255, 0, 0));
  // Column 70 is in the half with the line, but row 10 is far above it, so neither shape touches
  // this pixel.
  EXPECT_EQ(image->pixelColor(70, 10).alpha(), 0) << "what is not drawn stays transparent";
  EXPECT_EQ(image->pixelColor(75, 24), QColor(0, 255, 0));
}

TEST(QtMetafiles, EnhancedMetafileDrawsAtItsFrame) {
  TempDir dir;
  const std::optional<QImage> image = DrawEnhancedMetafile(ReadAll(WriteEmf(dir)));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->size(), QSize(100, 50));
  EXPECT_EQ(image->pixelColor(75, 25), QColor(0, 0, 255));
  EXPECT_EQ(image->pixelColor(25, 25).alpha(), 0);
}

TEST(QtMetafiles, BitmapControlsShowMetafilesOrNameTheFileTheyCannotDraw) {
  Runtime runtime;
  Control& picture = runtime.toolkit().CreateControl(ControlKind::Bitmap);
  // The name is what Widget looks up below; without it the label could not be found.
  runtime.toolkit().SetControlName(picture, "p");
  picture.LoadPicture(WriteWmf(runtime.dir()));
  EXPECT_EQ(Widget<QLabel>("p")->pixmap().size(), QSize(96, 48));
  // The second picture goes into the same control, so the new size also shows that a load replaces
  // the picture before it.
  picture.LoadPicture(WriteEmf(runtime.dir()));
  EXPECT_EQ(Widget<QLabel>("p")->pixmap().size(), QSize(100, 50));

  // The upper-case extension has to be taken for a metafile too. The comparison with "WMF" heeds
  // case, so only text.WMF gets text, and the other two files are empty.
  for (const char* name : {"empty.wmf", "empty.emf", "text.WMF"}) {
    const std::string path =
        runtime.dir().Write(name, std::string(name).ends_with("WMF") ? "not a metafile" : "");
    try {
      picture.LoadPicture(path);
      ADD_FAILURE() << name << " loads";
    } catch (const PlatformError& error) {
      EXPECT_EQ(error.Message(), "Cannot draw metafile " + path);
    }
  }
}

// Every cut and every damaged byte of a real metafile draws something or fails; nothing
// reads outside the file (the sanitizer build checks that).
TEST(QtMetafiles, DamagedMetafilesNeverCrash) {
  TempDir dir;
  const std::string wmf = ReadAll(WriteWmf(dir));
  const std::string emf = ReadAll(WriteEmf(dir));
  for (const std::string* file : {&wmf, &emf}) {
    const bool enhanced = file == &emf;
    const auto draw = [enhanced](const std::string& bytes) {
      return enhanced ? DrawEnhancedMetafile(bytes) : DrawWindowsMetafile(bytes);
    };
    // The cuts run from an empty file to one that lacks just its last byte. Their results are
    // dropped because either outcome is allowed.
    for (size_t cut = 0; cut < file->size(); ++cut) draw(file->substr(0, cut));
    // A fixed seed gives the same damage in each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
      std::string damaged = *file;
      for (int k = 0; k < 4; ++k) {
        const size_t at = random() % damaged.size();
        // About one byte in four is forced to 0xFF, which turns up large or negative counts, sizes
        // and offsets far more often than even random bytes would.
        damaged[at] = static_cast<char>(random() % 4 == 0 ? 0xFF : random() & 0xFF);
      }
      const std::optional<QImage> image = draw(damaged);
      // A damaged header can claim a huge picture. The drawing may then fail, but an image it does
      // return must stay within 8192 pixels a side.
      if (image) {
        EXPECT_LE(image->width(), 8192);
        EXPECT_LE(image->height(), 8192);
      }
    }
  }
}

#endif  // ZR_WITH_UEMF

}  // namespace
}  // namespace zr::qttest
