#include "board/StringGrid.h"

#include "board/BoardAccessible.h"
#include "board/CalmScrollBar.h"
#include "board/CellSizes.h"
#include "board/DevicePixels.h"
#include "board/PaintBands.h"
#include "board/PaintHelper.h"
#include "game/Columns.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const QColor Aqua(0, 255, 255);

// Fills a rectangle a band of lines at a time.
void fillInBands(QPainter& p, const QRect& r, const QColor& colour) {
  const int band = BandOf(p.device());
  for (int y = r.top(); y <= r.bottom(); y += band) p.fillRect(QRect(r.left(), y, r.width(), std::min(band, r.bottom() + 1 - y)), colour);
}

// Posted when the first cell is marked; handled before Qt's own paint request.
const QEvent::Type FlushMarks = QEvent::Type(QEvent::registerEventType());

// Pixels of an area that the grid copies from its pictures with two threads: one
// core alone does not copy as fast as the memory takes it, and below this waking
// the helper costs more than it saves.
constexpr qint64 SharedCopy = 256 * 1024;

}  // namespace

TStringGrid::TStringGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  setVerticalScrollBar(new CalmScrollBar(Qt::Vertical, this));
  setHorizontalScrollBar(new CalmScrollBar(Qt::Horizontal, this));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::SetColCount(int n) {
  cols_ = std::max(1, n);
  col_ = std::min(col_, cols_ - 1);
  updateScrollBars();
  InvalidateAll();
}

void TStringGrid::SetRowCount(int n) {
  rows_ = std::max(1, n);
  row_ = std::min(row_, rows_ - 1);
  updateScrollBars();
  InvalidateAll();
}

void TStringGrid::SetCellSize(int px) {
  cell_ = std::max(1, px);
  updateScrollBars();
  InvalidateAll();
}

void TStringGrid::SetCurrent(int col, int row) {
  col = std::clamp(col, 0, cols_ - 1);
  row = std::clamp(row, 0, rows_ - 1);
  if (col == col_ && row == row_) return;
  InvalidateCell(col_, row_);
  col_ = col;
  row_ = row;
  InvalidateCell(col_, row_);
  scrollToCurrent();
  BoardAccessible::CurrentMoved(this);
}

// ---- geometry: cells are whole blocks of device pixels, scroll values logical ----

qreal TStringGrid::ratio() const { return viewport()->devicePixelRatioF(); }

int TStringGrid::DeviceCell() const { return DevicePixels(cell_, ratio()); }

QPoint TStringGrid::deviceScroll() const {
  const qreal d = ratio();
  return QPoint(qRound(horizontalScrollBar()->value() * d), qRound(verticalScrollBar()->value() * d));
}

// The device pixels that show, wholly or in part.
QSize TStringGrid::deviceViewport() const {
  const qreal d = ratio();
  return QSize(int(std::ceil(viewport()->width() * d - 1e-6)), int(std::ceil(viewport()->height() * d - 1e-6)));
}

QRect TStringGrid::deviceCellRect(int col, int row) const {
  const int device = DeviceCell();
  const QPoint s = deviceScroll();
  return QRect(col * device - s.x(), row * device - s.y(), device, device);
}

