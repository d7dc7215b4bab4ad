// Metafile pictures drawn with QPainter. The record layouts, type numbers and safety checks
// are libUEMF's; one player of the drawing state serves both formats: mapping, objects,
// pens, brushes, fonts, clipping, paths, text and bitmaps of the common records.
#include "platform/qt/metafile.h"

#ifndef ZR_WITH_UEMF

namespace zr {

// Built without libUEMF: no metafile can be drawn.
std::optional<QImage> DrawWindowsMetafile(const std::string&) { return std::nullopt; }
// The parameter stays unnamed because nothing reads it. A caller gets the same empty result that
// the full build gives for content it refuses.
std::optional<QImage> DrawEnhancedMetafile(const std::string&) { return std::nullopt; }

}  // namespace zr

#else

#include <uemf.h>
#include <uemf_safe.h>
#include <uwmf.h>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <variant>
#include <vector>

#include "platform/common/display_text.h"

namespace zr {

namespace {

// A picture is at most this many pixels wide and high.
constexpr int kMaxPictureSide = 8192;
// Physical sizes become pixels at this resolution: 2540 hundredths of a millimetre, or 1440 units
// of a WMF box with 1440 units to the inch, both give 96 pixels.
constexpr double kScreenDpi = 96.0;
// A dashed line is drawn solid when it is longer than this many times its width: far more
// dashes than the largest picture's outline holds.
constexpr double kMaxDashUnits = 1e6;
// A WMF's object table holds at most this many objects, as its indexes are 16-bit.
constexpr size_t kMaxWmfObjects = 65535;

// --- reading little-endian fields within one record ---

class Bytes {
 public:
  // Only the pointer is kept. The view neither copies nor owns the bytes, so the metafile's
  // content must outlive all views and records cut from it.
  Bytes(const unsigned char* data, size_t size) : data_(data), size_(size) {}
  size_t size() const { return size_; }
  // Compares by subtraction, so that a huge offset or count from the file cannot wrap around. With
  // 10 bytes, offset 8 and count 4: 8 <= 10 holds, but 4 <= 2 does not.
  bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }
  // A field that reaches past the end reads as 0, so the record players can read parameters
  // without checking each one. The bytes 0x34 0x12 give 0x1234.
  std::uint16_t U16(size_t at) const {
    return Has(at, 2) ? static_cast<std::uint16_t>(data_[at] | data_[at + 1] << 8) : 0;
  }
  std::int16_t S16(size_t at) const { return static_cast<std::int16_t>(U16(at)); }
  // Each byte is widened to unsigned before the shift, as a byte of 0x80 or more moved up by 24
  // bits would not fit a signed int.
  std::uint32_t U32(size_t at) const {
    return Has(at, 4) ? static_cast<std::uint32_t>(data_[at]) |
                            static_cast<std::uint32_t>(data_[at + 1]) << 8 |
                            static_cast<std::uint32_t>(data_[at + 2]) << 16 |
                            static_cast<std::uint32_t>(data_[at + 3]) << 24
                      : 0;
  }
  std::int32_t S32(size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  // The bits are copied into the float rather than reached through a cast pointer, which the
  // aliasing rules forbid. Infinities and NaNs become 0, so they never enter the world transform.
  float F32(size_t at) const {
    const std::uint32_t bits = U32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return std::isfinite(value) ? value : 0.0f;
  }
  // The one accessor without a bounds check: before reading through the pointer, callers must have
  // asked Has or stay below size().
  const unsigned char* At(size_t at) const { return data_ + at; }
  // Cuts the count down to what is left, so asking for too much means "up to the end": Sub(6, 20)
  // of 20 bytes gives 14. A start beyond the end gives an empty view, and that test must come
  // first, because size_ - at would wrap otherwise.
  Bytes Sub(size_t at, size_t count) const {
    if (!Has(at, 0)) return Bytes(data_, 0);
    return Bytes(data_ + at, std::min(count, size_ - at));
  }

 private:
  const unsigned char* data_;
  size_t size_;
};

// A colour reference: red, green and blue in the low three bytes.
QColor ColorRef(std::uint32_t ref) {
  // The top byte is ignored: 0x000080FF gives red 255, green 128 and blue 0.
  return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

// A device-independent bitmap (header, colour table, bits) as a QImage, through Qt's BMP
// reader behind a file header of our own.
QImage DecodeDib(const Bytes& info, const Bytes& bits) {
  // Twelve bytes is the shortest header accepted. A shorter one, or one that claims more bytes
  // than [info] holds, gives a null image, which callers recognise by isNull().
  if (info.size() < 12) return {};
  const std::uint32_t headerSize = info.U32(0);
  if (headerSize < 12 || headerSize > info.size()) return {};
  // The file header built here has 14 bytes: the two letters, the total size, four zero bytes and
  // the offset of the bits. A 40-byte bitmap header without a colour table puts the bits at 54.
  QByteArray file("BM", 2);
  const std::uint32_t offset = 14 + static_cast<std::uint32_t>(info.size());
  const std::uint64_t total = static_cast<std::uint64_t>(offset) + bits.size();
  // The bits' size was added in 64 bits, so the sum is compared before it is narrowed to the
  // 32-bit field. Anything above the largest signed 32-bit number is refused.
  if (total > 0x7FFFFFFF) return {};
  // Writes the lowest byte first whatever the byte order of the machine, as the BMP format wants
  // it.
  const auto put32 = [&file](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file.append(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  put32(static_cast<std::uint32_t>(total));
  put32(0);
  put32(offset);
  file.append(reinterpret_cast<const char*>(info.At(0)), static_cast<qsizetype>(info.size()));
  if (bits.size() > 0)
    file.append(reinterpret_cast<const char*>(bits.At(0)), static_cast<qsizetype>(bits.size()));
  QImage image;
  // When Qt cannot read the bitmap the image stays null, so the returned bool need not be looked
  // at.
  image.loadFromData(file, "BMP");
  return image;
}

// The size of a packed DIB's header and colour table: where its bits begin.
size_t DibBitsOffset(const Bytes& dib) {
  // With an unusable header the whole view counts as header. The bits are then empty, and
  // DecodeDib turns the same header down by the same test.
  const std::uint32_t headerSize = dib.U32(0);
  if (headerSize < 12 || headerSize > dib.size()) return dib.size();
  std::uint32_t bitCount = 0, colors = 0, compression = 0;
  // The 12-byte header has no field for the number of colours and its table entries take three
  // bytes, not four. At 8 bits a pixel the bits begin at 12 + 256 * 3 = 780.
  if (headerSize == 12) {
    bitCount = dib.U16(10);
    if (bitCount <= 8) colors = 1u << bitCount;
    return std::min<size_t>(dib.size(), headerSize + colors * 3);
  }
  bitCount = dib.U16(14);
  compression = dib.U32(16);
  colors = dib.U32(32);
  // A count of 0 stands for the full table of the depth: 4 bits a pixel mean 16 colours, so after
  // a 40-byte header the bits begin at 40 + 64 = 104.
  if (colors == 0 && bitCount <= 8) colors = 1u << bitCount;
  // Caps the table at 1024 bytes, so a wild count in the file cannot overflow the offset computed
  // from it.
  if (colors > 256) colors = 256;
  size_t offset = headerSize + static_cast<size_t>(colors) * 4;
  // Only behind the 40-byte header do the masks stand as separate fields; longer headers have room
  // for them inside. Without a colour table the bits then begin at 52 instead of 40.
  if (compression == 3 && headerSize == 40) offset += 12;  // the three colour masks
  return std::min(offset, dib.size());
}

// --- the drawing state ---

struct Pen {
  // The defaults describe a solid black line one pixel wide, which is drawn until a record selects
  // another pen; the stock pen 7 is this same default.
  std::uint32_t style = 0;  // PS_SOLID
  double width = 0;         // logical units; 0 or 1 is one pixel
  QColor color = Qt::black;
};

// What fills a figure. QtBrush looks at the null style first, then at the pattern, then at the
// hatch, so a brush with a pattern ignores its colour. The default is solid white.
struct Brush {
  std::uint32_t style = U_BS_SOLID;
  QColor color = Qt::white;
  std::uint32_t hatch = 0;
  QImage pattern;
};

// The font as a record describes it, shared by both formats; it becomes a QFont only when text is
// drawn, since its pixel size depends on the mapping of that moment. A positive height is that of
// the cell, a negative one that of the characters, and 0 leaves the size to Player::Text. The
// escapement is in tenths of a degree.
struct Font {
  std::int32_t height = 0;
  std::int32_t escapement = 0;
  std::int32_t weight = 400;
  bool italic = false, underline = false, strikeOut = false;
  std::uint8_t pitchAndFamily = 0;
  QString face;
};

// An object of the table: a pen, a brush, a font, or one that draws nothing (palettes,
// regions).
using GdiObject = std::variant<std::monostate, Pen, Brush, Font>;

// All that Save and Restore carry, copied as one value. Selected objects are copies too, so
// deleting an object from its table does not change a context that uses it. The open path is not
// part of it and survives a Restore.
struct DeviceContext {
  Pen pen;
  Brush brush;
  Font font;
  QColor textColor = Qt::black;
  QColor backColor = Qt::white;
  // When set, the back colour is painted behind text and between the lines of a hatched brush.
  bool opaque = true;
  std::uint32_t textAlign = 0;
  Qt::FillRule fillRule = Qt::OddEvenFill;
  std::uint32_t mapMode = U_MM_TEXT;
  // The extents start at 1 so that viewport over window gives a scale of 1 until the records set
  // them.
  QPointF windowOrg{0, 0}, windowExt{1, 1}, viewportOrg{0, 0}, viewportExt{1, 1};
  QTransform world;
  // The current position in logical units: where LineTo and the figures drawn from the position
  // begin, and where text goes that updates it.
  QPointF position;
  // The clip in image pixels; none is the whole picture.
  std::optional<QPainterPath> clip;
};

// How long [path] is at most: the length of the polygon through its points, curves' control
// points included, which no curve between them exceeds. Qt's own measure of a curve recurses
// without end on coordinates far out, so it is not asked.
double OutlineLength(const QPainterPath& path) {
  // The first element of a path is a move and has no length, so counting starts at the second. A
  // later move only starts a new part and the jump to it is left out: (0,0) to (3,4), a move to
  // (100,100), then a line to (100,110) measure 5 + 10 = 15.
  double length = 0;
  for (int i = 1; i < path.elementCount(); ++i) {
    const QPainterPath::Element to = path.elementAt(i);
    if (to.isMoveTo()) continue;
    const QPainterPath::Element from = path.elementAt(i - 1);
    length += std::hypot(to.x - from.x, to.y - from.y);
  }
  return length;
}

// Plays drawing records onto an image. Coordinates arrive in logical units and are taken to
// image pixels through the world transform, the window-to-viewport mapping and the
// device-to-image transform.
class Player {
 public:
  // The painter works on [image] as long as the player lives, so the image must outlive the
  // player. Both drawing functions end the player's scope before they return the image.
  Player(QImage& image, QTransform deviceToImage, double devicePixelsPerMm)
      : painter_(&image), deviceToImage_(deviceToImage), devicePixelsPerMm_(devicePixelsPerMm) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    imageRect_ = QRectF(0, 0, image.width(), image.height());
  }

  // Gives out the live state, which the record players change directly. The reference stays valid
  // across Save and Restore, because Restore assigns into the same member.
  DeviceContext& dc() { return dc_; }

  // The mapping from logical units to image pixels.
  QTransform ToImage() const {
    // Computed anew at each call, since a record can change any part of the mapping between two
    // figures. Qt applies the factors of a product from left to right: world first, then page,
    // then device to image.
    QTransform page;
    const double mm = devicePixelsPerMm_;
    switch (dc_.mapMode) {
      // The modes with a fixed unit scale by pixels per millimetre, and their y axis points up,
      // hence the minus. With 4 pixels per millimetre, 100 units of a tenth of a millimetre are 40
      // pixels; a unit of a hundredth of an inch is 0.254 millimetres.
      case U_MM_LOMETRIC: page = QTransform::fromScale(mm / 10, -mm / 10); break;
      case U_MM_HIMETRIC: page = QTransform::fromScale(mm / 100, -mm / 100); break;
      case U_MM_LOENGLISH: page = QTransform::fromScale(mm * 0.254, -mm * 0.254); break;
      case U_MM_HIENGLISH: page = QTransform::fromScale(mm * 0.0254, -mm * 0.0254); break;
      case U_MM_TWIPS: page = QTransform::fromScale(mm * 25.4 / 1440, -mm * 25.4 / 1440); break;
      case U_MM_ISOTROPIC:
      case U_MM_ANISOTROPIC: {
        // A window extent of 0 would divide by zero, so it counts as 1.
        const double wx = dc_.windowExt.x() != 0 ? dc_.windowExt.x() : 1;
        const double wy = dc_.windowExt.y() != 0 ? dc_.windowExt.y() : 1;
        double sx = dc_.viewportExt.x() / wx;
        double sy = dc_.viewportExt.y() / wy;
        // The isotropic mode uses the smaller of the two scales for both axes, and each axis keeps
        // its own direction: 2 and -3 become 2 and -2.
        if (dc_.mapMode == U_MM_ISOTROPIC) {
          const double s = std::min(std::abs(sx), std::abs(sy));
          sx = std::copysign(s, sx);
          sy = std::copysign(s, sy);
        }
        // The window origin lands on the viewport origin. With window origin 100, scale 2 and
        // viewport origin 10, x = 150 becomes (150 - 100) * 2 + 10 = 110.
        page = QTransform::fromTranslate(-dc_.windowOrg.x(), -dc_.windowOrg.y()) *
               QTransform::fromScale(sx, sy) *
               QTransform::fromTranslate(dc_.viewportOrg.x(), dc_.viewportOrg.y());
        return dc_.world * page * deviceToImage_;
      }
      // Any other mode, U_MM_TEXT among them, keeps one unit to one device pixel, and only the two
      // origins shift it.
      default: break;
    }
    page = QTransform::fromTranslate(-dc_.windowOrg.x(), -dc_.windowOrg.y()) * page *
           QTransform::fromTranslate(dc_.viewportOrg.x(), dc_.viewportOrg.y());
    return dc_.world * page * deviceToImage_;
  }

  // --- the state ---
  void Save() { saved_.push_back(dc_); }
  // A negative [which] counts back from the last saved state; a positive one names it.
  void Restore(std::int32_t which) {
    // A restore without a matching save, or one that names a state that does not exist, is ignored
    // and the current state stays.
    if (saved_.empty()) return;
    size_t keep;
    if (which < 0) {
      // Widened before the sign is turned, because the smallest 32-bit number has no positive
      // counterpart in 32 bits. With three saved states, -1 gives index 2 and -3 gives index 0.
      const std::uint64_t back = static_cast<std::uint64_t>(-static_cast<std::int64_t>(which));
      if (back > saved_.size()) return;
      keep = saved_.size() - static_cast<size_t>(back);
    } else {
      if (which == 0 || static_cast<std::uint64_t>(which) > saved_.size()) return;
      // Positive numbers count from 1, so 1 names the oldest state, at index 0.
      keep = static_cast<size_t>(which) - 1;
    }
    // Copied out before the resize destroys it. The restored state goes from the stack together
    // with all those saved after it.
    dc_ = saved_[keep];
    saved_.resize(keep);
  }

  // A variant holds one alternative, so at most one of the tests succeeds. An object that draws
  // nothing matches none of them and leaves the selection as it was.
  void Select(const GdiObject& object) {
    if (const Pen* pen = std::get_if<Pen>(&object)) dc_.pen = *pen;
    if (const Brush* brush = std::get_if<Brush>(&object)) dc_.brush = *brush;
    if (const Font* font = std::get_if<Font>(&object)) dc_.font = *font;
  }

  // The rectangle is mapped as a polygon, so a world transform that rotates or shears it still
  // gives the right area. The result is kept in image pixels and does not move when the mapping
  // changes later.
  void IntersectClip(const QRectF& logical, bool exclude) {
    QPainterPath area;
    area.addPolygon(ToImage().map(QPolygonF(logical.normalized())));
    area.closeSubpath();
    QPainterPath current;
    // Without a clip the whole picture is the starting area; an exclusion would otherwise have
    // nothing to subtract from.
    if (dc_.clip) {
      current = *dc_.clip;
    } else {
      current.addRect(imageRect_);
    }
    dc_.clip = exclude ? current.subtracted(area) : current.intersected(area);
  }
  void ResetClip() { dc_.clip.reset(); }

  // --- paths: while one is open, figures go into it instead of onto the picture ---
  void BeginPath() { path_ = QPainterPath(); }
  // The path has to stay in path_, where the fill or stroke record that follows picks it up
  // through FinishPath.
  void EndPath() {}
  void CloseFigure() {
    if (path_) path_->closeSubpath();
  }
  void AbortPath() { path_.reset(); }
  void FinishPath(bool fill, bool stroke) {
    // The path is used up by painting: it is taken out of path_ first, and a second fill or stroke
    // record finds none and does nothing. Its points are image pixels already, so it goes to Paint
    // and not through Shape, which would map it again.
    if (!path_) return;
    QPainterPath path = *path_;
    path_.reset();
    path.setFillRule(dc_.fillRule);
    Paint(path, fill, stroke);
  }

  // --- figures, in logical units ---
  void MoveTo(QPointF to) {
    // The position stays in logical units while the path stores pixels, so a change of the mapping
    // affects the figures to come but not the points already collected.
    dc_.position = to;
    if (path_) path_->moveTo(ToImage().map(to));
  }
  // The old position must be put into the line before the position is overwritten by the new end.
  void LineTo(QPointF to) {
    QPolygonF line;
    line << dc_.position << to;
    dc_.position = to;
    // The open path is extended directly, because Figure would add each line as a separate part.
    // This way a run of lines stays one figure, which CloseFigure can close as a whole.
    if (path_) {
      // A move made before the path was opened is not in it, so the first line has to place its
      // own starting point, line[0], the old position.
      if (path_->elementCount() == 0) path_->moveTo(ToImage().map(line[0]));
      path_->lineTo(ToImage().map(to));
      return;
    }
    Figure(line, false, false);
  }
  void Polyline(const QPolygonF& points, bool fromPosition) {
    QPolygonF line = points;
    // The current position becomes the first point and the last point becomes the new position. A
    // line with its own start neither reads nor changes the position.
    if (fromPosition) line.prepend(dc_.position);
    if (line.isEmpty()) return;
    if (fromPosition) dc_.position = line.last();
    Figure(line, false, false);
  }
  void Polygon(const QPolygonF& points) { Figure(points, true, true); }
  // All polygons go into one path, so that the fill rule sees them together: of two nested squares
  // the odd-even rule leaves the inner one as a hole. [closed] also decides whether the figure is
  // filled.
  void PolyPolygon(const std::vector<QPolygonF>& polygons, bool closed) {
    QPainterPath path;
    for (const QPolygonF& polygon : polygons) {
      path.addPolygon(polygon);
      if (closed) path.closeSubpath();
    }
    Shape(path, closed);
  }
  void Beziers(const QPolygonF& points, bool fromPosition) {
    QPolygonF all = points;
    if (fromPosition) all.prepend(dc_.position);
    // One curve needs a start, two control points and an end. With fewer points nothing is drawn
    // and the position stays.
    if (all.size() < 4) return;
    QPainterPath path(all[0]);
    // Each curve begins where the one before it ended, so a curve takes three more points: 7
    // points give two curves, from i = 1 and i = 4.
    for (qsizetype i = 1; i + 2 < all.size(); i += 3) path.cubicTo(all[i], all[i + 1], all[i + 2]);
    if (fromPosition) dc_.position = all.last();
    Shape(path, false);
  }
  void Rectangle(const QRectF& box) {
    QPainterPath path;
    // The corners may come in any order; normalized() swaps them where the width or height is
    // negative.
    path.addRect(box.normalized());
    Shape(path, true);
  }
  void RoundRect(const QRectF& box, QSizeF corner) {
    QPainterPath path;
    // The record gives the full width and height of the corner's ellipse while Qt wants its radii,
    // hence the halves. The sign does not matter.
    path.addRoundedRect(box.normalized(), std::abs(corner.width()) / 2,
                        std::abs(corner.height()) / 2);
    Shape(path, true);
  }
  void Ellipse(const QRectF& box) {
    QPainterPath path;
    path.addEllipse(box.normalized());
    Shape(path, true);
  }
  // An arc, chord or pie of the ellipse in [box], counterclockwise from the radial through
  // [start] to the radial through [end].
  enum class ArcKind { Arc, Chord, Pie };
  void Arc(const QRectF& box, QPointF start, QPointF end, ArcKind kind) {
    // The angles are worked out in image pixels from the mapped box and points, so a flipped
    // mapping is already accounted for. The finished path goes to Paint, which takes pixels.
    const QTransform t = ToImage();
    const QRectF r = t.mapRect(box.normalized());
    // An empty box has no arc, and its width or height of 0 would be a divisor below.
    if (r.isEmpty()) return;
    const QPointF c = r.center();
    const QPointF s = t.map(start), e = t.map(end);
    // Dividing by the box's height and width turns the ellipse into a circle, which gives the kind
    // of angle that arcTo takes. The minus is there because pixels count downwards. In a box 100
    // wide and 50 high with centre (50,25), the point (100,25) gives 0 degrees and (50,0) gives
    // 90.
    const double a0 =
        std::atan2(-(s.y() - c.y()) / r.height(), (s.x() - c.x()) / r.width()) * 180 / M_PI;
    const double a1 =
        std::atan2(-(e.y() - c.y()) / r.height(), (e.x() - c.x()) / r.width()) * 180 / M_PI;
    double sweep = a1 - a0;
    // Keeps the arc counterclockwise: from 90 to 0 degrees is -90, which becomes 270. Equal angles
    // give 360, the whole ellipse.
    if (sweep <= 0) sweep += 360;
    QPainterPath path;
    if (kind == ArcKind::Pie) {
      // Starting at the centre makes arcTo draw the first radius by itself, and closing the path
      // draws the second.
      path.moveTo(c);
      path.arcTo(r, a0, sweep);
      path.closeSubpath();
    } else {
      // Moves to the arc's own start first, as arcTo would otherwise join it with a line from the
      // path's current point.
      path.arcMoveTo(r, a0);
      path.arcTo(r, a0, sweep);
      if (kind == ArcKind::Chord) path.closeSubpath();
    }
    Paint(path, kind != ArcKind::Arc, true);
  }
  void Pixel(QPointF at, QColor color) {
    // One image pixel is set whatever the scale: the one whose square holds the mapped point, so
    // (10.7, 3.2) sets pixel (10, 3).
    const QPointF p = ToImage().map(at);
    ApplyClip();
    painter_.fillRect(QRectF(std::floor(p.x()), std::floor(p.y()), 1, 1), color);
  }
  // A rectangle filled by a raster operation without a source: the brush, black or white.
  void PatternFill(const QRectF& box, std::uint32_t rop) {
    QPainterPath path;
    path.addPolygon(ToImage().map(QPolygonF(box.normalized())));
    ApplyClip();
    switch (rop) {
      case 0x00000042:  // BLACKNESS
        painter_.fillPath(path, Qt::black);
        break;
      case 0x00FF0062:  // WHITENESS
        painter_.fillPath(path, Qt::white);
        break;
      case 0x00AA0029:  // the destination stays
        break;
      // Other operations count as a plain fill with the current brush, and a null brush leaves the
      // picture as it is.
      default:
        if (dc_.brush.style != U_BS_NULL) painter_.fillPath(path, QtBrush(dc_.brush));
        break;
    }
  }
  // The part [source] of [image] drawn into [box].
  void Bitmap(const QRectF& box, const QImage& image, QRectF source) {
    // Callers can pass the result of a failed decoding straight on; nothing is drawn for it.
    if (image.isNull()) return;
    // A source without area stands for the whole bitmap.
    if (source.isEmpty()) source = QRectF(0, 0, image.width(), image.height());
    const QTransform t = ToImage();
    const QRectF target = t.mapRect(box);
    if (target.isEmpty()) return;
    ApplyClip();
    // A bitmap is never drawn mirrored by a flipped mapping; its rows run downwards.
    painter_.drawImage(target, image, source);
  }

  // [text] with its reference point at [at]; an opaque [box] is filled first, a clipping
  // [box] clips it.
  void Text(QPointF at, const QString& text, std::optional<QRectF> box, bool fillBox,
            bool clipToBox) {
    const QTransform t = ToImage();
    // The box is filled before the test for empty text, so a text record without characters still
    // paints its rectangle.
    if (box && fillBox) {
      QPainterPath area;
      area.addPolygon(t.map(QPolygonF(box->normalized())));
      ApplyClip();
      painter_.fillPath(area, dc_.backColor);
    }
    if (text.isEmpty()) return;
    bool useCurrent = (dc_.textAlign & U_TA_UPDATECP) != 0;
    // With this alignment flag the record's own point is ignored: the text starts at the current
    // position and moves it on at the end.
    if (useCurrent) at = dc_.position;

    // The font is sized in image pixels and the text drawn upright, whatever the mapping.
    const double scaleY = std::hypot(t.m21(), t.m22());
    // At a scale of 2, a height of -20 gives 40 pixels, and a height of 20 gives 40 * 0.8 = 32. A
    // height of 0 gives 12 pixels at any scale.
    double height = std::abs(static_cast<double>(dc_.font.height)) * scaleY;
    if (dc_.font.height > 0) height *= 0.8;  // a cell height holds the internal leading
    if (dc_.font.height == 0) height = 12;
    // Keeps a wild height from asking for a gigantic font: in a picture 100 pixels high the limit
    // is 416. The lower bound of 1 keeps the rounded pixel size above zero.
    height = std::clamp(height, 1.0, imageRect_.height() * 4 + 16);
    QFont font;
    // Without a face name the font keeps the default family, and the style hint below guides the
    // choice of a substitute.
    if (!dc_.font.face.isEmpty()) font.setFamily(dc_.font.face);
    switch (dc_.font.pitchAndFamily & 0xF0) {
      case 0x10: font.setStyleHint(QFont::Serif); break;
      case 0x30: font.setStyleHint(QFont::TypeWriter); break;
      case 0x40: font.setStyleHint(QFont::Cursive); break;
      case 0x50: font.setStyleHint(QFont::Decorative); break;
      default: font.setStyleHint(QFont::SansSerif); break;
    }
    font.setPixelSize(static_cast<int>(std::lround(height)));
    // A weight of 0 or less leaves Qt's normal weight; others are brought into the range 1 to 1000
    // that Qt accepts.
    if (dc_.font.weight > 0)
      font.setWeight(static_cast<QFont::Weight>(std::clamp(dc_.font.weight, 1, 1000)));
    font.setItalic(dc_.font.italic);
    font.setUnderline(dc_.font.underline);
    font.setStrikeOut(dc_.font.strikeOut);
    // Measured only now, because family, size, weight and slant all influence the widths.
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);

    double x = 0;
    // U_TA_CENTER contains the bit of U_TA_RIGHT, so it serves as the mask that tells left, right
    // and centre apart. A centred text 80 pixels wide starts at -40.
    switch (dc_.textAlign & U_TA_CENTER) {
      case U_TA_RIGHT: x = -width; break;
      case U_TA_CENTER: x = -width / 2; break;
      default: break;
    }
    // drawText places the baseline. By default the reference point is the top of the text, so the
    // baseline lies one ascent below it.
    double y = metrics.ascent();
    // U_TA_BASELINE contains the bit of U_TA_BOTTOM, so it must be compared as a whole and before
    // the test for the bottom, or baseline text would be taken for bottom-aligned text.
    if ((dc_.textAlign & U_TA_BASELINE) == U_TA_BASELINE) {
      y = 0;
    } else if (dc_.textAlign & U_TA_BOTTOM) {
      y = -metrics.descent();
    }
    const QPointF origin = t.map(at);
    // The clip, shift and rotation below belong to this text alone; restore() takes them back, and
    // the next figure is painted in plain image pixels.
    painter_.save();
    ApplyClip();
    // The box is in image pixels, so it has to be set before the painter is shifted and rotated.
    // It narrows a clip already in force and does not replace it.
    if (box && clipToBox) {
      QPainterPath area;
      area.addPolygon(t.map(QPolygonF(box->normalized())));
      painter_.setClipPath(area, painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    painter_.translate(origin);
    // Escapement counts counterclockwise and the painter turns clockwise, hence the minus: 900
    // becomes -90 degrees.
    painter_.rotate(-static_cast<double>(dc_.font.escapement) / 10.0);
    // In opaque mode the text's own cell is painted behind it, unless the filled box has already
    // provided the background.
    if (dc_.opaque && !fillBox)
      painter_.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()), dc_.backColor);
    painter_.setFont(font);
    painter_.setPen(dc_.textColor);
    painter_.drawText(QPointF(x, y), text);
    painter_.restore();
    // The advance was measured in pixels and is taken back to logical units: 80 pixels at a
    // horizontal scale of 2 move the position by 40. A scale of 0 would divide by zero and leaves
    // it in place.
    if (useCurrent && scaleY > 0) {
      const double scaleX = std::hypot(t.m11(), t.m12());
      if (scaleX > 0) dc_.position += QPointF(width / scaleX, 0);
    }
  }

 private:
  // The null style is tested first, so it wins even over a pattern. A hatch number outside the
  // table falls back to a solid fill in the brush's colour.
  QBrush QtBrush(const Brush& brush) const {
    if (brush.style == U_BS_NULL) return Qt::NoBrush;
    if (!brush.pattern.isNull()) return QBrush(brush.pattern);
    if (brush.style == 2) {  // hatched
      static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                    Qt::FDiagPattern, Qt::BDiagPattern,
                                                    Qt::CrossPattern, Qt::DiagCrossPattern};
      return QBrush(brush.color, brush.hatch < 6 ? kHatches[brush.hatch] : Qt::SolidPattern);
    }
    return QBrush(brush.color);
  }

  QPen QtPen(const QTransform& t) const {
    // Only the low four bits name the line style; the rest of the field is ignored. A style beyond
    // the table below is drawn solid.
    const std::uint32_t style = dc_.pen.style & 0x0F;
    if (style == U_PS_NULL) return Qt::NoPen;
    static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                               Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen,
                                               Qt::SolidLine};
    QPen pen(dc_.pen.color);
    pen.setStyle(style < 7 ? kStyles[style] : Qt::SolidLine);
    // The square root of the change in area is one width scale for both axes: scales of 2 and 8
    // give 4.
    const double scale = std::sqrt(std::abs(t.determinant()));
    // No line needs to be wider than the picture's width and height together, so a wild width is
    // cut to that.
    const double width = std::min(dc_.pen.width * scale, imageRect_.width() + imageRect_.height());
    pen.setWidthF(width > 1 ? width : 0);  // 0: one pixel, whatever the scale
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
  }

