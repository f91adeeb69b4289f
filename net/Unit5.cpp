#include "net/Unit5.h"

#include "platform/Application.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtGui/QValidator>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>

#include <memory>

#include "net/Unit6.h"
#include "platform/Guard.h"
#include "platform/NetEnum.h"

TForm5* Form5 = nullptr;
QString HandOverCaption = QStringLiteral("Передать управление");

namespace {

// At most 20 characters can be typed into the combo box. A longer name taken from
// the drop-down list stays whole, and can still be shortened.
class TypedLengthLimit : public QValidator {
 public:
  TypedLengthLimit(QLineEdit* edit, int limit) : QValidator(edit), limit_(limit), length_(edit->text().size()) {
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { length_ = t.size(); });
  }
  State validate(QString& input, int&) const override {
    return input.size() <= limit_ || input.size() <= length_ ? Acceptable : Invalid;
  }

 private:
  int limit_;
  int length_;  // of the text before this edit
};

// A computer's remote name is two backslashes and its name, without a further
// backslash; shares, workgroups and providers are not computers.
bool isComputer(const QString& text) {
  return text.size() >= 2 && text[0] == QLatin1Char('\\') && text[1] == QLatin1Char('\\') &&
         !text.mid(2).contains(QLatin1Char('\\'));
}

}  // namespace

TForm5::TForm5(QWidget* parent) : QDialog(parent) {
  setupUi(this);
  // A fixed dialog frame with a close box only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  // The layout's two lines, broken by a carriage return and a line feed.
  Label1->setText(QStringLiteral("Введите имя удаленного\r\nкомпьютера или его IP:"));
  // What is typed is what is used: no completion from the list.
  ComboBox1->setCompleter(nullptr);
  ComboBox1->lineEdit()->setValidator(new TypedLengthLimit(ComboBox1->lineEdit(), 20));
  for (QWidget* w : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2), static_cast<QWidget*>(ComboBox1)})
    w->installEventFilter(this);
}

void TForm5::setVisible(bool visible) {
  showing_ = visible;
  QDialog::setVisible(visible);
  showing_ = false;
}

void TForm5::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on the screen of the main window, at every show.
  if (!event->spontaneous()) Application::CentreOnScreen(this);
}

bool TForm5::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(event)->key();
    char key = k == Qt::Key_Escape ? 27 : (k == Qt::Key_Return || k == Qt::Key_Enter) ? 13 : 0;
    if (key != 0) {
      Guarded([&] { Button1KeyPress(watched, key); });
      if (key == 0) return true;
    }
  } else if (event->type() == QEvent::FocusIn && watched == ComboBox1) {
    // Moving into the combo box, not the return of the focus to it when the
    // dialog is shown again, activated, or its drop-down list closes.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (!showing_ && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      Guarded([this] { ComboBox1Enter(); });
  }
  return QDialog::eventFilter(watched, event);
}

void TForm5::Button1KeyPress(QObject* Sender, char& Key) {
  if (Key == 27) {
    Key = 0;
    reject();
  } else if (Key == 13 && Sender == ComboBox1) {
    Key = 0;
    Button1->click();
  }
}

void TForm5::ComboBox1Enter() {
  if (listing_) return;  // the focus came back while the listing waited
  listing_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{listing_};
  // The dialog shows that it waits while the network is listed.
  setWindowTitle(Form6 ? Form6->windowTitle() : QString());
  LoadNetResources();
  const QString typed = ComboBox1->currentText();
  ComboBox1->clear();
  QStringList names;
  for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
    const QString text = (*it)->text(0);
    if (isComputer(text)) names << text.mid(2);
  }
  ComboBox1->addItems(names);
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->setEditText(typed);
  setWindowTitle(HandOverCaption);
}

void TForm5::LoadNetResources() {
  TreeView1->setUpdatesEnabled(false);
  TreeView1->clear();
  auto* root = new QTreeWidgetItem(TreeView1, QStringList{QStringLiteral("Вся сеть")});
  EnumSubResources(TreeView1, root, nullptr);
  TreeView1->setUpdatesEnabled(true);
}

void TForm5::EnumSubResources(QTreeWidget* Nodes, QTreeWidgetItem* Parent, const TNetResource* Resource) {
  HANDLE handle = nullptr;
  if (WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, Resource, &handle) != NO_ERROR) return;
  DWORD size = 512;
  auto buffer = std::make_unique<std::byte[]>(size);
  for (;;) {
    DWORD count = 16;
    DWORD asked = size;
    const DWORD answer = WNetEnumResourceA(handle, &count, buffer.get(), &asked);
    if (answer == ERROR_MORE_DATA) {
      if (asked <= size) break;  // a size that cannot help: give the level up
      size = asked;
      buffer = std::make_unique<std::byte[]>(size);
      continue;
    }
    if (answer != NO_ERROR) break;
    const auto* entries = reinterpret_cast<const TNetResource*>(buffer.get());
    for (DWORD i = 0; i < count; ++i) {
      const TNetResource& e = entries[i];
      const char* text = e.RemoteName && *e.RemoteName ? e.RemoteName : e.Comment;
      const QStringList columns{QString::fromUtf8(text ? text : "")};
      QTreeWidgetItem* child = Parent ? new QTreeWidgetItem(Parent, columns) : new QTreeWidgetItem(Nodes, columns);
      if (e.Usage & RESOURCEUSAGE_CONTAINER) EnumSubResources(Nodes, child, &e);
    }
  }
  WNetCloseEnum(handle);
}