QRect TStringGrid::logicalOf(const QRect& device, bool spare) const {
  const qreal d = ratio();
  int left = int(std::floor(device.left() / d + 1e-6)), top = int(std::floor(device.top() / d + 1e-6));
  int right = int(std::ceil((device.right() + 1) / d - 1e-6)), bottom = int(std::ceil((device.bottom() + 1) / d - 1e-6));
  if (spare && !WholeRatio(d)) {
    --left;
    --top;
    ++right;
    ++bottom;
  }
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect TStringGrid::CellRect(int col, int row) const { return logicalOf(deviceCellRect(col, row), false); }

bool TStringGrid::CellAt(const QPoint& p, int& col, int& row) const { return CellAt(QPointF(p), col, row); }

bool TStringGrid::CellAt(const QPointF& p, int& col, int& row) const {
  const qreal d = ratio();
  const QPoint s = deviceScroll();
  const qreal x = p.x() * d + s.x(), y = p.y() * d + s.y();
  if (x < 0 || y < 0) return false;
  const int device = DeviceCell();
  const int c = int(x) / device, r = int(y) / device;
  if (c >= cols_ || r >= rows_) return false;
  col = c;
  row = r;
  return true;
}

void TStringGrid::MakeVisible(int col, int row) {
  const qreal d = ratio();
  const int device = DeviceCell();
  const QPoint s = deviceScroll();
  const QSize view(int(std::floor(viewport()->width() * d + 1e-6)), int(std::floor(viewport()->height() * d + 1e-6)));
  // A scroll value whose device offset is at most, or at least, `offset`.
  auto follow = [&](QScrollBar* bar, int first, int scroll, int room) {
    if (first < scroll)
      bar->setValue(int(std::floor(first / d + 1e-6)));
    else if (first + device > scroll + room)
      bar->setValue(int(std::ceil((first + device - room) / d - 1e-6)));
  };
  follow(horizontalScrollBar(), col * device, s.x(), view.width());
  follow(verticalScrollBar(), row * device, s.y(), view.height());
}

void TStringGrid::CentreOn(int col, int row) {
  const qreal d = ratio();
  const int device = DeviceCell();
  const QSize view = deviceViewport();
  horizontalScrollBar()->setValue(qRound((col * device + device / 2 - view.width() / 2) / d));
  verticalScrollBar()->setValue(qRound((row * device + device / 2 - view.height() / 2) / d));
}

void TStringGrid::InvalidateCell(int col, int row) {
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
  if (col >= GridSize || row >= GridSize) {  // beyond any field: no mark of its own
    viewport()->update(logicalOf(deviceCellRect(col, row), true));
    return;
  }
  marked_[col][row >> 6] |= std::uint64_t(1) << (row & 63);
  postFlush();
}

void TStringGrid::InvalidateColumn(int col, const std::uint64_t (&rows)[4]) {
  if (col < 0 || col >= std::min(cols_, GridSize)) return;
  const columns::Column inside = columns::rowSpan(0, std::min(rows_, GridSize) - 1);  // rows beyond the grid are not marked
  bool any = false;
  for (int k = 0; k < 4; ++k) {
    marked_[col][k] |= rows[k] & inside.w[k];
    any = any || (rows[k] & inside.w[k]) != 0;
  }
  if (any) postFlush();
}

void TStringGrid::postFlush() {
  if (flushPosted_) return;
  flushPosted_ = true;
  QCoreApplication::postEvent(this, new QEvent(FlushMarks));
}

void TStringGrid::InvalidateAll() {
  viewport()->update();
  BoardAccessible::GridReset(this);
}

bool TStringGrid::event(QEvent* e) {
  if (e->type() == FlushMarks) {
    flushMarks();
    return true;
  }
  return QAbstractScrollArea::event(e);
}

// The marked cells that are visible, as rectangles: neighbouring columns with the
// same marked rows share one, and a column marked in many separate stretches is
// repainted from its first marked row to its last.
void TStringGrid::flushMarks() {
  flushPosted_ = false;
  BoardAccessible::CellsChanged(this);
  const QPoint s = deviceScroll();
  const int x0 = s.x(), y0 = s.y(), cell = DeviceCell();
  const QSize vp = deviceViewport();
  const int cols = std::min(cols_, GridSize), rows = std::min(rows_, GridSize);
  const int c1 = std::clamp(x0 / cell, 0, cols - 1), c2 = std::clamp((x0 + vp.width() - 1) / cell, 0, cols - 1);
  const int r1 = std::clamp(y0 / cell, 0, rows - 1), r2 = std::clamp((y0 + vp.height() - 1) / cell, 0, rows - 1);
  const columns::Column visible = columns::rowSpan(r1, r2);
  QRegion region;
  auto addGroup = [&](int first, int last, const std::uint64_t (&rowsMarked)[4]) {
    int runs = 0, top = -1, bottom = -1;
    for (int k = 0; k < 4; ++k) {
      const std::uint64_t w = rowsMarked[k];
      const std::uint64_t carry = k > 0 ? rowsMarked[k - 1] >> 63 : 0;
      runs += std::popcount(w & ~((w << 1) | carry));
      if (w != 0) {
        if (top < 0) top = 64 * k + std::countr_zero(w);
        bottom = 64 * k + 63 - std::countl_zero(w);
      }
    }
    const QRect across(first * cell - x0, 0, (last - first + 1) * cell, 0);
    if (runs > 16) {
      region += logicalOf(QRect(across.left(), top * cell - y0, across.width(), (bottom - top + 1) * cell), true);
      return;
    }
    for (int r = top; r <= bottom;) {
      if (!(rowsMarked[r >> 6] >> (r & 63) & 1)) {
        ++r;
        continue;
      }
      int end = r;
      while (end + 1 <= bottom && (rowsMarked[(end + 1) >> 6] >> ((end + 1) & 63) & 1)) ++end;
      region += logicalOf(QRect(across.left(), r * cell - y0, across.width(), (end - r + 1) * cell), true);
      r = end + 1;
    }
  };
  int groupFirst = -1;
  std::uint64_t group[4] = {0, 0, 0, 0};
  for (int c = 0; c < GridSize; ++c) {
    std::uint64_t m[4] = {0, 0, 0, 0};
    bool any = false;
    for (int k = 0; k < 4; ++k) {
      if (c >= c1 && c <= c2) m[k] = marked_[c][k] & visible.w[k];
      marked_[c][k] = 0;
      any = any || m[k] != 0;
    }
    const bool same = std::memcmp(m, group, sizeof m) == 0;
    if (groupFirst >= 0 && !same) {
      addGroup(groupFirst, c - 1, group);
      groupFirst = -1;
    }
    if (any && groupFirst < 0) {
      groupFirst = c;
      std::memcpy(group, m, sizeof m);
    }
  }
  if (groupFirst >= 0) addGroup(groupFirst, GridSize - 1, group);
  if (!region.isEmpty()) viewport()->update(region);
}

int TStringGrid::visibleCols() const { return std::max(1, int(viewport()->width() * ratio() + 1e-6) / DeviceCell()); }
int TStringGrid::visibleRows() const { return std::max(1, int(viewport()->height() * ratio() + 1e-6) / DeviceCell()); }

// The scroll values reach as far as the field's device pixels go beyond the space.
void TStringGrid::updateScrollBars() {
  const qreal d = ratio();
  const int cell = DeviceCell();
  auto reach = [&](int cells, int room) {
    const int beyond = cells * cell - int(std::floor(room * d + 1e-6));
    return beyond <= 0 ? 0 : int(std::ceil(beyond / d - 1e-6));
  };
  const QSize vp = viewport()->size();
  horizontalScrollBar()->setRange(0, reach(cols_, vp.width()));
  horizontalScrollBar()->setPageStep(vp.width());
  horizontalScrollBar()->setSingleStep(cell_);
  verticalScrollBar()->setRange(0, reach(rows_, vp.height()));
  verticalScrollBar()->setPageStep(vp.height());
  verticalScrollBar()->setSingleStep(cell_);
}

void TStringGrid::scrollToCurrent() { MakeVisible(col_, row_); }

void TStringGrid::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  const qreal dpr = viewport()->devicePixelRatioF();
  if (!WholeRatio(dpr) && OnCellImage && paintDevicePixels(p, e->region())) return;
  // Each marked rectangle on its own, so that cells marked far apart do not
  // repaint everything between them.
  for (const QRect& dirty : e->region()) {
    p.setClipRect(dirty);
    paintArea(p, dirty, dpr);
  }
}