  // The painter is not told when a record changes, restores or drops the clip. Each drawing method
  // therefore calls this first, and a new one must do so too.
  void ApplyClip() {
    if (dc_.clip) {
      painter_.setClipPath(*dc_.clip);
    } else {
      painter_.setClipping(false);
    }
  }

  // A polyline or polygon; a polygon fills and strokes, a polyline strokes.
  void Figure(const QPolygonF& points, bool fill, bool closed) {
    if (points.isEmpty()) return;
    QPainterPath path;
    path.addPolygon(points);
    if (closed || fill) path.closeSubpath();
    Shape(path, fill);
  }

  // A figure in logical units: into the open path, or filled and stroked on the picture.
  void Shape(const QPainterPath& logical, bool fill) {
    // Mapped at once, with the mapping in force now, so a path can collect figures made under
    // different mappings.
    const QPainterPath mapped = ToImage().map(logical);
    if (path_) {
      path_->addPath(mapped);
      return;
    }
    Paint(mapped, fill, true);
  }

  // A figure in image pixels, filled with the brush and outlined with the pen.
  void Paint(QPainterPath path, bool fill, bool stroke) {
    // The fill comes before the stroke, so that the outline lies on top of it.
    ApplyClip();
    path.setFillRule(dc_.fillRule);
    if (fill && dc_.brush.style != U_BS_NULL) {
      // A hatch paints only its lines; in opaque mode the gaps get the back colour first.
      if (dc_.brush.style == 2 && dc_.opaque) painter_.fillPath(path, dc_.backColor);
      painter_.fillPath(path, QtBrush(dc_.brush));
    }
    if (stroke) {
      // The path is in pixels already, so the transform serves only to scale the pen's width. A
      // dashed line of 3,000,000 pixels with a width of 2 makes 1,500,000 units and is drawn
      // solid. The comparison is written as a negated <= so that a length that is no number ends
      // up solid as well.
      QPen pen = QtPen(ToImage());
      // Qt lays every dash of a line out, inside the picture or not: a dashed line that
      // would take more dashes than a picture can show is drawn solid.
      if (pen.style() != Qt::SolidLine && pen.style() != Qt::NoPen &&
          !(OutlineLength(path) / std::max(pen.widthF(), 1.0) <= kMaxDashUnits))
        pen.setStyle(Qt::SolidLine);
      if (pen.style() != Qt::NoPen) painter_.strokePath(path, pen);
    }
  }

