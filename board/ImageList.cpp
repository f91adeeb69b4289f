#include "board/ImageList.h"

#include <QtGui/QPainter>

// Placeholder pictures: flat colours until the drawn set lands.
TImageList::TImageList(int size) : size_(size) {}

void TImageList::build(qreal dpr) const {
  pictures_.clear();
  for (int i = 0; i < Count; ++i) {
    QPixmap pm(QSize(size_, size_) * dpr);
    pm.setDevicePixelRatio(dpr);
    QColor c = i < 16 ? QColor(0, 0, 255) : i < 32 ? QColor(255, 0, 0) : i == 32 ? QColor(0, 160, 0) : QColor(128, 0, 128);
    pm.fill(c);
    pictures_.push_back(pm);
  }
  builtDpr_ = dpr;
}

QPixmap TImageList::Picture(int index, qreal dpr) const {
  if (builtDpr_ != dpr) build(dpr);
  return pictures_.at(std::size_t(index));
}

void TImageList::Draw(QPainter& canvas, int x, int y, int index) const {
  const qreal dpr = canvas.device() ? canvas.device()->devicePixelRatioF() : 1.0;
  canvas.drawPixmap(x, y, Picture(index, dpr));
}