void TStringGrid::paintArea(QPainter& p, const QRect& dirty, qreal dpr) {
  const int x0 = horizontalScrollBar()->value();
  const int y0 = verticalScrollBar()->value();
  // The aqua ground beyond the last column and row.
  const int right = cols_ * cell_ - x0;
  const int bottom = rows_ * cell_ - y0;
  if (dirty.right() >= right) fillInBands(p, QRect(QPoint(right, dirty.top()), dirty.bottomRight()), Aqua);
  if (dirty.bottom() >= bottom) fillInBands(p, QRect(QPoint(dirty.left(), bottom), dirty.bottomRight()), Aqua);
  if (dirty.left() >= right || dirty.top() >= bottom) return;
  const int c1 = std::max(0, (dirty.left() + x0) / cell_);
  const int r1 = std::max(0, (dirty.top() + y0) / cell_);
  const int c2 = std::min(cols_ - 1, (dirty.right() + x0) / cell_);
  const int r2 = std::min(rows_ - 1, (dirty.bottom() + y0) / cell_);
  const qreal device = cell_ * dpr;
  if (OnCellImage && device == std::floor(device)) {
    copyCells(p, dirty, c1, c2, r1, r2, dpr);
  } else {
    for (int c = c1; c <= c2; ++c)
      for (int r = r1; r <= r2; ++r) {
        const QRect rect = CellRect(c, r);
        if (OnDrawCell)
          OnDrawCell(p, c, r, rect);
        else
          p.fillRect(rect, Aqua);
        ++counts_.cells;
      }
  }
  if (hasFocus() && col_ >= c1 && col_ <= c2 && row_ >= r1 && row_ <= r2) drawFocusFrame(p, CellRect(col_, row_));
}