  QPainter painter_;
  QTransform deviceToImage_;
  // Pixels of the device, not of the image, per millimetre; only the mapping modes with a fixed
  // unit use it.
  double devicePixelsPerMm_;
  // The picture's area in pixels: the starting area of the first clip and the measure for the
  // limits on font height and pen width.
  QRectF imageRect_;
  DeviceContext dc_;
  // The saved states, oldest first.
  std::vector<DeviceContext> saved_;
  // Holds a value from BeginPath until the path is painted or aborted; its points are image
  // pixels.
  std::optional<QPainterPath> path_;
};

// A blank image of [width] x [height], or nothing beyond the picture limits.
std::optional<QImage> BlankImage(double width, double height) {
  // Written as a negated "within the limits", so that a size that is no number is refused too, as
  // any comparison with it is false.
  if (!(width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide))
    return std::nullopt;
  QImage image(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)),
               QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::nullopt;
  // A new QImage has undefined pixels. Filling it leaves the picture transparent wherever no
  // record draws.
  image.fill(Qt::transparent);
  return image;
}

// --- Windows metafiles ---

// The parameter [index] (a 16-bit word) of a WMF record.
struct WmfRecord {
  // The whole record with its 6 leading bytes: four for the size and two for the function. The
  // parameters are counted in words behind them.
  Bytes bytes;
  // A record of 20 bytes has (20 - 6) / 2 = 7 parameters; one shorter than its own header has
  // none.
  size_t words() const { return bytes.size() >= 6 ? (bytes.size() - 6) / 2 : 0; }
  std::int16_t P(size_t index) const { return bytes.S16(6 + 2 * index); }
  std::uint16_t U(size_t index) const { return bytes.U16(6 + 2 * index); }
  // A 32-bit value takes two parameters, the low word first, so the parameter after it has index +
  // 2.
  std::uint32_t U32(size_t index) const {
    return static_cast<std::uint32_t>(U(index)) | static_cast<std::uint32_t>(U(index + 1)) << 16;
  }
  QPointF Point(size_t xIndex) const { return QPointF(P(xIndex), P(xIndex + 1)); }
  // The rectangle whose bottom, right, top and left stand from [first] on.
  QRectF ReversedRect(size_t first) const {
    // Bottom, right, top and left stand at [first] to [first] + 3, so the top left corner is made
    // of the last two values and the bottom right one of the first two.
    return QRectF(QPointF(P(first + 3), P(first + 2)), QPointF(P(first + 1), P(first)));
  }
  // Sub cuts the count at the record's end, so passing the full size takes all that is left.
  Bytes From(size_t index) const { return bytes.Sub(6 + 2 * index, bytes.size()); }
};

