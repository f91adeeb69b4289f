#include "board/CalmScrollBar.h"

#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionSlider>

#include "board/PaintBands.h"

void CalmScrollBar::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  opt.subControls = QStyle::SC_All;
  // Where the pointer is only when it is over the bar: asking costs a round trip to
  // the X server.
  const auto under = underMouse() ? style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt,
                                                                   mapFromGlobal(QCursor::pos()), this)
                                  : QStyle::SC_None;
  if (pressed_ != QStyle::SC_None) {
    opt.activeSubControls = pressed_;
    if (under == pressed_) opt.state |= QStyle::State_Sunken;
  } else {
    opt.activeSubControls = under;
  }
  // Each band is drawn on its own clear image, as high as the band, and laid over
  // the bar: the same pixels as drawing on the bar, in fills of few lines.
  const QRect all = e->rect();
  const qreal dpr = devicePixelRatioF();
  const int band = BandOf(this);
  if (band_.size() != QSize(width(), band) * dpr) {
    band_ = QImage(QSize(width(), band) * dpr, QImage::Format_ARGB32_Premultiplied);
    band_.setDevicePixelRatio(dpr);
  }
  for (int y = all.top(); y <= all.bottom(); y += band) {
    band_.fill(Qt::transparent);
    {
      QPainter bp(&band_);
      bp.translate(0, -y);
      style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &bp, this);
    }
    p.drawImage(QPoint(0, y), band_);
  }
}

void CalmScrollBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    pressed_ = style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, e->position().toPoint(), this);
  }
  QScrollBar::mousePressEvent(e);
}

void CalmScrollBar::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) pressed_ = QStyle::SC_None;
  QScrollBar::mouseReleaseEvent(e);
  update();
}