namespace {

// One line of a picture, `width` pixels, to where the next begins; a width known
// to the compiler makes a copy of a few moves.
template <int Width>
void copyLine(std::uint32_t*& to, const std::uint32_t* from) {
  std::memcpy(to, from, Width * 4);
  to += Width;
}

}  // namespace

// The pictures of cells c1..c2 of rows r1..r2 at the screen's pixel ratio: where
// each picture's pixels begin and how far apart its lines are (a black cell where a
// picture is not at that size).
void TStringGrid::pictureRows(int r1, int r2, int c1, int c2, qreal dpr) {
  static const std::vector<std::uint32_t> black(std::size_t(1) << 16, 0xFF000000u);  // longer than a line of any cell
  const int device = DevicePixels(cell_, dpr);
  rowCells_ = c2 - c1 + 1;
  const std::size_t all = std::size_t(rowCells_) * std::size_t(r2 - r1 + 1);
  rowPixels_.resize(all);
  rowStride_.resize(all);
  std::size_t k = 0;
  const QImage* last = nullptr;  // most cells show the picture of the cell before
  const std::uint32_t* pixels = nullptr;
  qsizetype stride = 0;
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c, ++k) {
      const QImage& tile = OnCellImage(c, r, dpr);
      if (&tile != last) {
        last = &tile;
        const bool fits = tile.width() == device && tile.height() == device && tile.format() == QImage::Format_RGB32;
        pixels = fits ? reinterpret_cast<const std::uint32_t*>(tile.constBits()) : black.data();
        stride = fits ? tile.bytesPerLine() : 0;
      }
      rowPixels_[k] = pixels;
      rowStride_[k] = stride;
    }
}

// Line `line` of row `row` of the pictures gathered last (counted from the first
// row gathered), cell after cell, from pixel `skip` of the first cell on, `count`
// pixels in all.
void TStringGrid::copyPictureLine(std::uint32_t* to, int row, int line, int skip, int count, int device) const {
  const std::size_t first = std::size_t(row) * std::size_t(rowCells_);
  const std::uint32_t* const* pixels = rowPixels_.data() + first;
  const qsizetype* strides = rowStride_.data() + first;
  for (int k = 0; count > 0 && k < rowCells_; ++k) {
    const auto* from = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const uchar*>(pixels[k]) +
                                                              strides[k] * line);
    if (skip == 0 && count >= device) {
      switch (device) {  // the cells of both sizes at the pixel ratios 1 and 2 first
        case SmallCell: copyLine<SmallCell>(to, from); break;
        case LargeCell: copyLine<LargeCell>(to, from); break;
        case 2 * SmallCell: copyLine<2 * SmallCell>(to, from); break;
        case 2 * LargeCell: copyLine<2 * LargeCell>(to, from); break;
        default:
          std::memcpy(to, from, std::size_t(device) * 4);
          to += device;
      }
      count -= device;
      continue;
    }
    const int n = std::min(count, device - skip);
    if (n > 0) {
      std::memcpy(to, from + skip, std::size_t(n) * 4);
      to += n;
      count -= n;
    }
    skip = std::max(0, skip - device);
  }
}

// Cells c1..c2 x r1..r2 from their pictures' pixels, within `dirty`. When the
// painter draws on the window's own image at whole pixels, the lines go there
// directly; otherwise a few rows of cells at a time are put together in an image
// of the screen's pixel ratio, which is then copied as it is.
void TStringGrid::copyCells(QPainter& p, const QRect& dirty, int c1, int c2, int r1, int r2, qreal dpr) {
  if (DirectPaint && copyCellsToWindow(p, dirty, c1, c2, r1, r2, dpr)) return;
  const int device = int(cell_ * dpr);
  const int across = c2 - c1 + 1;
  const int bandRows = std::max(1, Band / device);
  const QSize need(across * device, bandRows * device);
  if (band_.width() < need.width() || band_.height() < need.height() || band_.devicePixelRatio() != dpr) {
    band_ = QImage(need.expandedTo(band_.size()), QImage::Format_RGB32);
    band_.setDevicePixelRatio(dpr);
  }
  uchar* const bits = band_.bits();
  const qsizetype stride = band_.bytesPerLine();
  for (int top = r1; top <= r2; top += bandRows) {
    const int bottom = std::min(r2, top + bandRows - 1);
    pictureRows(top, bottom, c1, c2, dpr);
    for (int r = top; r <= bottom; ++r) {
      for (int line = 0; line < device; ++line)
        copyPictureLine(reinterpret_cast<std::uint32_t*>(bits + stride * ((r - top) * device + line)), r - top, line, 0,
                        across * device, device);
      counts_.cells += across;
    }
    p.drawImage(CellRect(c1, top).topLeft(), band_, QRect(0, 0, across * device, (bottom - top + 1) * device));
  }
}