// The points of a polygon or polyline: a count, then that many x, y pairs, all within the
// record.
QPolygonF WmfPoints(const WmfRecord& r, size_t countIndex, size_t count) {
  QPolygonF points;
  // The inner minimum keeps the subtraction from wrapping in a short record. With 9 words and the
  // count at 0, at most (9 - 1) / 2 = 4 points fit. A larger count gives no points at all, not a
  // shortened figure.
  if (count > (r.words() - std::min(r.words(), countIndex + 1)) / 2) return points;
  points.reserve(static_cast<qsizetype>(count));
  for (size_t i = 0; i < count; ++i) points << r.Point(countIndex + 1 + 2 * i);
  return points;
}

// The objects that WMF records address by number. A creating record does not say its number: it
// follows from the order of creations and deletions. So each creation has to take a slot, even for
// an object that draws nothing, or the numbers after it would name the wrong objects.
class WmfObjects {
 public:
  // A new object takes the lowest free index, as the metafile expects.
  void Add(GdiObject object) {
    // The set is sorted, so its first element is the lowest free slot: after slots 2 and 0 are
    // deleted, the next object goes to 0 and the one after it to 2.
    if (!free_.empty()) {
      const size_t index = *free_.begin();
      free_.erase(free_.begin());
      table_[index] = std::move(object);
    } else if (table_.size() < kMaxWmfObjects) {
      table_.push_back(std::move(object));
    }
  }
  // The pointer is good only until the next Add, which may move the table. A number outside the
  // table gives nullptr, and a deleted slot gives an object that selects nothing.
  const GdiObject* Find(size_t index) const {
    return index < table_.size() ? &table_[index] : nullptr;
  }
  // Numbers outside the table are ignored, and deleting a slot twice does no harm, because the set
  // holds each number once.
  void Remove(size_t index) {
    if (index >= table_.size()) return;
    table_[index] = std::monostate{};
    free_.insert(index);
  }

 private:
  std::vector<GdiObject> table_;
  std::set<size_t> free_;
};

Font WmfFont(const WmfRecord& r) {
  Font font;
  font.height = r.P(0);
  font.escapement = r.P(2);
  font.weight = r.P(4);
  // Byte-sized fields share a word, the first in the low byte: 0x0100 in the first pair means not
  // italic but underlined.
  const std::uint16_t italicUnderline = r.U(5), strikeCharset = r.U(6), qualityPitch = r.U(8);
  font.italic = (italicUnderline & 0xFF) != 0;
  font.underline = (italicUnderline >> 8) != 0;
  font.strikeOut = (strikeCharset & 0xFF) != 0;
  font.pitchAndFamily = static_cast<std::uint8_t>(qualityPitch >> 8);
  std::string face;
  const Bytes name = r.From(9);
  // The name ends at a zero byte, after 32 bytes or with the record, whichever comes first. The
  // size is tested before At reads the byte.
  for (size_t i = 0; i < std::min<size_t>(name.size(), 32) && *name.At(i) != 0; ++i)
    face += static_cast<char>(*name.At(i));
  font.face = QString::fromUtf8(DisplayText(face));
  return font;
}

// A text of [length] bytes in the record's code page at [bytes].
QString WmfString(const Bytes& bytes, size_t length) {
  const std::string text(reinterpret_cast<const char*>(bytes.At(0)),
                         std::min(length, bytes.size()));
  return QString::fromUtf8(DisplayText(text));
}

