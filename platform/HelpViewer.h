#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class QSplitter;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

// The help viewer: a window of its own that shows one help file (an HTML page) with
// the list of its headings beside the text. It stands apart from the program's
// dialogs: it is not modal, and the program goes on while it is open. Esc closes it.

// The help command that opens a help file at its contents.
constexpr unsigned HELP_FINDER = 11;

class THelpViewer : public QWidget {
  Q_OBJECT
 public:
  explicit THelpViewer(QWidget* owner = nullptr);

  // Shows the file at its contents: the list of its headings, and its text from the
  // top. A file that cannot be read leaves the list empty and shows the viewer's own
  // message in place of the text.
  void OpenContents(const QString& path);

  // The file last asked for, whether it could be read, and the viewer's message
  // when it could not.
  QString FileName() const { return fileName_; }
  bool Loaded() const { return loaded_; }
  QString Message() const { return message_; }
  // The headings of the contents list, in the order of the text.
  QStringList Headings() const;
  // Moves the text to the heading with this index in Headings().
  void ShowHeading(int index);

  QTreeWidget* Contents;
  QTextBrowser* Text;
  QSplitter* Split;

 private:
  void buildContents();
  void fitContents();
  void linkClicked(const QUrl& url);
  void showFailure(const QString& path);

  QString fileName_;
  bool loaded_ = false;
  QString message_;
  QList<QTreeWidgetItem*> headings_;
};

namespace HelpViewer {

// The application's help file: set before a help command, kept until replaced.
QString HelpFile();
void SetHelpFile(const QString& path);

// The language of the viewer's own texts (its caption, its messages) from the next
// help command on: Russian or English.
void SetRussianTexts(bool russian);

// The application's help command: asks the viewer to carry out command, with data,
// for the application's help file, with owner as the owning window. HELP_FINDER
// opens the file at its contents. Returns false for a command the viewer does not
// know; whether the file exists is the viewer's business, not the caller's.
bool HelpCommand(QWidget* owner, unsigned command, unsigned long data);

// The viewer's window: null until a help file has been asked for (tests).
THelpViewer* Window();

}  // namespace HelpViewer