// The cells straight into the image the painter draws on (the window's backing
// image), when that is an image of 32-bit pixels and the painter only moves and
// scales by the whole pixel ratio: one copy of every pixel instead of two. Only
// the pixels of `dirty` are written, as the painter's clip would let through.
bool TStringGrid::copyCellsToWindow(QPainter& p, const QRect& dirty, int c1, int c2, int r1, int r2, qreal dpr) {
  QPaintEngine* engine = p.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster || dpr != std::floor(dpr)) return false;
  QPaintDevice* target = engine->paintDevice();
  if (!target || target->devType() != QInternal::Image) return false;
  auto* image = static_cast<QImage*>(target);
  if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied) return false;
  const QTransform t = p.deviceTransform();
  if (t.type() > QTransform::TxScale || t.m11() != dpr || t.m22() != dpr || t.dx() != std::floor(t.dx()) ||
      t.dy() != std::floor(t.dy()))
    return false;
  const int scale = int(dpr), dx = int(t.dx()), dy = int(t.dy());
  const QRect clip =
      QRect(dirty.left() * scale + dx, dirty.top() * scale + dy, dirty.width() * scale, dirty.height() * scale)
          .intersected(image->rect());
  if (clip.isEmpty()) return true;
  const int device = cell_ * scale;
  const QPoint origin = CellRect(c1, r1).topLeft() * scale + QPoint(dx, dy);  // cell c1, r1 on the image
  const int skip = std::max(0, clip.left() - origin.x());
  const int count = std::min(clip.right() + 1, origin.x() + (c2 - c1 + 1) * device) - (origin.x() + skip);
  if (count <= 0) return true;
  // The rows of cells that the clip shows, and their pictures.
  const int top = std::max(r1, r1 + (clip.top() - origin.y()) / device);
  const int bottom = std::min(r2, r1 + (clip.bottom() - origin.y()) / device);
  if (top > bottom) return true;
  pictureRows(top, bottom, c1, c2, dpr);
  counts_.cells += qint64(c2 - c1 + 1) * (bottom - top + 1);
  counts_.cellsDirect += qint64(c2 - c1 + 1) * (bottom - top + 1);
  uchar* const bits = image->bits();
  const qsizetype stride = image->bytesPerLine();
  const int rowsTop = origin.y() + (top - r1) * device;  // the first line of row `top` on the image
  // Lines y1..y2 of the image, each from the pictures of the row of cells it crosses.
  auto copyLines = [=, this](int y1, int y2) {
    for (int y = y1; y <= y2; ++y) {
      const int row = (y - rowsTop) / device;
      copyPictureLine(reinterpret_cast<std::uint32_t*>(bits + stride * y) + origin.x() + skip, row,
                      y - rowsTop - row * device, skip, count, device);
    }
  };
  const int y1 = std::max(clip.top(), rowsTop), y2 = std::min(clip.bottom(), rowsTop + (bottom - top + 1) * device - 1);
  if (qint64(count) * (y2 - y1 + 1) < SharedCopy) {
    copyLines(y1, y2);
    return true;
  }
  if (!helper_) helper_ = std::make_unique<PaintHelper>();
  ++counts_.sharedCopies;
  helper_->Run((y2 - y1) / Band + 1, [&](int k) { copyLines(y1 + k * Band, std::min(y2, y1 + k * Band + Band - 1)); });
  return true;
}

// ---- painting at a fractional pixel ratio ----
//
// Qt rounds the edges of what it repaints to device pixels, so a cell's device
// pixels never line up with a logical rectangle. Here the grid writes every device
// pixel that Qt repaints itself (Qt's own clip of the paint), from the cells' pictures,
// the ground and the focus frame laid out in device pixels: each pixel is the same
// whichever paint wrote it.