// Applies one record: state records write into the player's context, creating records fill the
// object table, and drawing records call the player. WMF stores parameters in reverse, so y stands
// before x and height before width. Missing parameters read as 0, and functions without a case are
// skipped.
void PlayWmfRecord(Player& player, WmfObjects& objects, const WmfRecord& r) {
  DeviceContext& dc = player.dc();
  const std::uint16_t function = r.bytes.U16(4);
  switch (function & U_WMR_MASK) {
    case U_WMR_SAVEDC: player.Save(); break;
    case U_WMR_RESTOREDC: player.Restore(r.P(0)); break;
    case U_WMR_SETWINDOWORG: dc.windowOrg = QPointF(r.P(1), r.P(0)); break;
    case U_WMR_SETWINDOWEXT: dc.windowExt = QPointF(r.P(1), r.P(0)); break;
    case U_WMR_OFFSETWINDOWORG: dc.windowOrg += QPointF(r.P(1), r.P(0)); break;
    case U_WMR_SCALEWINDOWEXT:
      // A record with a zero divisor is ignored. The extent is multiplied before it is divided:
      // 200 scaled by 3 over 2 becomes 300.
      if (r.P(0) != 0 && r.P(2) != 0)
        dc.windowExt =
            QPointF(dc.windowExt.x() * r.P(3) / r.P(2), dc.windowExt.y() * r.P(1) / r.P(0));
      break;
    case U_WMR_SETMAPMODE:
      // A metafile played into a picture always fills it: the window maps onto the image.
      break;
    case U_WMR_SETBKMODE: dc.opaque = r.U(0) == U_OPAQUE; break;
    case U_WMR_SETBKCOLOR: dc.backColor = ColorRef(r.U32(0)); break;
    case U_WMR_SETTEXTCOLOR: dc.textColor = ColorRef(r.U32(0)); break;
    case U_WMR_SETTEXTALIGN: dc.textAlign = r.U(0); break;
    case U_WMR_SETPOLYFILLMODE:
      dc.fillRule = r.U(0) == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill;
      break;
    case U_WMR_CREATEPENINDIRECT: {
      Pen pen;
      pen.style = r.U(0);
      // The width is stored as a point of which only x counts; the unused y in parameter 2 is why
      // the colour starts at 3.
      pen.width = std::abs(r.P(1));
      pen.color = ColorRef(r.U32(3));
      objects.Add(pen);
      break;
    }
    case U_WMR_CREATEBRUSHINDIRECT: {
      Brush brush;
      brush.style = r.U(0);
      brush.color = ColorRef(r.U32(1));
      brush.hatch = r.U(3);
      objects.Add(brush);
      break;
    }
    case U_WMR_DIBCREATEPATTERNBRUSH: {
      Brush brush;
      const Bytes dib = r.From(2);
      const size_t bits = DibBitsOffset(dib);
      brush.pattern = DecodeDib(dib.Sub(0, bits), dib.Sub(bits, dib.size()));
      // A pattern that cannot be read becomes solid grey. The brush is added all the same, so that
      // the numbering of the objects stays right.
      if (brush.pattern.isNull()) brush.color = Qt::gray;
      objects.Add(brush);
      break;
    }
    case U_WMR_CREATEFONTINDIRECT: objects.Add(WmfFont(r)); break;
    // The player draws nothing with these, but each still takes its slot in the table.
    case U_WMR_CREATEPALETTE:
    case U_WMR_CREATEPATTERNBRUSH:
    case U_WMR_CREATEREGION:
    case U_WMR_CREATEBITMAPINDIRECT:
    case U_WMR_CREATEBITMAP: objects.Add(std::monostate{}); break;
    case U_WMR_SELECTOBJECT:
      if (const GdiObject* object = objects.Find(r.U(0))) player.Select(*object);
      break;
    case U_WMR_DELETEOBJECT: objects.Remove(r.U(0)); break;
    case U_WMR_INTERSECTCLIPRECT: player.IntersectClip(r.ReversedRect(0), false); break;
    case U_WMR_EXCLUDECLIPRECT: player.IntersectClip(r.ReversedRect(0), true); break;
    case U_WMR_SELECTCLIPREGION: player.ResetClip(); break;
    case U_WMR_MOVETO: player.MoveTo(QPointF(r.P(1), r.P(0))); break;
    case U_WMR_LINETO: player.LineTo(QPointF(r.P(1), r.P(0))); break;
    case U_WMR_POLYLINE: player.Polyline(WmfPoints(r, 0, r.U(0)), false); break;
    case U_WMR_POLYGON: player.Polygon(WmfPoints(r, 0, r.U(0))); break;
    case U_WMR_POLYPOLYGON: {
      const size_t count = r.U(0);
      // The point counts take one parameter per polygon behind the number of polygons; they must
      // fit before the points are looked for.
      if (count >= r.words()) break;
      std::vector<QPolygonF> polygons;
      // The points of all polygons follow the counts without gaps. For two polygons of 4 and 3
      // points, the first starts at parameter 3 and the second at 3 + 2 * 4 = 11.
      size_t at = 1 + count;
      for (size_t i = 0; i < count; ++i) {
        const size_t points = r.U(1 + i);
        // A count that does not fit the rest of the record drops the whole record, including the
        // polygons already read.
        if (points > (r.words() - std::min(r.words(), at)) / 2) return;
        QPolygonF polygon;
        for (size_t k = 0; k < points; ++k) polygon << r.Point(at + 2 * k);
        at += 2 * points;
        polygons.push_back(polygon);
      }
      player.PolyPolygon(polygons, true);
      break;
    }
    case U_WMR_RECTANGLE: player.Rectangle(r.ReversedRect(0)); break;
    case U_WMR_ROUNDRECT: player.RoundRect(r.ReversedRect(2), QSizeF(r.P(1), r.P(0))); break;
    case U_WMR_ELLIPSE: player.Ellipse(r.ReversedRect(0)); break;
    case U_WMR_ARC:
    case U_WMR_CHORD:
    case U_WMR_PIE: {
      const auto kind = (function & U_WMR_MASK) == U_WMR_ARC     ? Player::ArcKind::Arc
                        : (function & U_WMR_MASK) == U_WMR_CHORD ? Player::ArcKind::Chord
                                                                 : Player::ArcKind::Pie;
      // The end point stands first, in parameters 0 and 1, then the start point in 2 and 3, then
      // the box from 4 on.
      player.Arc(r.ReversedRect(4), QPointF(r.P(3), r.P(2)), QPointF(r.P(1), r.P(0)), kind);
      break;
    }
    case U_WMR_SETPIXEL: player.Pixel(QPointF(r.P(3), r.P(2)), ColorRef(r.U32(0))); break;
    case U_WMR_PATBLT: player.PatternFill(QRectF(r.P(5), r.P(4), r.P(3), r.P(2)), r.U32(0)); break;
    case U_WMR_TEXTOUT: {
      const size_t length = std::max<std::int16_t>(r.P(0), 0);
      // The text is padded to whole words: 5 bytes take 3 words, so y stands at parameter 4 and x
      // at 5. The check below makes sure both exist.
      const size_t after = 1 + (length + 1) / 2;
      if (after + 2 > r.words()) break;
      player.Text(QPointF(r.P(after + 1), r.P(after)), WmfString(r.From(1), length), std::nullopt,
                  false, false);
      break;
    }
    case U_WMR_EXTTEXTOUT: {
      const QPointF at(r.P(1), r.P(0));
      const size_t length = std::max<std::int16_t>(r.P(2), 0);
      const std::uint16_t options = r.U(3);
      std::optional<QRectF> box;
      size_t text = 4;
      // The rectangle is stored only when one of these options is set, and it moves the text from
      // parameter 4 to 8. Unlike the boxes of the figures, it runs left, top, right, bottom.
      if (options & (U_ETO_OPAQUE | U_ETO_CLIPPED)) {
        box = QRectF(QPointF(r.P(4), r.P(5)), QPointF(r.P(6), r.P(7)));
        text = 8;
      }
      player.Text(at, WmfString(r.From(text), length), box, (options & U_ETO_OPAQUE) != 0,
                  (options & U_ETO_CLIPPED) != 0);
      break;
    }
    case U_WMR_DIBBITBLT:
    case U_WMR_DIBSTRETCHBLT:
    case U_WMR_STRETCHDIB:
    case U_WMR_SETDIBTODEV: {
      const std::uint8_t type = function & U_WMR_MASK;
      // The operation is only used where the record holds no bitmap and PatternFill draws; a
      // bitmap is painted over the target as it is.
      const std::uint32_t rop = type == U_WMR_SETDIBTODEV ? 0x00CC0020 : r.U32(0);
      QRectF target, source;
      size_t dibAt = 0;
      if (type == U_WMR_STRETCHDIB) {
        source = QRectF(r.P(6), r.P(5), r.P(4), r.P(3));
        target = QRectF(r.P(10), r.P(9), r.P(8), r.P(7));
        dibAt = 11;
      } else if (type == U_WMR_DIBSTRETCHBLT) {
        source = QRectF(r.P(5), r.P(4), r.P(3), r.P(2));
        target = QRectF(r.P(9), r.P(8), r.P(7), r.P(6));
        dibAt = 10;
        // Without a bitmap the record has one more word before the target, so each of the target's
        // fields stands one parameter later than in the form above.
        if (r.words() <= 10 + 1) {  // no bitmap: the target is filled by the operation
          player.PatternFill(QRectF(r.P(10), r.P(9), r.P(8), r.P(7)), rop);
          break;
        }
      } else if (type == U_WMR_DIBBITBLT) {
        // This record does not scale, so source and target share one width and height, parameters
        // 5 and 4.
        source = QRectF(r.P(3), r.P(2), r.P(5), r.P(4));
        target = QRectF(r.P(7), r.P(6), r.P(5), r.P(4));
        dibAt = 8;
        if (r.words() <= 8 + 1) {
          player.PatternFill(QRectF(r.P(8), r.P(7), r.P(6), r.P(5)), rop);
          break;
        }
      } else {
        source = QRectF(r.P(4), r.P(3), r.P(6), r.P(5));
        target = QRectF(r.P(8), r.P(7), r.P(6), r.P(5));
        dibAt = 9;
      }
      const Bytes dib = r.From(dibAt);
      const size_t bits = DibBitsOffset(dib);
      // A broken bitmap gives a null image, which Bitmap ignores. As an example of the turn below:
      // in an image 100 rows high, a source with top 10 and height 30 gets the top 100 - 10 - 30 =
      // 60.
      const QImage image = DecodeDib(dib.Sub(0, bits), dib.Sub(bits, dib.size()));
      // A bitmap put straight onto the device counts its source rows from its bottom.
      if (!image.isNull() && (type == U_WMR_STRETCHDIB || type == U_WMR_SETDIBTODEV))
        source.moveTop(image.height() - source.top() - source.height());
      player.Bitmap(target, image, source);
      break;
    }
    default: break;
  }
}

}  // namespace

