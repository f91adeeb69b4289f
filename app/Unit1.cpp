#include "app/Unit1.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>

#include "board/ComputerAnswer.h"
#include "board/Hint.h"
#include "game/GameRecord.h"
#include "lang/Texts.h"
#include "net/Transport.h"
#include "platform/Application.h"
#include "platform/Guard.h"
#include "platform/MessageBox.h"
#include "res/ResAnchor.h"
#include "setup/Settings.h"
#include "setup/Unit2.h"

std::uint8_t OptionsOnly = 0;
TForm1* Form1 = nullptr;

namespace {

// Runs a menu command or another handler inside the error guard.
template <class F>
void connectGuarded(QAction* a, F handler) {
  QObject::connect(a, &QAction::triggered, a, [handler] { Guarded(handler); });
}

class GridResizeWatch : public QObject {
 public:
  GridResizeWatch(QObject* parent, std::function<void()> onResize) : QObject(parent), onResize_(std::move(onResize)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) onResize_();
    return false;
  }

 private:
  std::function<void()> onResize_;
};

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setupUi(this);
  // The window's text is 13 pixels high, the whose-move panel's 17.
  QFont text = centralWidget()->font();
  text.setPixelSize(13);
  centralWidget()->setFont(text);
  text.setPixelSize(17);
  Panel11->setFont(text);
  Application::SetMainWindow(this);
  SetErrorTextTranslator(ErrorTextShown);
  setWindowIcon(ProgramIcon());

  const QString filter = QStringLiteral("Files of Orvandel (*.orv)|*.ORV");
  for (TFileDialog* d : {&SaveDialog1, &OpenDialog1}) {
    d->Filter = filter;
    d->DefaultExt = QStringLiteral("ORV");
  }

  // The network components listen from the creation of the window until the end.
  NMMsg1 = new TNMMsg(this);
  NMMSGServ1 = new TNMMSGServ(this);
  NMMSGServ1->OnClientContact = [this](QObject* s) { Guarded([&] { NMMSGServ1ClientContact(s); }); };
  NMMSGServ1->Listen();

  StringGrid1->OnDrawCell = [this](QPainter& p, int c, int r, const QRect& rect) { DrawGrid1DrawCell(p, c, r, rect); };
  StringGrid1->OnCellImage = [this](int c, int r, qreal dpr) -> const QImage& { return DrawGrid1CellImage(c, r, dpr); };
  StringGrid1->OnMouseDown = [this](Qt::MouseButton b, const QPoint& at) {
    Guarded([&] { StringGrid1MouseDown(b, at.x(), at.y()); });
  };
  StringGrid1->OnKeyPress = [this](char k) { Guarded([&] { StringGrid1KeyPress(k); }); };
  StringGrid1->viewport()->installEventFilter(new GridResizeWatch(this, [this] {
    fitDefaultGame();
    keepCentre();
  }));
  Thinking = new ComputerAnswer(StringGrid1, this);
  Hinting = new HintSearch(StringGrid1, this);

  wireMenu();
}