namespace {

// Each rectangle of a logical region at a device transform, with its edges rounded as
// Qt rounds them.
QRegion deviceRegionOf(const QRegion& logical, const QTransform& t) {
  QRegion out;
  for (const QRect& r : logical) {
    const QPoint a(qRound(t.dx() + r.left() * t.m11()), qRound(t.dy() + r.top() * t.m22()));
    const QPoint b(qRound(t.dx() + (r.right() + 1) * t.m11()), qRound(t.dy() + (r.bottom() + 1) * t.m22()));
    if (b.x() > a.x() && b.y() > a.y()) out += QRect(a, b - QPoint(1, 1));
  }
  return out;
}

}  // namespace

bool TStringGrid::paintDevicePixels(QPainter& p, const QRegion& dirty) {
  QPaintEngine* engine = p.paintEngine();
  const QTransform t = p.deviceTransform();
  if (!engine || t.type() > QTransform::TxScale) return false;
  const QPoint origin(qRound(t.dx()), qRound(t.dy()));  // the viewport's top left on the device
  QPaintDevice* target = engine->paintDevice();
  auto* image = target && target->devType() == QInternal::Image ? static_cast<QImage*>(target) : nullptr;
  if (DirectPaint && image && engine->type() == QPaintEngine::Raster &&
      (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied)) {
    // Every pixel that this paint shows: Qt's clip of it when it has one.
    QRegion clip = engine->systemClip();
    if (clip.isEmpty()) clip = deviceRegionOf(dirty, t);
    for (const QRect& r : clip.intersected(image->rect())) writeArea(*image, origin, r);
    return true;
  }
  // Elsewhere the pixels are put together in an image of their own and copied, the
  // painter moved to device pixels.
  p.save();
  p.setWorldTransform(QTransform::fromScale(1 / t.m11(), 1 / t.m22()));
  for (const QRect& r : deviceRegionOf(dirty, t)) {
    QImage area(r.size(), QImage::Format_RGB32);
    writeArea(area, origin - r.topLeft(), area.rect());
    p.drawImage(QPointF(r.left() - t.dx(), r.top() - t.dy()), area);
  }
  p.restore();
  return true;
}

// The pixels of `clip` on `image`, whose pixel `origin` is the viewport's top left:
// the cells' pictures, the aqua ground beyond the field and the focus frame.
void TStringGrid::writeArea(QImage& image, QPoint origin, const QRect& clip) {
  const qreal dpr = ratio();
  const int device = DeviceCell();
  const QPoint s = deviceScroll();
  const QRect area = clip.translated(-origin);  // in the viewport's device pixels
  const QRect field(-s.x(), -s.y(), cols_ * device, rows_ * device);
  uchar* const bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  auto line = [&](int y) { return reinterpret_cast<std::uint32_t*>(bits + stride * (y + origin.y())) + origin.x(); };
  auto fill = [&](const QRect& r, std::uint32_t colour) {
    for (int y = r.top(); y <= r.bottom(); ++y) std::fill_n(line(y) + r.left(), r.width(), colour);
  };
  const std::uint32_t aqua = Aqua.rgb();
  // The ground beyond the last column, and below the last row.
  fill(area.intersected(QRect(QPoint(field.right() + 1, area.top()), area.bottomRight())), aqua);
  fill(area.intersected(QRect(QPoint(area.left(), field.bottom() + 1), QPoint(field.right(), area.bottom()))), aqua);

  const QRect cells = area.intersected(field);
  if (!cells.isEmpty()) {
    const int c1 = (cells.left() + s.x()) / device, c2 = (cells.right() + s.x()) / device;
    const int r1 = (cells.top() + s.y()) / device, r2 = (cells.bottom() + s.y()) / device;
    pictureRows(r1, r2, c1, c2, dpr);
    const int skip = cells.left() + s.x() - c1 * device;
    const int count = cells.width();
    counts_.cells += qint64(c2 - c1 + 1) * (r2 - r1 + 1);
    auto copyLines = [=, this](int y1, int y2) {
      for (int y = y1; y <= y2; ++y) {
        const int fy = y + s.y() - r1 * device;  // the line within the rows gathered
        copyPictureLine(line(y) + cells.left(), fy / device, fy % device, skip, count, device);
      }
    };
    if (qint64(count) * cells.height() < SharedCopy) {
      copyLines(cells.top(), cells.bottom());
    } else {
      if (!helper_) helper_ = std::make_unique<PaintHelper>();
      ++counts_.sharedCopies;
      const int y1 = cells.top(), y2 = cells.bottom();
      helper_->Run((y2 - y1) / Band + 1, [&](int k) { copyLines(y1 + k * Band, std::min(y2, y1 + k * Band + Band - 1)); });
    }
  }

  // The dotted focus frame along the current cell's border, a device pixel a dot.
  if (hasFocus()) {
    const QRect frame = deviceCellRect(col_, row_);
    if (frame.intersects(area)) {
      auto dot = [&](int x, int y) {
        if (area.contains(x, y)) line(y)[x] = ((x + y) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
      };
      for (int x = frame.left(); x <= frame.right(); ++x) {
        dot(x, frame.top());
        dot(x, frame.bottom());
      }
      for (int y = frame.top() + 1; y < frame.bottom(); ++y) {
        dot(frame.left(), y);
        dot(frame.right(), y);
      }
    }
  }
}

// The dotted focus frame: every other pixel along the cell's border, black and
// white in turn, so that it shows on every picture.
void TStringGrid::drawFocusFrame(QPainter& p, const QRect& r) {
  auto dot = [&](int x, int y) { p.fillRect(QRect(x, y, 1, 1), ((x + y) & 1) ? Qt::white : Qt::black); };
  for (int x = r.left(); x <= r.right(); ++x) {
    dot(x, r.top());
    dot(x, r.bottom());
  }
  for (int y = r.top() + 1; y < r.bottom(); ++y) {
    dot(r.left(), y);
    dot(r.right(), y);
  }
}

void TStringGrid::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  int c, r;
  if (e->button() == Qt::LeftButton && CellAt(e->position(), c, r)) SetCurrent(c, r);
  if (OnMouseDown) OnMouseDown(e->button(), e->position().toPoint());
}

