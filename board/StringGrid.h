#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QAbstractScrollArea>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "board/CellSizes.h"
#include "game/GameRecord.h"

// The board's grid: a drawn grid of equal square cells without lines or headers,
// with a current cell that the mouse and the navigation keys move and that carries
// a dotted focus frame while the grid has the keyboard focus. It scrolls when the
// field is larger than the space, and paints only the cells it has to.
//
// Marking a cell for repainting costs a bit in a set of marked cells; when the event
// loop next runs, the marked cells that are visible go to Qt as one region. A cell
// whose picture is given as pixels (OnCellImage) is painted by copying them at the
// screen's pixel ratio, straight into the window's image where it can be, else a
// band of cells at a time; otherwise OnDrawCell paints it. A large area is copied
// by two threads, the painting one and one helper thread of the grid's own.
//
// A cell takes whole device pixels at every pixel ratio (board/DevicePixels.h): at
// a fractional ratio the grid lays its cells out in device pixels and writes every
// pixel of what it paints itself, so that what moves, marks and scrolls leave is
// what a paint of everything shows. Sizes, scroll values and rectangles in this
// interface stay in the widget's own (logical) pixels.
class PaintHelper;

class TStringGrid : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TStringGrid(QWidget* parent = nullptr);
  ~TStringGrid() override;

  int ColCount() const { return cols_; }
  int RowCount() const { return rows_; }
  void SetColCount(int n);
  void SetRowCount(int n);
  int CellSize() const { return cell_; }
  void SetCellSize(int px);

  // The current cell, counted from 0.
  int Col() const { return col_; }
  int Row() const { return row_; }
  void SetCurrent(int col, int row);

  // Marks one cell for repainting; it is painted when the event loop next runs.
  void InvalidateCell(int col, int row);
  // Marks the cells of one column whose rows are set in `rows` (bit r % 64 of word
  // r / 64 for row r) for repainting.
  void InvalidateColumn(int col, const std::uint64_t (&rows)[4]);
  // Marks the whole grid for repainting.
  void InvalidateAll();

  // The rectangle of a cell in viewport coordinates (at a fractional pixel ratio,
  // the smallest one that holds the cell's device pixels).
  QRect CellRect(int col, int row) const;
  // The cell under a viewport point; false beyond the last column or row.
  bool CellAt(const QPoint& p, int& col, int& row) const;
  bool CellAt(const QPointF& p, int& col, int& row) const;
  // How many device pixels a cell takes across and down.
  int DeviceCell() const;

  // Scrolls by the least amount that brings the whole cell into view.
  void MakeVisible(int col, int row);
  // Scrolls so that the cell stands as near the middle of the view as the field lets.
  void CentreOn(int col, int row);

  // Events of the grid.
  std::function<void(QPainter&, int col, int row, const QRect& rect)> OnDrawCell;
  // The picture of a cell in pixels at a device pixel ratio: 32-bit RGB, the cell
  // size times the ratio square. Used, where the ratio makes whole pixels of a cell,
  // instead of OnDrawCell. The pictures it returns stay where they are until the
  // paint is over.
  std::function<const QImage&(int col, int row, qreal dpr)> OnCellImage;
  // A press of a mouse button at a viewport point, on a cell or beside the field;
  // a left press on a cell has made it the current cell first.
  std::function<void(Qt::MouseButton, const QPoint& at)> OnMouseDown;
  std::function<void(char key)> OnKeyPress;

  // Whether a cell is marked for repainting and not yet handed to Qt (tests).
  bool Marked(int col, int row) const {
    return col >= 0 && col < GridSize && row >= 0 && row < GridSize && (marked_[col][row >> 6] >> (row & 63) & 1);
  }
  // Whether cell pictures may be written straight into the window's own image when
  // the painter draws on one at whole pixels (off only to compare, in tests).
  bool DirectPaint = true;
  // What the grid has painted since it was made (tests): the cells drawn, how many
  // of them went straight into the window's image, and how many areas two threads
  // have copied.
  struct PaintCounts {
    long long cells = 0;
    long long cellsDirect = 0;
    long long sharedCopies = 0;
  };
  const PaintCounts& Counts() const { return counts_; }
  // The cells drawn, as Counts() has them, for the benchmarks.
  long long CellsDrawn() const { return counts_.cells; }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void flushMarks();
  void postFlush();
  void paintArea(QPainter& p, const QRect& dirty, qreal dpr);
  void copyCells(QPainter& p, const QRect& dirty, int c1, int c2, int r1, int r2, qreal dpr);
  bool copyCellsToWindow(QPainter& p, const QRect& dirty, int c1, int c2, int r1, int r2, qreal dpr);
  void pictureRows(int r1, int r2, int c1, int c2, qreal dpr);
  void copyPictureLine(std::uint32_t* to, int row, int line, int skip, int count, int device) const;
  void drawFocusFrame(QPainter& p, const QRect& r);
  // Painting at a fractional pixel ratio: every pixel of `clip` (device pixels of
  // `image`, whose pixel `origin` is the viewport's top left) written here.
  bool paintDevicePixels(QPainter& p, const QRegion& dirty);
  void writeArea(QImage& image, QPoint origin, const QRect& clip);
  // Geometry in device pixels: the ratio, the scroll offset, a cell's rectangle in
  // the viewport, the viewport's size, and the logical rectangle that holds a device
  // one (with a pixel to spare at a fractional ratio, where Qt rounds the edges of
  // what it repaints).
  qreal ratio() const;
  QPoint deviceScroll() const;
  QRect deviceCellRect(int col, int row) const;
  QSize deviceViewport() const;
  QRect logicalOf(const QRect& device, bool spare) const;
  void updateScrollBars();
  void scrollToCurrent();
  int visibleCols() const;
  int visibleRows() const;
  int cols_ = 1, rows_ = 1, cell_ = LargeCell;
  int col_ = 0, row_ = 0;
  PaintCounts counts_;
  // The marked cells: bit r % 64 of word r / 64 of column c.
  std::uint64_t marked_[GridSize][GridSize / 64] = {};
  bool flushPosted_ = false;
  QImage band_;  // where a band of cells is put together
  // The pictures of the rows of cells being painted, a row after another: where
  // each picture's pixels begin and how far apart its lines are.
  std::vector<const std::uint32_t*> rowPixels_;
  std::vector<qsizetype> rowStride_;
  int rowCells_ = 0;  // how many cells a row of them has
  std::unique_ptr<PaintHelper> helper_;
};