// The picture's size: a placeable header gives its bounding box in logical units and their
// number per inch; without one, the window that the records set is its size in pixels.
std::optional<QImage> DrawWindowsMetafile(const std::string& content) {
  const Bytes file(reinterpret_cast<const unsigned char*>(content.data()), content.size());
  const char* begin = content.data();
  const char* limit = begin + content.size();
  U_WMRPLACEABLE placeable{};
  U_WMRHEADER header{};
  // Eighteen bytes is the size of the plain WMF header; nothing shorter can hold one.
  if (file.size() < 18) return std::nullopt;
  // The result is the length of the header, including a placeable one in front, and so the place
  // of the first record. Zero or less means that no header was recognised.
  const int headerBytes = wmfheader_get(begin, limit, &placeable, &header);
  if (headerBytes <= 0 || static_cast<size_t>(headerBytes) > file.size()) return std::nullopt;
  const bool isPlaceable = file.U32(0) == 0x9AC6CDD7;

  // The records from the header on, each within the file.
  std::vector<WmfRecord> records;
  size_t at = static_cast<size_t>(headerBytes);
  while (at + 6 <= file.size()) {
    const size_t size = U_WMRRECSAFE_get(begin + at, limit);
    // A record must hold at least its own size and function, which also guarantees that the loop
    // moves forward. One bad size rejects the whole file, since the place of the next record is
    // then unknown.
    if (size < 6 || size > file.size() - at) return std::nullopt;
    records.push_back(WmfRecord{file.Sub(at, size)});
    // Whatever follows the end record is not read. The end record itself is in the list and plays
    // as nothing.
    if (records.back().bytes.U16(4) == 0) break;  // the end of the metafile
    at += size;
  }
  if (records.empty()) return std::nullopt;

  QRectF window;
  double width = 0, height = 0;
  if (isPlaceable) {
    const QRectF box(QPointF(file.S16(6), file.S16(8)), QPointF(file.S16(10), file.S16(12)));
    // A file that gives 0 units per inch would divide by zero; 1440 is taken instead. A box 2880
    // units wide is then 2 inches, or 192 pixels.
    const double inch = file.U16(14) != 0 ? file.U16(14) : 1440;
    window = box.normalized();
    width = window.width() * kScreenDpi / inch;
    height = window.height() * kScreenDpi / inch;
  } else {
    QPointF org, ext;
    for (const WmfRecord& r : records) {
      const std::uint8_t type = r.bytes.U16(4) & U_WMR_MASK;
      if (type == U_WMR_SETWINDOWORG) org = QPointF(r.P(1), r.P(0));
      if (type == U_WMR_SETWINDOWEXT) {
        ext = QPointF(r.P(1), r.P(0));
        // The first extent decides, together with the origin last set before it. If no record sets
        // an extent the size stays 0 and BlankImage refuses the picture.
        break;
      }
    }
    window = QRectF(org, QSizeF(ext.x(), ext.y()));
    // The window keeps the sign of its extents, which may flip the picture; only the size in
    // pixels needs them positive.
    width = std::abs(ext.x());
    height = std::abs(ext.y());
  }
  std::optional<QImage> image = BlankImage(width, height);
  if (!image) return std::nullopt;
  {
    Player player(*image, QTransform(), kScreenDpi / 25.4);
    DeviceContext& dc = player.dc();
    // Only this mode (and its isotropic sibling) uses the extents. With the window set to the
    // picture's box and the viewport to the image, the box fills the image exactly, and the
    // records' own window settings then work on this viewport.
    dc.mapMode = U_MM_ANISOTROPIC;
    dc.windowOrg = window.topLeft();
    dc.windowExt = QPointF(window.width() != 0 ? window.width() : 1,
                           window.height() != 0 ? window.height() : 1);
    dc.viewportExt = QPointF(image->width(), image->height());
    WmfObjects objects;
    for (const WmfRecord& r : records) PlayWmfRecord(player, objects, r);
  }
  return image;
}

namespace {

// --- enhanced metafiles ---

struct EmfRecord {
  // Offsets count from the start of the record, where the type and the size take 8 bytes, so a
  // record's own fields begin at 8. Unlike in WMF, x stands before y.
  Bytes bytes;
  std::uint32_t type() const { return bytes.U32(0); }
  std::int32_t I(size_t at) const { return bytes.S32(at); }
  QPointF PointL(size_t at) const { return QPointF(bytes.S32(at), bytes.S32(at + 4)); }
  QPointF Point16(size_t at) const { return QPointF(bytes.S16(at), bytes.S16(at + 2)); }
  QRectF RectL(size_t at) const { return QRectF(PointL(at), PointL(at + 8)); }
};

// [count] points from [at], 16-bit or 32-bit, all within the record.
QPolygonF EmfPoints(const EmfRecord& r, size_t at, std::uint64_t count, bool small) {
  QPolygonF points;
  const size_t each = small ? 4 : 8;
  // The offset is tested first, so that size() - at cannot wrap. A record of 60 bytes with 16-bit
  // points from 28 on holds at most 32 / 4 = 8; a larger count gives no points.
  if (!r.bytes.Has(at, 0) || count > (r.bytes.size() - at) / each) return points;
  points.reserve(static_cast<qsizetype>(count));
  for (size_t i = 0; i < count; ++i)
    points << (small ? r.Point16(at + 4 * i) : r.PointL(at + 8 * i));
  return points;
}

// The polygons of a poly-polyline or poly-polygon record.
std::vector<QPolygonF> EmfPolys(const EmfRecord& r, bool small) {
  std::vector<QPolygonF> polys;
  // The number of polygons, the total of their points, one count for each polygon from offset 32,
  // then all the points in one run.
  const std::uint32_t count = r.bytes.U32(24);
  const std::uint32_t total = r.bytes.U32(28);
  const size_t countsAt = 32;
  if (count > (r.bytes.size() - std::min<size_t>(r.bytes.size(), countsAt)) / 4) return polys;
  size_t pointsAt = countsAt + 4 * static_cast<size_t>(count);
  const QPolygonF all = EmfPoints(r, pointsAt, total, small);
  // EmfPoints gives nothing when the total does not fit, and then the record has no polygons
  // either.
  if (all.size() != static_cast<qsizetype>(total)) return polys;
  qsizetype used = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t n = r.bytes.U32(countsAt + 4 * i);
    // A count larger than the points left ends the list, and the polygons before it are kept. With
    // 7 points and counts of 4 and 3, the slices are mid(0, 4) and mid(4, 3).
    if (n > static_cast<std::uint64_t>(all.size() - used)) break;
    polys.push_back(all.mid(used, n));
    used += n;
  }
  return polys;
}

// A bitmap of a bitmap record: its header at [infoAt] of [infoSize] bytes and its bits at
// [bitsAt] of [bitsSize] bytes, all within the record.
QImage EmfBitmap(const EmfRecord& r, std::uint32_t infoAt, std::uint32_t infoSize,
                 std::uint32_t bitsAt, std::uint32_t bitsSize) {
  // A header size of 0 means that the record brings no bitmap. A part that reaches outside the
  // record is refused rather than cut short.
  if (infoSize == 0 || !r.bytes.Has(infoAt, infoSize) || !r.bytes.Has(bitsAt, bitsSize)) return {};
  return DecodeDib(r.bytes.Sub(infoAt, infoSize), r.bytes.Sub(bitsAt, bitsSize));
}

// The font's fields start at offset 12, behind the type, size and object number. The face name is
// UTF-16 here, so it needs no conversion from a code page as in WmfFont.
Font EmfFont(const EmfRecord& r) {
  Font font;
  font.height = r.I(12);
  font.escapement = r.I(20);
  font.weight = r.I(28);
  // At does not check its offset, so each single byte is preceded by a test that the record
  // reaches that far.
  font.italic = r.bytes.Has(32, 1) && *r.bytes.At(32) != 0;
  font.underline = r.bytes.Has(33, 1) && *r.bytes.At(33) != 0;
  font.strikeOut = r.bytes.Has(34, 1) && *r.bytes.At(34) != 0;
  font.pitchAndFamily = r.bytes.Has(39, 1) ? *r.bytes.At(39) : 0;
  QString face;
  for (size_t i = 0; i < 32; ++i) {
    // Past the end of the record U16 gives 0, which ends the name just like a stored zero.
    const std::uint16_t c = r.bytes.U16(40 + 2 * i);
    if (c == 0) break;
    face += QChar(c);
  }
  font.face = face;
  return font;
}

// The stock objects that EMF records select by the high bit of their index.
GdiObject StockObject(std::uint32_t index) {
  Brush brush;
  Pen pen;
  // Masks off the high bit that marks a stock object: 0x80000005 becomes 5, the brush that fills
  // nothing. Fields that a case does not set keep the defaults of Pen and Brush.
  switch (index & 0x7FFFFFFF) {
    case 0: brush.color = Qt::white; return brush;
    case 1: brush.color = QColor(192, 192, 192); return brush;
    case 2: brush.color = QColor(128, 128, 128); return brush;
    case 3: brush.color = QColor(64, 64, 64); return brush;
    case 4: brush.color = Qt::black; return brush;
    case 5: brush.style = U_BS_NULL; return brush;
    case 6: pen.color = Qt::white; return pen;
    case 7: return pen;
    case 8: pen.style = U_PS_NULL; return pen;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    // All stock fonts become the default Font, which has no face name and is drawn 12 pixels high.
    // An unknown number gives an object that selects nothing.
    case 17: return Font{};
    default: return std::monostate{};
  }
}