TForm1::~TForm1() {
  if (Application::MainWindow() == this) Application::SetMainWindow(nullptr);
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::wireMenu() {
  // Any command ends the fitting of a first start's default game to the window,
  // before it runs: a dialog it shows stands over the game as it is.
  for (QAction* a : findChildren<QAction*>())
    connect(a, &QAction::triggered, this, [this] { endDefaultGameFit(); });
  connectGuarded(N2, [this] { N2Click(N2); });
  connectGuarded(N16, [this] { N2Click(N16); });
  connectGuarded(N3, [this] { N3Click(); });
  connectGuarded(N4, [this] { N4Click(); });
  connectGuarded(N5, [this] { N5Click(); });
  connectGuarded(N7, [this] { N7Click(); });
  connectGuarded(Undo1, [this] { Undo1Click(); });
  connectGuarded(Redo1, [this] { Redo1Click(); });
  Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  connectGuarded(Hint1, [this] { Hint1Click(); });
  connectGuarded(Markthelastmove1, [this] { Markthelastmove1Click(); });
  connectGuarded(N9, [this] { N9Click(); });
  connectGuarded(N10, [this] { N10Click(); });
  connectGuarded(N17, [this] { N17Click(); });
  connectGuarded(Russian1, [this] { Russian1Click(); });
  connectGuarded(English1, [this] { English1Click(); });
  connectGuarded(N12, [this] { N12Click(); });
  connectGuarded(HelpEnglish1, [this] { HelpEnglish1Click(); });
  connectGuarded(N14, [this] { N14Click(); });
  connect(N1, &QMenu::aboutToShow, this, [this] { Guarded([this] { N1Click(); }); });
  connect(N8, &QMenu::aboutToShow, this, [this] { Guarded([this] { N8Click(); }); });
  connect(Language1, &QMenu::aboutToShow, this, [this] { Guarded([this] { Language1Click(); }); });
}

bool TForm1::event(QEvent* event) {
  // Before a key is matched with the menus' shortcuts, the game menu's items are
  // brought up to date, so that Ctrl+Z, Ctrl+Y and H act exactly when the items may.
  if (event->type() == QEvent::ShortcutOverride) N1Click();
  return QMainWindow::event(event);
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  Guarded([this] { Formshow(); });
  StringGrid1->setFocus(Qt::ActiveWindowFocusReason);
}

void TForm1::Formshow() {
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    if (s == Qt::ApplicationActive) FormActivate();
  });
  if (LoadStartupGame()) return;
  // No saved game: a new one that fills the board area with large cells, in English.
  ReplaceGame({.network = GameChange::Network::NotYet, .folder = DefaultGameFolder(), .ownLanguage = true}, [this] {
    TGameRecord& G = GameRecord;
    G.LargeCells = 1;
    NewGame g;
    g.Cols = std::clamp(optcols(true), MinFieldSize, MaxFieldSize);
    g.Rows = std::clamp(optrows(true), MinFieldSize, MaxFieldSize);
    g.BlueFirst = true;
    g.GameType = 0;
    g.LandsPerSide = 2;
    newpos(g);
    G.BlueName.assign("Player 1");
    G.RedName.assign("Player 2");
    G.RussianUI = 0;
    G.SoundOn = 1;
    // The window manager maximises the window shortly after it is shown; until then
    // (or until the player acts) the default game follows the board area.
    fitDefaultGame_ = true;
    QTimer::singleShot(2000, this, [this] { fitDefaultGame_ = false; });
  });
}

void TForm1::fitDefaultGame() {
  if (!fitDefaultGame_) return;
  const int cols = std::clamp(optcols(true), MinFieldSize, MaxFieldSize);
  const int rows = std::clamp(optrows(true), MinFieldSize, MaxFieldSize);
  if (cols == GameRecord.ColCount && rows == GameRecord.RowCount) return;
  NewGame g;
  g.Cols = cols;
  g.Rows = rows;
  ReplaceGame({.network = GameChange::Network::NotYet}, [&] { newpos(g); });
}

void TForm1::endDefaultGameFit() {
  fitDefaultGame_ = false;
  keepCentred_.invalidate();
}

void TForm1::ReplaceGame(const GameChange& how, const std::function<void()>& put) {
  switch (how.network) {
    case GameChange::Network::End:
      if (NetActive != 0) disconn();
      break;
    case GameChange::Network::NotYet: NetActive = 0; break;
    case GameChange::Network::GoesOn: break;
  }
  put();
  Thinking->Cancel();
  setring();
  resmarks();
  SetGameFile(how.file, how.folder);
  if (how.ownLanguage) setlng();
  repnt();
  turnFlowAfresh();
}

void TForm1::ShowCaption() {
  const QString title = Application::Title();
  const QString& file = SaveDialog1.FileName;
  setWindowTitle(file.isEmpty() ? title : QStringLiteral("%1 - %2").arg(title, QFileInfo(file).fileName()));
}

void TForm1::N2Click(QObject* Sender) {
  OptionsOnly = (Sender && Sender->objectName() == QLatin1String("N16")) ? 1 : 0;
  if (OptionsOnly == 0 && !CheckFS()) return;
  if (Form2) Form2->exec();
}

void TForm1::N7Click() { close(); }

void TForm1::closeEvent(QCloseEvent* event) {
  bool CanClose = false;
  Guarded([&] { FormCloseQuery(CanClose); });
  if (CanClose) {
    Thinking->Cancel();  // nothing is played into the game that was just kept
    Hinting->End();
    event->accept();
  } else {
    event->ignore();
  }
}

void TForm1::FormActivate() { FlashWindow(false); }
