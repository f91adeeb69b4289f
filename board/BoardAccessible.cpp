/*
 * Shows the board to screen readers as a table with a cell for each land, and five status bar
 * panels as text with a spoken name. Qt gets these interfaces from a factory that is installed
 * while the program loads. Cells keep only their position and read the grid and the game's record
 * anew at each question, so a move needs no update here, only an announcement. Announcements go
 * through the functions of the BoardAccessible namespace, which share the text last told so that
 * an unchanged cell is not announced twice.
 */
#include "board/BoardAccessible.h"

#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QScrollBar>

#include <unordered_map>

#include "board/Panel.h"
#include "board/StringGrid.h"
#include "game/GameRecord.h"
#include "lang/Language.h"

namespace {

class GridInterface;

// One land of the board as a cell of the table.
class CellInterface : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  // Column and row count from 0, column first, whereas cellAt of the table takes the row first.
  CellInterface(TStringGrid* grid, int col, int row) : grid_(grid), col_(col), row_(row) {}

  // A cell can outlive its grid or lie outside it after the grid has shrunk; the other methods ask
  // here before they touch the grid's geometry or the game's record.
  bool isValid() const override { return grid_ && col_ < grid_->ColCount() && row_ < grid_->RowCount(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  // Qt keeps one interface per object, so this gives the same pointer each time, and indexOfChild
  // of the grid can compare it with itself.
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(grid_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    // The game's record counts columns and rows from 1, the grid from 0: grid cell (0, 0) is read
    // out as column 1, row 1.
    return t == QAccessible::Name && isValid() ? BoardAccessible::CellText(col_ + 1, row_ + 1) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = grid_->CellRect(col_, row_);
    // CellRect is relative to the viewport, while a screen reader wants screen coordinates. Only
    // the corner is mapped, as the size stays the same.
    return QRect(grid_->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.focusable = true;
    const bool current = grid_->Col() == col_ && grid_->Row() == row_;
    s.focused = current && grid_->hasFocus();
    // A cell that is partly scrolled out still counts as on screen; only one wholly outside the
    // viewport is offscreen.
    s.offscreen = !grid_->viewport()->rect().intersects(grid_->CellRect(col_, row_));
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    // The result travels as void*, so the cast to the second base must be made here, where the
    // compiler can still adjust the pointer.
    return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
  }

  bool isSelected() const override { return false; }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return col_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  QPointer<TStringGrid> grid_;
  int col_, row_;
};

// The grid as a table of its cells (and of nothing else: its scroll bars are the
// window's business). Cells are made as a screen reader asks for them and kept
// until the grid changes whole.
class GridInterface : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit GridInterface(TStringGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
  // No QObject stands behind a cell, so Qt would not delete it along with the grid; the table has
  // to do it.
  ~GridInterface() override { forgetCells(); }

  TStringGrid* grid() const { return static_cast<TStringGrid*>(widget()); }

  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? Language::Pick("Поле", "Field") : QAccessibleWidget::text(t);
  }
  int childCount() const override { return grid()->ColCount() * grid()->RowCount(); }
  // Children are numbered row by row: with 10 columns, index 23 is row 2, column 3. indexOfChild
  // and the focus event in CurrentMoved count the same way.
  QAccessibleInterface* child(int index) const override {
    const int cols = grid()->ColCount();
    return index >= 0 && index < childCount() ? cellAt(index / cols, index % cols) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child || child->role() != QAccessible::Cell || child->parent() != this) return -1;
    auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
    return cell ? cell->rowIndex() * grid()->ColCount() + cell->columnIndex() : -1;
  }
  QAccessibleInterface* focusChild() const override {
    return grid()->hasFocus() ? cellAt(grid()->Row(), grid()->Col()) : nullptr;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    int col, row;
    // col and row are set by CellAt and are read only when it reports a hit.
    return grid()->CellAt(grid()->viewport()->mapFromGlobal(QPoint(x, y)), col, row) ? cellAt(row, col) : nullptr;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  // Gives the cell at a place, making and registering it on first request; child, childAt and
  // focusChild all come through here. Outside the grid the answer is null.
  QAccessibleInterface* cellAt(int row, int column) const override {
    if (row < 0 || column < 0 || row >= grid()->RowCount() || column >= grid()->ColCount()) return nullptr;
    // The key is unique only while columns stay below 256: row 2, column 3 gives 515. Unlike the
    // child index it does not depend on the number of columns.
    const int key = row * 256 + column;
    auto at = cells_.find(key);
    if (at == cells_.end())
      at = cells_.emplace(key, QAccessible::registerAccessibleInterface(new CellInterface(grid(), column, row))).first;
    return QAccessible::accessibleInterface(at->second);
  }
  int selectedCellCount() const override { return 0; }
  QList<QAccessibleInterface*> selectedCells() const override { return {}; }
  QString columnDescription(int) const override { return {}; }
  QString rowDescription(int) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  int columnCount() const override { return grid()->ColCount(); }
  int rowCount() const override { return grid()->RowCount(); }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

  // Qt owns the registered cells, and deleting them by id frees them, so pointers given out
  // earlier must not be used afterwards. The ids are dropped as well, and cellAt then makes new
  // cells.
  void forgetCells() {
    for (const auto& [key, id] : cells_) QAccessible::deleteAccessibleInterface(id);
    cells_.clear();
  }

  // The text of the current cell as last told.
  QString told;

 private:
  // Mutable because cellAt is const in Qt's interface and yet adds cells.
  mutable std::unordered_map<int, QAccessible::Id> cells_;
};

// A panel of the status bar, named by what it shows.
class PanelInterface : public QAccessibleWidget {
 public:
  explicit PanelInterface(TPanel* panel) : QAccessibleWidget(panel, QAccessible::StaticText) {}
  // The name is put together at each request from the text now shown. A panel that matches none of
  // the four names below gets the player to move, with the colour taken from the game's record.
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    const auto* panel = static_cast<const TPanel*>(widget());
    const QString shown = panel->text();
    const QString name = panel->objectName();
    if (name == QLatin1String("Panel9")) return Language::Pick("Синий: %1", "Blue: %1").arg(shown);
    if (name == QLatin1String("Panel7")) return Language::Pick("Земли синего: %1", "Blue lands: %1").arg(shown);
    if (name == QLatin1String("Panel8")) return Language::Pick("Земли красного: %1", "Red lands: %1").arg(shown);
    if (name == QLatin1String("Panel10")) return Language::Pick("Красный: %1", "Red: %1").arg(shown);
    // Whose move: the panel's colour, blue or red, said in words.
    return (GameRecord.BlueToMove == 1 ? Language::Pick("%1 (синий)", "%1 (blue)")
                                       : Language::Pick("%1 (красный)", "%1 (red)"))
        .arg(shown);
  }
};

bool isStatusPanel(const QObject* o) {
  static const QStringList names{QStringLiteral("Panel7"), QStringLiteral("Panel8"), QStringLiteral("Panel9"),
                                 QStringLiteral("Panel10"), QStringLiteral("Panel11")};
  // The parent must match too, so a panel with one of these names elsewhere is left to Qt's own
  // interface.
  return names.contains(o->objectName()) && o->parent() && o->parent()->objectName() == QLatin1String("Panel1");
}

// Returning null leaves the object to Qt's other factories. The casts rest on the class name
// alone.
QAccessibleInterface* boardInterfaces(const QString& classname, QObject* object) {
  if (classname == QLatin1String("TStringGrid")) return new GridInterface(static_cast<TStringGrid*>(object));
  if (classname == QLatin1String("TPanel") && isStatusPanel(object)) return new PanelInterface(static_cast<TPanel*>(object));
  return nullptr;
}

void install() { QAccessible::installFactory(boardInterfaces); }
// Runs install before main, so no other code has to call it.
Q_CONSTRUCTOR_FUNCTION(install)

// The grid's interface, made once; what is told through it reaches a screen reader
// only when one listens.
GridInterface* gridInterface(TStringGrid* grid) {
  // Null when there is no interface or it is of another kind; callers then do nothing.
  return dynamic_cast<GridInterface*>(QAccessible::queryAccessibleInterface(grid));
}

}  // namespace