// Whether the player draws or keeps anything of records of [type].
bool IsPlayedEmfRecord(std::uint32_t type) {
  // Must be kept in step with the cases of PlayEmfRecord, because a type missing here is dropped
  // before it gets there. The header is listed although it is not played: DrawEnhancedMetafile
  // needs it as the first record kept.
  static constexpr std::uint32_t kPlayed[] = {U_EMR_HEADER,
                                              U_EMR_POLYBEZIER,
                                              U_EMR_POLYGON,
                                              U_EMR_POLYLINE,
                                              U_EMR_POLYBEZIERTO,
                                              U_EMR_POLYLINETO,
                                              U_EMR_POLYPOLYLINE,
                                              U_EMR_POLYPOLYGON,
                                              U_EMR_SETWINDOWEXTEX,
                                              U_EMR_SETWINDOWORGEX,
                                              U_EMR_SETVIEWPORTEXTEX,
                                              U_EMR_SETVIEWPORTORGEX,
                                              U_EMR_EOF,
                                              U_EMR_SETPIXELV,
                                              U_EMR_SETMAPMODE,
                                              U_EMR_SETBKMODE,
                                              U_EMR_SETPOLYFILLMODE,
                                              U_EMR_SETTEXTALIGN,
                                              U_EMR_SETTEXTCOLOR,
                                              U_EMR_SETBKCOLOR,
                                              U_EMR_MOVETOEX,
                                              U_EMR_EXCLUDECLIPRECT,
                                              U_EMR_INTERSECTCLIPRECT,
                                              U_EMR_SCALEVIEWPORTEXTEX,
                                              U_EMR_SCALEWINDOWEXTEX,
                                              U_EMR_SAVEDC,
                                              U_EMR_RESTOREDC,
                                              U_EMR_SETWORLDTRANSFORM,
                                              U_EMR_MODIFYWORLDTRANSFORM,
                                              U_EMR_SELECTOBJECT,
                                              U_EMR_CREATEPEN,
                                              U_EMR_CREATEBRUSHINDIRECT,
                                              U_EMR_DELETEOBJECT,
                                              U_EMR_ELLIPSE,
                                              U_EMR_RECTANGLE,
                                              U_EMR_ROUNDRECT,
                                              U_EMR_ARC,
                                              U_EMR_CHORD,
                                              U_EMR_PIE,
                                              U_EMR_CREATEPALETTE,
                                              U_EMR_LINETO,
                                              U_EMR_BEGINPATH,
                                              U_EMR_ENDPATH,
                                              U_EMR_CLOSEFIGURE,
                                              U_EMR_FILLPATH,
                                              U_EMR_STROKEANDFILLPATH,
                                              U_EMR_STROKEPATH,
                                              U_EMR_ABORTPATH,
                                              U_EMR_EXTSELECTCLIPRGN,
                                              U_EMR_BITBLT,
                                              U_EMR_STRETCHBLT,
                                              U_EMR_SETDIBITSTODEVICE,
                                              U_EMR_STRETCHDIBITS,
                                              U_EMR_EXTCREATEFONTINDIRECTW,
                                              U_EMR_EXTTEXTOUTA,
                                              U_EMR_EXTTEXTOUTW,
                                              U_EMR_POLYBEZIER16,
                                              U_EMR_POLYGON16,
                                              U_EMR_POLYLINE16,
                                              U_EMR_POLYBEZIERTO16,
                                              U_EMR_POLYLINETO16,
                                              U_EMR_POLYPOLYLINE16,
                                              U_EMR_POLYPOLYGON16,
                                              U_EMR_CREATEMONOBRUSH,
                                              U_EMR_CREATEDIBPATTERNBRUSHPT,
                                              U_EMR_EXTCREATEPEN};
  return std::find(std::begin(kPlayed), std::end(kPlayed), type) != std::end(kPlayed);
}

// Applies one record to the player. Here each creating record names its object's number itself, so
// the objects sit in a map and a new one replaces any earlier one of the same number. Types
// without a case do nothing.
void PlayEmfRecord(Player& player, std::map<std::uint32_t, GdiObject>& objects,
                   const EmfRecord& r) {
  DeviceContext& dc = player.dc();
  switch (r.type()) {
    case U_EMR_SETWINDOWEXTEX: dc.windowExt = r.PointL(8); break;
    case U_EMR_SETWINDOWORGEX: dc.windowOrg = r.PointL(8); break;
    case U_EMR_SETVIEWPORTEXTEX: dc.viewportExt = r.PointL(8); break;
    case U_EMR_SETVIEWPORTORGEX: dc.viewportOrg = r.PointL(8); break;
    case U_EMR_SCALEWINDOWEXTEX:
    case U_EMR_SCALEVIEWPORTEXTEX: {
      // The reference lets one piece of code scale either extent in place.
      QPointF& ext = r.type() == U_EMR_SCALEWINDOWEXTEX ? dc.windowExt : dc.viewportExt;
      if (r.I(12) != 0 && r.I(20) != 0)
        ext = QPointF(ext.x() * r.I(8) / r.I(12), ext.y() * r.I(16) / r.I(20));
      break;
    }
    case U_EMR_SETMAPMODE: dc.mapMode = r.bytes.U32(8); break;
    case U_EMR_SETBKMODE: dc.opaque = r.bytes.U32(8) == U_OPAQUE; break;
    case U_EMR_SETBKCOLOR: dc.backColor = ColorRef(r.bytes.U32(8)); break;
    case U_EMR_SETTEXTCOLOR: dc.textColor = ColorRef(r.bytes.U32(8)); break;
    case U_EMR_SETTEXTALIGN: dc.textAlign = r.bytes.U32(8); break;
    case U_EMR_SETPOLYFILLMODE:
      dc.fillRule = r.bytes.U32(8) == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill;
      break;
    case U_EMR_SETWORLDTRANSFORM:
    case U_EMR_MODIFYWORLDTRANSFORM: {
      // The six numbers are m11, m12, m21, m22, dx and dy, in the order of QTransform's
      // constructor.
      const QTransform x(r.bytes.F32(8), r.bytes.F32(12), r.bytes.F32(16), r.bytes.F32(20),
                         r.bytes.F32(24), r.bytes.F32(28));
      if (r.type() == U_EMR_SETWORLDTRANSFORM) {
        dc.world = x;
      } else {
        switch (r.bytes.U32(32)) {
          case U_MWT_IDENTITY: dc.world = QTransform(); break;
          // In Qt the left factor is applied first: a left multiplication puts the new transform
          // before the present one, a right multiplication after it.
          case U_MWT_LEFTMULTIPLY: dc.world = x * dc.world; break;
          case U_MWT_RIGHTMULTIPLY: dc.world = dc.world * x; break;
          default: break;
        }
      }
      break;
    }
    case U_EMR_SAVEDC: player.Save(); break;
    case U_EMR_RESTOREDC: player.Restore(r.I(8)); break;
    case U_EMR_CREATEPEN: {
      Pen pen;
      pen.style = r.bytes.U32(12);
      // Widened to double before abs, because the smallest 32-bit number has no positive
      // counterpart in an int.
      pen.width = std::abs(static_cast<double>(r.I(16)));
      pen.color = ColorRef(r.bytes.U32(24));
      objects[r.bytes.U32(8)] = pen;
      break;
    }
    case U_EMR_EXTCREATEPEN: {
      Pen pen;
      pen.style = r.bytes.U32(28);
      pen.width = r.bytes.U32(32);
      pen.color = ColorRef(r.bytes.U32(40));
      // A pen made with a null brush has nothing to paint with, so it is stored as the pen that
      // draws no line.
      if (r.bytes.U32(36) == U_BS_NULL) pen.style = U_PS_NULL;
      objects[r.bytes.U32(8)] = pen;
      break;
    }
    case U_EMR_CREATEBRUSHINDIRECT: {
      Brush brush;
      brush.style = r.bytes.U32(12);
      brush.color = ColorRef(r.bytes.U32(16));
      brush.hatch = r.bytes.U32(20);
      objects[r.bytes.U32(8)] = brush;
      break;
    }
    case U_EMR_CREATEDIBPATTERNBRUSHPT:
    case U_EMR_CREATEMONOBRUSH: {
      Brush brush;
      brush.pattern =
          EmfBitmap(r, r.bytes.U32(16), r.bytes.U32(20), r.bytes.U32(24), r.bytes.U32(28));
      if (brush.pattern.isNull()) brush.color = Qt::gray;
      objects[r.bytes.U32(8)] = brush;
      break;
    }
    case U_EMR_EXTCREATEFONTINDIRECTW: objects[r.bytes.U32(8)] = EmfFont(r); break;
    case U_EMR_CREATEPALETTE: objects[r.bytes.U32(8)] = std::monostate{}; break;
    case U_EMR_SELECTOBJECT: {
      const std::uint32_t index = r.bytes.U32(8);
      // The high bit separates stock objects, which are never in the map, from the file's own. An
      // unknown number leaves the selection unchanged.
      if (index & U_STOCK_OBJECT) {
        player.Select(StockObject(index));
      } else if (const auto it = objects.find(index); it != objects.end()) {
        player.Select(it->second);
      }
      break;
    }
    case U_EMR_DELETEOBJECT: objects.erase(r.bytes.U32(8)); break;
    case U_EMR_INTERSECTCLIPRECT: player.IntersectClip(r.RectL(8), false); break;
    case U_EMR_EXCLUDECLIPRECT: player.IntersectClip(r.RectL(8), true); break;
    case U_EMR_EXTSELECTCLIPRGN:
      if (r.bytes.U32(8) == 0 || r.bytes.U32(12) == U_RGN_COPY) player.ResetClip();
      break;
    case U_EMR_MOVETOEX: player.MoveTo(r.PointL(8)); break;
    case U_EMR_LINETO: player.LineTo(r.PointL(8)); break;
    case U_EMR_POLYLINE:
    case U_EMR_POLYLINE16:
      // All single polylines, polygons and curves share one layout: a bounding box at 8, the count
      // at 24 and the points from 28. The 16-bit types differ only in the size of a point.
      player.Polyline(EmfPoints(r, 28, r.bytes.U32(24), r.type() == U_EMR_POLYLINE16), false);
      break;
    case U_EMR_POLYLINETO:
    case U_EMR_POLYLINETO16:
      player.Polyline(EmfPoints(r, 28, r.bytes.U32(24), r.type() == U_EMR_POLYLINETO16), true);
      break;
    case U_EMR_POLYGON:
    case U_EMR_POLYGON16:
      player.Polygon(EmfPoints(r, 28, r.bytes.U32(24), r.type() == U_EMR_POLYGON16));
      break;
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYBEZIER16:
      player.Beziers(EmfPoints(r, 28, r.bytes.U32(24), r.type() == U_EMR_POLYBEZIER16), false);
      break;
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYBEZIERTO16:
      player.Beziers(EmfPoints(r, 28, r.bytes.U32(24), r.type() == U_EMR_POLYBEZIERTO16), true);
      break;
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYLINE16:
      player.PolyPolygon(EmfPolys(r, r.type() == U_EMR_POLYPOLYLINE16), false);
      break;
    case U_EMR_POLYPOLYGON:
    case U_EMR_POLYPOLYGON16:
      player.PolyPolygon(EmfPolys(r, r.type() == U_EMR_POLYPOLYGON16), true);
      break;
    case U_EMR_RECTANGLE: player.Rectangle(r.RectL(8)); break;
    case U_EMR_ROUNDRECT: player.RoundRect(r.RectL(8), QSizeF(r.I(24), r.I(28))); break;
    case U_EMR_ELLIPSE: player.Ellipse(r.RectL(8)); break;
    case U_EMR_ARC:
    case U_EMR_CHORD:
    case U_EMR_PIE: {
      const auto kind = r.type() == U_EMR_ARC     ? Player::ArcKind::Arc
                        : r.type() == U_EMR_CHORD ? Player::ArcKind::Chord
                                                  : Player::ArcKind::Pie;
      player.Arc(r.RectL(8), r.PointL(24), r.PointL(32), kind);
      break;
    }
    case U_EMR_SETPIXELV: player.Pixel(r.PointL(8), ColorRef(r.bytes.U32(16))); break;
    case U_EMR_BEGINPATH: player.BeginPath(); break;
    case U_EMR_ENDPATH: player.EndPath(); break;
    case U_EMR_CLOSEFIGURE: player.CloseFigure(); break;
    case U_EMR_ABORTPATH: player.AbortPath(); break;
    case U_EMR_FILLPATH: player.FinishPath(true, false); break;
    case U_EMR_STROKEPATH: player.FinishPath(false, true); break;
    case U_EMR_STROKEANDFILLPATH: player.FinishPath(true, true); break;
    case U_EMR_EXTTEXTOUTA:
    case U_EMR_EXTTEXTOUTW: {
      // The text record: its reference point, the count and place of its characters, its
      // options and its rectangle.
      const QPointF at = r.PointL(36);
      const std::uint32_t count = r.bytes.U32(44);
      const std::uint32_t offset = r.bytes.U32(48);
      const std::uint32_t options = r.bytes.U32(52);
      const QRectF box = r.RectL(56);
      QString text;
      if (r.type() == U_EMR_EXTTEXTOUTW) {
        // The count is compared with half the record before it is doubled, so the product stays
        // small. Text that does not fit is left empty, while its box is still drawn.
        if (count <= r.bytes.size() / 2 && r.bytes.Has(offset, static_cast<size_t>(count) * 2))
          for (std::uint32_t i = 0; i < count; ++i) text += QChar(r.bytes.U16(offset + 2 * i));
      } else if (r.bytes.Has(offset, count)) {
        text = QString::fromUtf8(
            DisplayText(std::string(reinterpret_cast<const char*>(r.bytes.At(offset)), count)));
      }
      // The record always has room for a rectangle, but it counts only when one of the two options
      // uses it.
      const bool hasBox = (options & (U_ETO_OPAQUE | U_ETO_CLIPPED)) != 0;
      player.Text(at, text, hasBox ? std::optional<QRectF>(box) : std::nullopt,
                  (options & U_ETO_OPAQUE) != 0, (options & U_ETO_CLIPPED) != 0);
      break;
    }
    case U_EMR_BITBLT: {
      const QRectF target(r.PointL(24), QSizeF(r.I(32), r.I(36)));
      const std::uint32_t rop = r.bytes.U32(40);
      const std::uint32_t infoSize = r.bytes.U32(88);
      // No bitmap header means an operation without a source, such as a plain fill of the target.
      if (infoSize == 0) {
        player.PatternFill(target, rop);
        break;
      }
      const QImage image =
          EmfBitmap(r, r.bytes.U32(84), infoSize, r.bytes.U32(92), r.bytes.U32(96));
      // This record does not scale, so the source takes the target's size; U_EMR_STRETCHBLT below
      // reads a source size of its own.
      player.Bitmap(target, image, QRectF(r.PointL(44), target.size()));
      break;
    }
    case U_EMR_STRETCHBLT: {
      const QRectF target(r.PointL(24), QSizeF(r.I(32), r.I(36)));
      const std::uint32_t rop = r.bytes.U32(40);
      const std::uint32_t infoSize = r.bytes.U32(88);
      if (infoSize == 0) {
        player.PatternFill(target, rop);
        break;
      }
      const QImage image =
          EmfBitmap(r, r.bytes.U32(84), infoSize, r.bytes.U32(92), r.bytes.U32(96));
      player.Bitmap(target, image, QRectF(r.PointL(44), QSizeF(r.I(100), r.I(104))));
      break;
    }
    case U_EMR_STRETCHDIBITS: {
      const QRectF target(r.PointL(24), QSizeF(r.I(72), r.I(76)));
      const QImage image =
          EmfBitmap(r, r.bytes.U32(48), r.bytes.U32(52), r.bytes.U32(56), r.bytes.U32(60));
      QRectF source(r.PointL(32), QSizeF(r.I(40), r.I(44)));
      // Source rows count from the bottom of the bitmap.
      if (!image.isNull()) source.moveTop(image.height() - source.top() - source.height());
      player.Bitmap(target, image, source);
      break;
    }
    case U_EMR_SETDIBITSTODEVICE: {
      const QRectF target(r.PointL(24), QSizeF(r.I(40), r.I(44)));
      const QImage image =
          EmfBitmap(r, r.bytes.U32(48), r.bytes.U32(52), r.bytes.U32(56), r.bytes.U32(60));
      player.Bitmap(target, image, QRectF());
      break;
    }
    default: break;
  }
}

}  // namespace