void TStringGrid::keyPressEvent(QKeyEvent* e) {
  int c = col_, r = row_;
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  switch (e->key()) {
    case Qt::Key_Left: --c; break;
    case Qt::Key_Right: ++c; break;
    case Qt::Key_Up: --r; break;
    case Qt::Key_Down: ++r; break;
    case Qt::Key_PageUp: r -= visibleRows(); break;
    case Qt::Key_PageDown: r += visibleRows(); break;
    case Qt::Key_Home:
      c = 0;
      if (ctrl) r = 0;
      break;
    case Qt::Key_End:
      c = cols_ - 1;
      if (ctrl) r = rows_ - 1;
      break;
    default: {
      char key = 0;
      if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) key = 13;
      else if (e->key() == Qt::Key_Escape) key = 27;
      else if (e->key() == Qt::Key_Space) key = 32;
      else if (!e->text().isEmpty() && e->text().at(0).unicode() < 128) key = char(e->text().at(0).unicode());
      if (key != 0 && OnKeyPress) {
        OnKeyPress(key);
        return;
      }
      QAbstractScrollArea::keyPressEvent(e);
      return;
    }
  }
  SetCurrent(c, r);
}

void TStringGrid::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  updateScrollBars();
}

void TStringGrid::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  InvalidateCell(col_, row_);
  BoardAccessible::CurrentMoved(this);
}

void TStringGrid::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  InvalidateCell(col_, row_);
}

// A scroll repaints what shows: on a large screen that costs less than moving what
// stays (a copy of most of the window's pixels) and painting what comes into view.
// The ground beyond the last column stays as it is when the board moves only up or
// down, and the ground below the last row when it moves only sideways.
void TStringGrid::scrollContentsBy(int dx, int dy) {
  QRect moved = viewport()->rect();
  const int cell = DeviceCell();
  const QPoint s = deviceScroll();
  // The last logical pixel that shows part of the field.
  auto fieldEnd = [&](int cells, int scroll) {
    const int end = cells * cell - scroll;
    return end <= 0 ? -1 : logicalOf(QRect(0, 0, end, end), true).right();
  };
  if (dx == 0) moved.setRight(std::min(moved.right(), fieldEnd(cols_, s.x())));
  if (dy == 0) moved.setBottom(std::min(moved.bottom(), fieldEnd(rows_, s.y())));
  if (moved.isValid()) viewport()->update(moved);
}