namespace BoardAccessible {

// Takes column and row counted from 1. Whatever is neither blue nor red is called free, so a blue
// land at 3, 5 reads "Column 3, row 5: blue".
QString CellText(int c, int r) {
  const std::uint8_t v = GameRecord.Cells[c][r];
  const QString owner = v == BlueLand  ? Language::Pick("синий", "blue")
                        : v == RedLand ? Language::Pick("красный", "red")
                                       : Language::Pick("свободная", "free");
  return Language::Pick("Столбец %1, строка %2: %3", "Column %1, row %2: %3").arg(c).arg(r).arg(owner);
}

void CurrentMoved(TStringGrid* grid) {
  GridInterface* table = gridInterface(grid);
  if (!table || !grid->hasFocus()) return;
  // Noted before the event goes out, so that a following CellsChanged with the same text stays
  // silent.
  table->told = CellText(grid->Col() + 1, grid->Row() + 1);
  QAccessibleEvent focus(grid, QAccessible::Focus);
  focus.setChild(grid->Row() * grid->ColCount() + grid->Col());
  QAccessible::updateAccessibility(&focus);
}

// Announces the current cell only if its text differs from what was last told, for instance when
// "free" has become "blue". Changes to other cells are not announced.
void CellsChanged(TStringGrid* grid) {
  GridInterface* table = gridInterface(grid);
  if (!table) return;
  const QString now = CellText(grid->Col() + 1, grid->Row() + 1);
  if (now == table->told) return;
  table->told = now;
  QAccessibleEvent changed(table->cellAt(grid->Row(), grid->Col()), QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
}

void GridReset(TStringGrid* grid) {
  GridInterface* table = gridInterface(grid);
  if (!table) return;
  // The old cells must go before the event, since a listener may ask for cells while handling it.
  // The focus is told last, against the new table.
  table->forgetCells();
  QAccessibleTableModelChangeEvent reset(grid, QAccessibleTableModelChangeEvent::ModelReset);
  QAccessible::updateAccessibility(&reset);
  CurrentMoved(grid);
}

}  // namespace BoardAccessible
