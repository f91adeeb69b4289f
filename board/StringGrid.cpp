#include "board/StringGrid.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace {
const QColor Aqua(0, 255, 255);
}

TStringGrid::TStringGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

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
}

QRect TStringGrid::CellRect(int col, int row) const {
  return QRect(col * cell_ - horizontalScrollBar()->value(), row * cell_ - verticalScrollBar()->value(), cell_, cell_);
}

bool TStringGrid::CellAt(const QPoint& p, int& col, int& row) const {
  const int x = p.x() + horizontalScrollBar()->value();
  const int y = p.y() + verticalScrollBar()->value();
  if (x < 0 || y < 0) return false;
  const int c = x / cell_, r = y / cell_;
  if (c >= cols_ || r >= rows_) return false;
  col = c;
  row = r;
  return true;
}

void TStringGrid::InvalidateCell(int col, int row) { viewport()->update(CellRect(col, row)); }

void TStringGrid::InvalidateAll() { viewport()->update(); }

int TStringGrid::visibleCols() const { return std::max(1, viewport()->width() / cell_); }
int TStringGrid::visibleRows() const { return std::max(1, viewport()->height() / cell_); }

void TStringGrid::updateScrollBars() {
  const QSize vp = viewport()->size();
  horizontalScrollBar()->setRange(0, std::max(0, cols_ * cell_ - vp.width()));
  horizontalScrollBar()->setPageStep(vp.width());
  horizontalScrollBar()->setSingleStep(cell_);
  verticalScrollBar()->setRange(0, std::max(0, rows_ * cell_ - vp.height()));
  verticalScrollBar()->setPageStep(vp.height());
  verticalScrollBar()->setSingleStep(cell_);
}

void TStringGrid::scrollToCurrent() {
  const QRect r = CellRect(col_, row_);
  const QRect vp = viewport()->rect();
  if (r.left() < 0) horizontalScrollBar()->setValue(col_ * cell_);
  else if (r.right() > vp.right()) horizontalScrollBar()->setValue((col_ + 1) * cell_ - vp.width());
  if (r.top() < 0) verticalScrollBar()->setValue(row_ * cell_);
  else if (r.bottom() > vp.bottom()) verticalScrollBar()->setValue((row_ + 1) * cell_ - vp.height());
}

void TStringGrid::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  // Each marked rectangle on its own, so that cells marked far apart do not
  // repaint everything between them.
  for (const QRect& dirty : e->region()) {
    p.setClipRect(dirty);
    paintArea(p, dirty);
  }
}

void TStringGrid::paintArea(QPainter& p, const QRect& dirty) {
  const int x0 = horizontalScrollBar()->value();
  const int y0 = verticalScrollBar()->value();
  // The aqua ground beyond the last column and row.
  const int right = cols_ * cell_ - x0;
  const int bottom = rows_ * cell_ - y0;
  if (dirty.right() >= right) p.fillRect(QRect(QPoint(right, dirty.top()), dirty.bottomRight()), Aqua);
  if (dirty.bottom() >= bottom) p.fillRect(QRect(QPoint(dirty.left(), bottom), dirty.bottomRight()), Aqua);
  if (dirty.left() >= right || dirty.top() >= bottom) return;
  const int c1 = std::max(0, (dirty.left() + x0) / cell_);
  const int r1 = std::max(0, (dirty.top() + y0) / cell_);
  const int c2 = std::min(cols_ - 1, (dirty.right() + x0) / cell_);
  const int r2 = std::min(rows_ - 1, (dirty.bottom() + y0) / cell_);
  for (int c = c1; c <= c2; ++c)
    for (int r = r1; r <= r2; ++r) {
      const QRect rect = CellRect(c, r);
      if (OnDrawCell)
        OnDrawCell(p, c, r, rect);
      else
        p.fillRect(rect, Aqua);
      ++drawn_;
    }
  if (hasFocus() && col_ >= c1 && col_ <= c2 && row_ >= r1 && row_ <= r2) drawFocusFrame(p, CellRect(col_, row_));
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
  if (e->button() == Qt::LeftButton && CellAt(e->position().toPoint(), c, r)) SetCurrent(c, r);
  if (OnMouseDown) OnMouseDown(e->button());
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
}

void TStringGrid::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  InvalidateCell(col_, row_);
}

void TStringGrid::scrollContentsBy(int, int) { viewport()->update(); }
