#include "platform/HelpViewer.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QShortcut>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QTreeWidget>

#include <algorithm>

namespace {

QString g_helpFile;
QPointer<THelpViewer> g_viewer;

// A help file is a short page; anything larger is not one.
constexpr qint64 MaxHelpFileSize = 16 * 1024 * 1024;

// The widest that the contents list grows to show its longest heading.
constexpr int MaxContentsWidth = 480;

// The viewer speaks the language that the program speaks when it asks for a file.
bool g_russian = false;

QString viewerName() { return g_russian ? QString::fromUtf8("Справка") : QStringLiteral("Help"); }

}  // namespace

THelpViewer::THelpViewer(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("HelpViewer"));
  setWindowTitle(viewerName());
  Contents = new QTreeWidget;
  Contents->setObjectName(QStringLiteral("Contents"));
  Contents->setHeaderHidden(true);
  Contents->setColumnCount(1);
  // Headings are shown whole: the column is as wide as the longest of them, and the
  // list scrolls sideways when it is narrower than that.
  Contents->setTextElideMode(Qt::ElideNone);
  Contents->header()->setStretchLastSection(false);
  Contents->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  Text = new QTextBrowser;
  Text->setObjectName(QStringLiteral("Text"));
  // Links lead only within the page; a help file opens nothing else.
  Text->setOpenLinks(false);
  Text->setOpenExternalLinks(false);
  connect(Text, &QTextBrowser::anchorClicked, this, &THelpViewer::linkClicked);
  connect(Contents, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { ShowHeading(headings_.indexOf(item)); });
  connect(Contents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { ShowHeading(headings_.indexOf(item)); });

  auto* split = new QSplitter(Qt::Horizontal);
  split->addWidget(Contents);
  split->addWidget(Text);
  split->setStretchFactor(1, 1);
  split->setSizes({240, 660});
  Split = split;
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(split);
  resize(900, 640);
  // Esc closes the viewer, wherever in it the keyboard is.
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  close->setContext(Qt::WindowShortcut);
  connect(close, &QShortcut::activated, this, &QWidget::close);
}

void THelpViewer::OpenContents(const QString& path) {
  fileName_ = path;
  loaded_ = false;
  message_.clear();
  Contents->clear();
  headings_.clear();

  QFile file(path);
  const QFileInfo info(path);
  if (!info.isFile() || info.size() > MaxHelpFileSize || !file.open(QIODevice::ReadOnly)) {
    showFailure(path);
    return;
  }
  const QByteArray bytes = file.readAll();
  if (bytes.size() != info.size()) {
    showFailure(path);
    return;
  }
  Text->setHtml(QString::fromUtf8(bytes));
  loaded_ = true;
  const QString title = Text->document()->metaInformation(QTextDocument::DocumentTitle);
  setWindowTitle(title.isEmpty() ? info.fileName() + QStringLiteral(" - ") + viewerName() : title);
  buildContents();
  // The viewer opens at the contents: the top of the page.
  Text->moveCursor(QTextCursor::Start);
  Text->verticalScrollBar()->setValue(0);
  if (!headings_.isEmpty()) Contents->setCurrentItem(headings_.first());
}

void THelpViewer::showFailure(const QString& path) {
  message_ = g_russian ? QString::fromUtf8("Не удаётся открыть файл справки %1.").arg(path)
                              : QStringLiteral("Cannot open the help file %1.").arg(path);
  Text->setPlainText(message_);
  setWindowTitle(viewerName());
}

void THelpViewer::buildContents() {
  // Headings of levels 1 to 3 make the tree: each under the last heading of a
  // higher level before it.
  QTreeWidgetItem* parents[4] = {nullptr, nullptr, nullptr, nullptr};
  for (QTextBlock b = Text->document()->begin(); b.isValid(); b = b.next()) {
    const int level = b.blockFormat().headingLevel();
    if (level < 1 || level > 3) continue;
    const QString text = b.text().simplified();
    if (text.isEmpty()) continue;
    QTreeWidgetItem* parent = nullptr;
    for (int l = level - 1; l >= 1 && !parent; --l) parent = parents[l];
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Contents);
    item->setText(0, text);
    item->setData(0, Qt::UserRole, b.position());
    parents[level] = item;
    for (int l = level + 1; l <= 3; ++l) parents[l] = nullptr;
    headings_.append(item);
  }
  Contents->expandAll();
  fitContents();
}

void THelpViewer::fitContents() {
  // The list is at least as wide as its longest heading (up to a limit; beyond it
  // the list scrolls sideways), so that the splitter never cuts a heading.
  Contents->ensurePolished();
  const QFontMetrics metrics(Contents->font());
  const int textMargin = 2 * (Contents->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Contents) + 1);
  int longest = 0;
  for (const QTreeWidgetItem* item : headings_) {
    int depth = 1;  // the root decoration
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent()) ++depth;
    longest = std::max(longest, depth * Contents->indentation() + metrics.horizontalAdvance(item->text(0)) + textMargin);
  }
  const int frame = Contents->frameWidth() * 2;
  const int scrollBar = Contents->verticalScrollBar()->sizeHint().width();
  const int wanted = std::min(longest + frame + scrollBar + 4, MaxContentsWidth);
  Contents->setMinimumWidth(std::max(wanted, 160));
  const QList<int> sizes = Split->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  if (total > 0 && sizes.value(0) < Contents->minimumWidth())
    Split->setSizes({Contents->minimumWidth(), std::max(0, total - Contents->minimumWidth())});
}

QStringList THelpViewer::Headings() const {
  QStringList list;
  for (const QTreeWidgetItem* item : headings_) list.append(item->text(0));
  return list;
}

void THelpViewer::ShowHeading(int index) {
  if (index < 0 || index >= headings_.size()) return;
  QTextCursor cursor(Text->document());
  cursor.setPosition(headings_[index]->data(0, Qt::UserRole).toInt());
  // Bring the heading to the top of the text, not just into view.
  Text->moveCursor(QTextCursor::End);
  Text->setTextCursor(cursor);
  Text->ensureCursorVisible();
}

void THelpViewer::linkClicked(const QUrl& url) {
  if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment()) Text->scrollToAnchor(url.fragment());
}

namespace HelpViewer {

QString HelpFile() { return g_helpFile; }
void SetRussianTexts(bool russian) { g_russian = russian; }
void SetHelpFile(const QString& path) { g_helpFile = path; }

bool HelpCommand(QWidget* owner, unsigned command, unsigned long) {
  if (command != HELP_FINDER) return false;
  if (!g_viewer) g_viewer = new THelpViewer(owner);
  g_viewer->OpenContents(g_helpFile);
  g_viewer->show();
  g_viewer->raise();
  g_viewer->activateWindow();
  return true;
}

THelpViewer* Window() { return g_viewer; }

}  // namespace HelpViewer
