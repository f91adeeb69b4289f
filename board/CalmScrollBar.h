#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

// The board grid's scroll bar: pixel for pixel what the style draws for a scroll
// bar, every part with the one pressed or under the pointer lit, but drawn a band
// of lines at a time (board/PaintBands.h), so that painting it wakes no thread.
class CalmScrollBar : public QScrollBar {
 public:
  CalmScrollBar(Qt::Orientation o, QWidget* parent) : QScrollBar(o, parent) {}

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QStyle::SubControl pressed_ = QStyle::SC_None;
  QImage band_;  // where a band of the bar is drawn
};