// The picture's size is its frame (in hundredths of a millimetre) at the screen's 96 pixels
// an inch; the reference device's pixels map onto it.
std::optional<QImage> DrawEnhancedMetafile(const std::string& content) {
  const Bytes file(reinterpret_cast<const unsigned char*>(content.data()), content.size());
  // The fixed header fields read below reach up to byte 88. The type and the signature together
  // tell an enhanced metafile from other content.
  if (file.size() < 88 || file.U32(0) != U_EMR_HEADER || file.U32(40) != U_ENHMETA_SIGNATURE)
    return std::nullopt;

  // The records, each within the file and sound by libUEMF's checks.
  std::vector<EmfRecord> records;
  size_t at = 0;
  while (at + 8 <= file.size()) {
    const std::uint32_t size = file.U32(at + 4);
    // The size includes the type and size fields, so less than 8 is impossible, and the loop
    // always moves forward. Multiples of 4 keep the next record aligned. One bad size rejects the
    // whole file.
    if (size < 8 || size % 4 != 0 || size > file.size() - at) return std::nullopt;
    const EmfRecord record{file.Sub(at, size)};
    // libUEMF reads a record's fields in place; it wants them aligned as the file has them.
    // Records of other types are passed over unread.
    if (IsPlayedEmfRecord(record.type()) &&
        reinterpret_cast<std::uintptr_t>(record.bytes.At(0)) % 4 == 0 &&
        U_emf_record_safe(reinterpret_cast<const char*>(record.bytes.At(0))) != 0)
      records.push_back(record);
    // Tested on the record as read, so reading stops here even if the end record was not kept.
    if (record.type() == U_EMR_EOF) break;
    at += size;
  }
  // The header itself may have failed the checks above; without it neither the size nor the
  // mapping is known.
  if (records.empty() || records.front().type() != U_EMR_HEADER) return std::nullopt;

  const EmfRecord& head = records.front();
  const QRectF bounds(QPointF(head.I(8), head.I(12)), QPointF(head.I(16), head.I(20)));
  const QRectF frame(QPointF(head.I(24), head.I(28)), QPointF(head.I(32), head.I(36)));
  // The reference device's size in pixels and in millimetres; together they give its resolution.
  const double deviceWidth = head.I(72), deviceHeight = head.I(76);
  const double millimetresWide = head.I(80), millimetresHigh = head.I(84);

  double width = 0, height = 0;
  QRectF deviceFrame;
  // Each of these is a divisor or a size, so all must be positive. Otherwise the picture's bounds
  // in device pixels serve as its size.
  if (frame.width() > 0 && frame.height() > 0 && deviceWidth > 0 && deviceHeight > 0 &&
      millimetresWide > 0 && millimetresHigh > 0) {
    // Device pixels per hundredth of a millimetre: 1920 pixels on 480 millimetres give 0.04. A
    // frame 2540 wide then covers 101.6 device pixels and becomes 96 image pixels.
    const double pxPerHmmX = deviceWidth / (millimetresWide * 100);
    const double pxPerHmmY = deviceHeight / (millimetresHigh * 100);
    deviceFrame = QRectF(QPointF(frame.left() * pxPerHmmX, frame.top() * pxPerHmmY),
                         QPointF(frame.right() * pxPerHmmX, frame.bottom() * pxPerHmmY));
    width = frame.width() * kScreenDpi / 2540;
    height = frame.height() * kScreenDpi / 2540;
  } else {
    // The bounds include their last pixel, so 0 to 99 is a width of 100.
    deviceFrame = QRectF(bounds.topLeft(), QSizeF(bounds.width() + 1, bounds.height() + 1));
    width = deviceFrame.width();
    height = deviceFrame.height();
  }
  std::optional<QImage> image = BlankImage(width, height);
  if (!image || deviceFrame.width() <= 0 || deviceFrame.height() <= 0) return std::nullopt;
  // Moves the frame's corner to the origin before scaling. The scale uses the image's rounded
  // size, so the frame fills it exactly.
  const QTransform deviceToImage =
      QTransform::fromTranslate(-deviceFrame.left(), -deviceFrame.top()) *
      QTransform::fromScale(image->width() / deviceFrame.width(),
                            image->height() / deviceFrame.height());
  {
    // The fixed-unit mapping modes need the reference device's resolution, as deviceToImage scales
    // from there; the screen's stands in when the header gives none.
    const double pxPerMm =
        millimetresWide > 0 && deviceWidth > 0 ? deviceWidth / millimetresWide : kScreenDpi / 25.4;
    Player player(*image, deviceToImage, pxPerMm);
    std::map<std::uint32_t, GdiObject> objects;
    // Record 0 is the header. The rest must be played in file order, since each one depends on the
    // state and objects left by those before it.
    for (size_t i = 1; i < records.size(); ++i) PlayEmfRecord(player, objects, records[i]);
  }
  return image;
}

}  // namespace zr

#endif  // ZR_WITH_UEMF
