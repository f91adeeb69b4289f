/*
 * Draws a label's face and bevels, then lets QLabel put the caption on top. The bevel setters go
 * through updateMargins, which reserves one pixel a side for each bevel shown, so the caption
 * stays inside the frame.
 */
#include "board/Panel.h"

#include <QtGui/QPainter>

TPanel::TPanel(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
  setFrameShape(QFrame::NoFrame);
  updateMargins();
}

void TPanel::setBevelOuter(TBevel b) {
  outer_ = b;
  updateMargins();
}

void TPanel::setBevelInner(TBevel b) {
  inner_ = b;
  updateMargins();
}

void TPanel::setColor(const QColor& c) {
  if (c == color_) return;
  color_ = c;
  update();
}

void TPanel::setFontColor(const QColor& c) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, c);
  setPalette(p);
}

void TPanel::updateMargins() {
  const int w = bevelWidth();
  setContentsMargins(w, w, w, w);
  update();
}

void TPanel::paintEvent(QPaintEvent* e) {
  {
    // The enclosing block ends this painter before QLabel::paintEvent opens its own on the same
    // widget.
    QPainter p(this);
    QRect r = rect();
    p.fillRect(r, color_.isValid() ? color_ : palette().color(QPalette::Window));
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    auto bevel = [&](TBevel b) {
      if (b == bvNone) return;
      const QColor& tl = b == bvRaised ? light : shadow;
      const QColor& br = b == bvRaised ? shadow : light;
      p.fillRect(QRect(r.left(), r.top(), r.width(), 1), tl);
      p.fillRect(QRect(r.left(), r.top(), 1, r.height()), tl);
      p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), br);
      p.fillRect(QRect(r.right(), r.top(), 1, r.height()), br);
      // Moves the next bevel one pixel inwards; bvNone returns earlier, so an inner bevel alone
      // lies at the edge.
      r.adjust(1, 1, -1, -1);
    };
    bevel(outer_);
    bevel(inner_);
  }
  QLabel::paintEvent(e);
}
