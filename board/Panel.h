#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QLabel>

// A panel of the status bar: a caption centred on a flat face, framed by an outer
// and an inner bevel of one pixel each, either raised or lowered.
class TPanel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(TBevel bevelOuter READ bevelOuter WRITE setBevelOuter)
  Q_PROPERTY(TBevel bevelInner READ bevelInner WRITE setBevelInner)
  Q_PROPERTY(QColor color READ color WRITE setColor)
  Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)

 public:
  enum TBevel { bvNone, bvLowered, bvRaised };
  Q_ENUM(TBevel)

  explicit TPanel(QWidget* parent = nullptr);

  TBevel bevelOuter() const { return outer_; }
  void setBevelOuter(TBevel b);
  TBevel bevelInner() const { return inner_; }
  void setBevelInner(TBevel b);
  // The face colour; an invalid colour shows the window's own.
  QColor color() const { return color_; }
  void setColor(const QColor& c);
  QColor fontColor() const { return palette().color(QPalette::WindowText); }
  void setFontColor(const QColor& c);

  // The width of the two bevels together.
  int bevelWidth() const { return (outer_ != bvNone) + (inner_ != bvNone); }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void updateMargins();
  TBevel outer_ = bvRaised;
  TBevel inner_ = bvNone;
  QColor color_;
};
