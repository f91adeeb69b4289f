// The network listing: the three listing calls and their buffer, the remote
// computer dialog's drop-down list built from the listing, and the Avahi provider
// and the Avahi host-name lookup against a scripted daemon on a private message
// bus.

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusContext>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTreeWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "WindowFixture.h"
#include "common/TestMain.h"
#include "RawPeer.h"
#include "net/Transport.h"
#include "net/Unit5.h"
#include "net/Unit6.h"
#include "platform/AvahiHostName.h"
#include "platform/AvahiNetProvider.h"
#include "platform/Exception.h"
#include "platform/NetEnum.h"

namespace {

// A network drawn as text: "level: entry, entry; level: ...". A level is "top" or
// the text of a container. An entry is a remote name, "+name" a container, "=text"
// an entry with a comment and no remote name, "!N" a failure N that ends the level
// (what follows it is never reached). A level written "level: #N" cannot be
// opened (error N).
class ScriptedNet : public NetProvider {
 public:
  explicit ScriptedNet(const QString& script) { load(script); }

  // Replaces the levels but leaves opened and captions as they are, so a test that loads a second
  // network sees the openings of both. An example: "top: +Net, \\TOP; Net: !5" gives the level top
  // a container and a plain entry, and the level Net no entries and the end 5.
  void load(const QString& script) {
    levels_.clear();
    for (const QString& part : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      // The split is at the first colon, so a later colon stays in the body.
      const int colon = part.indexOf(QLatin1Char(':'));
      // Keyed by UTF-8 bytes, because Open looks a level up by the raw text of the resource,
      // Cyrillic names included. The level comes into being here even when its body is empty: "L:
      // " is a level that opens and ends at once.
      Level& level = levels_[part.left(colon).trimmed().toUtf8()];
      const QString body = part.mid(colon + 1).trimmed();
      if (body.startsWith(QLatin1Char('#'))) {
        // The error is what Open answers for this level. The rest of the body is not read as
        // entries, so "#1222" gives the error 1222 and nothing else.
        level.openError = body.mid(1).toUInt();
        continue;
      }
      for (QString item : body.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        item = item.trimmed();
        if (item.startsWith(QLatin1Char('!'))) {
          // Becomes the answer that follows the last entry. In "a, b, !59, c" the entries a and b
          // are kept, the end is 59 and c is dropped by the break.
          level.end = item.mid(1).toUInt();
          break;
        }
        NetEntry e;
        // The plus sign comes off before the test for "=", so an entry may be both: "+=text" is a
        // container that has a comment and no remote name.
        if (item.startsWith(QLatin1Char('+'))) {
          e.Usage = RESOURCEUSAGE_CONTAINER;
          item = item.mid(1);
        }
        if (item.startsWith(QLatin1Char('=')))
          e.Comment = item.mid(1).toUtf8();
        else
          e.RemoteName = item.toUtf8();
        level.entries.push_back(e);
      }
    }
  }

  // A null resource stands for the top. Otherwise the remote name is the key, or the comment where
  // there is no remote name. An unknown level and a failed one both leave listing untouched; the
  // returned code tells them apart.
  DWORD Open(const TNetResource* resource, std::unique_ptr<NetListing>& listing) override {
    QByteArray key = "top";
    if (resource) key = resource->RemoteName ? resource->RemoteName : resource->Comment ? resource->Comment : "";
    // Noted before the lookup, so a level that fails to open is in the list too.
    opened << QString::fromUtf8(key);
    // The caption has to be taken inside the call, since the dialog has changed it again by the
    // time its listing returns. Tests of the bare calls may have no dialog, hence the check for
    // null.
    captions << (Form5 ? Form5->windowTitle() : QString());
    const auto it = levels_.find(key);
    if (it == levels_.end()) return NO_ERROR;  // an empty container
    if (it->second.openError != NO_ERROR) return it->second.openError;
    listing = MakeListing(it->second.entries, it->second.end);
    return NO_ERROR;
  }

  QStringList opened;    // the levels opened, in order
  QStringList captions;  // the remote computer dialog's caption at each opening

 private:
  struct Level {
    std::vector<NetEntry> entries;
    // The ordinary end of a listing. It shows as "end 259" in the logs of TestNetCalls, and "!N"
    // puts another code in its place.
    DWORD end = ERROR_NO_MORE_ITEMS;
    DWORD openError = NO_ERROR;
  };
  std::map<QByteArray, Level> levels_;
};

// The tree as text: "node(child,child)".
QString dump(const QTreeWidgetItem* item) {
  // An item without children is written without brackets, so a container that could not be opened
  // looks the same as an empty one: both are "WG1".
  QString s = item->text(0);
  if (item->childCount() == 0) return s;
  QStringList children;
  for (int i = 0; i < item->childCount(); ++i) children << dump(item->child(i));
  return s + QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString dumpTree(const QTreeWidget* tree) {
  QStringList top;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) top << dump(tree->topLevelItem(i));
  return top.join(QLatin1Char(' '));
}

QStringList comboItems(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

}  // namespace

// ---- The three listing calls ------------------------------------------------------

class TestNetCalls : public QObject {
  Q_OBJECT

  std::shared_ptr<ScriptedNet> net_;

  // Opens the level and reads it to its end with count and a buffer of size,
  // enlarging the buffer as asked. Log: each batch as its names joined by ",",
  // "more N" for an enlargement, "end N" for the answer that ended it.
  QString readLevel(const QString& script, DWORD count, DWORD size, DWORD usage = 0) {
    // The fixture keeps its own reference besides the provider's, and the provider must be set
    // before the open below, which goes through it.
    net_ = std::make_shared<ScriptedNet>(script);
    SetNetProvider(net_);
    TNetResource level;
    level.Usage = RESOURCEUSAGE_CONTAINER;
    level.RemoteName = "L";
    HANDLE h = nullptr;
    const DWORD opened = WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, usage, &level, &h);
    if (opened != NO_ERROR) return QStringLiteral("open %1").arg(opened);
    QStringList log;
    auto buffer = std::make_unique<std::byte[]>(size);
    // Ends the reading after 100 calls, so that a listing that never reports its end gives a wrong
    // log and not a test that hangs.
    for (int guard = 0; guard < 100; ++guard) {
      // Both values go in and come out: the call overwrites n with the number of entries it gave
      // and s with the bytes it needs. They are therefore set afresh for each call.
      DWORD n = count;
      DWORD s = size;
      const DWORD answer = WNetEnumResourceA(h, &n, buffer.get(), &s);
      // The entry that did not fit is not used up: the next call, with a buffer of the size
      // reported, must give it. The log then shows it right after its "more N".
      if (answer == ERROR_MORE_DATA) {
        log << QStringLiteral("more %1").arg(s);
        size = s;
        buffer = std::make_unique<std::byte[]>(size);
        continue;
      }
      if (answer != NO_ERROR) {
        log << QStringLiteral("end %1").arg(answer);
        break;
      }
      // The records lie as an array at the start of the buffer, and their string pointers lead
      // further into the same buffer. The names are copied into QStrings here, before the next
      // call writes over them.
      const auto* r = reinterpret_cast<const TNetResource*>(buffer.get());
      QStringList names;
      for (DWORD i = 0; i < n; ++i) {
        const char* text = r[i].RemoteName ? r[i].RemoteName : r[i].Comment;
        QString name = QString::fromUtf8(text);
        // Keeps the logs short: a name of 100 letters a becomes "aaa..100", its first three
        // characters and its length.
        if (name.size() > 12) name = name.left(3) + QStringLiteral("..%1").arg(name.size());
        names << name;
      }
      log << names.join(QLatin1Char(','));
    }
    WNetCloseEnum(h);
    return log.join(QLatin1String(" | "));
  }

 private slots:
  void cleanup() { SetNetProvider(nullptr); }

  void readsALevel_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<uint>("count");
    QTest::addColumn<uint>("size");
    QTest::addColumn<QString>("log");
    const uint header = sizeof(TNetResource);
    QStringList twenty;
    for (int i = 0; i < 20; ++i) twenty << QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0'));
    // Two backslashes and 598 letters make 600 characters, so the entry takes 601 bytes of text
    // with its ending zero, besides its record.
    const QString long600 = QStringLiteral("\\\\") + QString(598, QLatin1Char('a'));
    QString hundred[4];
    // 99 equal letters and a dot make 100 characters, 101 bytes with the ending zero. The letter
    // differs from name to name, so that the log shows which ones came together.
    for (int i = 0; i < 4; ++i) hundred[i] = QString(99, QLatin1Char('a' + i)) + QLatin1Char('.');

    QTest::newRow("all at once") << "L: a, b, c" << 16u << 512u << "a,b,c | end 259";
    QTest::newRow("empty level") << "L: " << 16u << 512u << "end 259";
    // 4096 bytes leave room for more than 16 of these short names, so the count is the limit here:
    // 16 names come first and the other 4 at the next call.
    QTest::newRow("at most the count asked for")
        << "L: " + twenty.join(QLatin1Char(',')) << 16u << 4096u
        << twenty.mid(0, 16).join(QLatin1Char(',')) + " | " + twenty.mid(16).join(QLatin1Char(',')) + " | end 259";
    QTest::newRow("no limit") << "L: a, b, c" << 0xFFFFFFFFu << 512u << "a,b,c | end 259";
    // Two entries of 100 bytes of name fit exactly; the third waits for the next call.
    QTest::newRow("as many as fit")
        << "L: " + QStringList(hundred, hundred + 4).join(QLatin1Char(',')) << 16u << 2 * (header + 101)
        << "aaa..100,bbb..100 | ccc..100,ddd..100 | end 259";
    // With one byte less than two entries need, the second no longer fits and waits, although
    // nearly all of its room is there. No enlargement is asked for, because the first entry could
    // be given.
    QTest::newRow("one byte short")
        << "L: " + hundred[0] + "," + hundred[1] << 16u << 2 * (header + 101) - 1
        << "aaa..100 | bbb..100 | end 259";
    // The name x is given alone, since the long one does not fit behind it. Only when the long one
    // comes first is more room asked for: one record and 601 bytes. The enlarged buffer is then
    // exactly full, so y comes in a call of its own.
    QTest::newRow("next entry larger than the buffer")
        << "L: x, " + long600 + ", y" << 16u << 512u
        << QStringLiteral("x | more %1 | \\\\a..600 | y | end 259").arg(header + 601);
    // The size reported is that of the first entry: one record, the letter x and its zero byte,
    // which makes header + 2.
    QTest::newRow("buffer of nothing") << "L: x" << 16u << 0u << QStringLiteral("more %1 | x | end 259").arg(header + 2);
    // The failure does not cost the entries read before it: a and b come as a batch with success,
    // and the next call gives 59.
    QTest::newRow("failure after entries") << "L: a, b, !59, c" << 16u << 512u << "a,b | end 59";
    QTest::newRow("failure at once") << "L: !59" << 16u << 512u << "end 59";
    QTest::newRow("comment when no remote name") << "L: =note, a" << 16u << 512u << "note,a | end 259";
  }
  void readsALevel() {
    QFETCH(QString, script);
    QFETCH(uint, count);
    QFETCH(uint, size);
    QFETCH(QString, log);
    QCOMPARE(readLevel(script, count, size), log);
  }

  void usageSelectsEntries() {
    // The usage is given to the open call, not to the reading. With the container usage the plain
    // entries a and c are passed over and do not break up the batch.
    QCOMPARE(readLevel("L: a, +b, c, +d", 16, 512, RESOURCEUSAGE_CONTAINER), QStringLiteral("b,d | end 259"));
  }

  // The strings lie inside the caller's buffer, each ended by a zero byte; one an
  // entry lacks is a null pointer.
  void stringsInTheBuffer() {
    // A provider of its own, because a script cannot set the provider name or the display type.
    // The second entry has nothing but a comment, so its other strings must come out as null
    // pointers.
    struct OneLevel : NetProvider {
      DWORD Open(const TNetResource*, std::unique_ptr<NetListing>& l) override {
        NetEntry a;
        a.RemoteName = "\\\\ALPHA";
        a.Comment = "the first";
        a.Provider = "Net";
        a.Usage = RESOURCEUSAGE_CONTAINER;
        a.DisplayType = RESOURCEDISPLAYTYPE_SERVER;
        NetEntry b;
        b.Comment = "no name";
        l = MakeListing({a, b});
        return NO_ERROR;
      }
    };
    SetNetProvider(std::make_shared<OneLevel>());
    HANDLE h = nullptr;
    QCOMPARE(WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, nullptr, &h), NO_ERROR);
    // Room for 16 records, of which two are used; the rest takes the strings. A vector of records,
    // unlike a plain byte array, is sure to be aligned for them.
    std::vector<TNetResource> storage(16);
    const auto* begin = reinterpret_cast<const char*>(storage.data());
    const auto* end = begin + storage.size() * sizeof(TNetResource);
    DWORD n = 16;
    DWORD size = DWORD(storage.size() * sizeof(TNetResource));
    QCOMPARE(WNetEnumResourceA(h, &n, storage.data(), &size), NO_ERROR);
    QCOMPARE(n, 2u);
    const TNetResource& a = storage[0];
    const TNetResource& b = storage[1];
    for (const char* s : {a.RemoteName, a.Comment, a.Provider, b.Comment}) {
      // A string must begin behind the two records, or it would lie over them, and the next check
      // puts its ending zero inside the buffer as well.
      QVERIFY(s >= begin + 2 * sizeof(TNetResource) && s < end);
      QVERIFY(s + std::strlen(s) < end);
    }
    QCOMPARE(QByteArray(a.RemoteName), QByteArray("\\\\ALPHA"));
    QCOMPARE(QByteArray(a.Comment), QByteArray("the first"));
    QCOMPARE(QByteArray(a.Provider), QByteArray("Net"));
    QCOMPARE(a.Usage, RESOURCEUSAGE_CONTAINER);
    QCOMPARE(a.DisplayType, RESOURCEDISPLAYTYPE_SERVER);
    QCOMPARE(a.Scope, RESOURCE_GLOBALNET);
    QVERIFY(b.RemoteName == nullptr);
    QVERIFY(b.Provider == nullptr);
    QCOMPARE(QByteArray(b.Comment), QByteArray("no name"));
    QCOMPARE(WNetCloseEnum(h), NO_ERROR);
  }

  void openFailures_data() {
    QTest::addColumn<uint>("scope");
    QTest::addColumn<uint>("usage");
    QTest::addColumn<QString>("script");
    QTest::addColumn<uint>("answer");
    // The provider's own error must come through unchanged: the script says 1222, and that is the
    // value of ERROR_NO_NETWORK.
    QTest::newRow("the provider cannot list") << uint(RESOURCE_GLOBALNET) << uint(RESOURCEUSAGE_CONTAINER) << "L: #1222" << uint(ERROR_NO_NETWORK);
    QTest::newRow("not a container") << uint(RESOURCE_GLOBALNET) << 0u << "L: a" << uint(ERROR_NOT_CONTAINER);
    QTest::newRow("another scope") << 1u << uint(RESOURCEUSAGE_CONTAINER) << "L: a" << uint(ERROR_NOT_SUPPORTED);
  }
  void openFailures() {
    QFETCH(uint, scope);
    QFETCH(uint, usage);
    QFETCH(QString, script);
    QFETCH(uint, answer);
    SetNetProvider(std::make_shared<ScriptedNet>(script));
    TNetResource level;
    level.Usage = usage;
    level.RemoteName = "L";
    // Starts as something other than null, so that the last check proves that a failed open clears
    // the handle.
    HANDLE h = reinterpret_cast<HANDLE>(1);
    QCOMPARE(WNetOpenEnumA(scope, RESOURCETYPE_ANY, 0, &level, &h), DWORD(answer));
    QVERIFY(h == nullptr);
  }

  void handles() {
    SetNetProvider(std::make_shared<ScriptedNet>(QStringLiteral("top: a")));
    HANDLE h = nullptr;
    QCOMPARE(WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, nullptr, &h), NO_ERROR);
    std::vector<TNetResource> buffer(4);
    // Asking for no entries is refused, but the handle stays open: the close that follows still
    // succeeds.
    DWORD n = 0;
    DWORD size = DWORD(buffer.size() * sizeof(TNetResource));
    QCOMPARE(WNetEnumResourceA(h, &n, buffer.data(), &size), ERROR_INVALID_PARAMETER);  // asks for none
    QCOMPARE(WNetCloseEnum(h), NO_ERROR);
    // A valid count again, so that the next refusal can only come from the closed handle and not
    // from the count.
    n = 16;
    QCOMPARE(WNetEnumResourceA(h, &n, buffer.data(), &size), ERROR_INVALID_HANDLE);
    QCOMPARE(WNetCloseEnum(h), ERROR_INVALID_HANDLE);
    QCOMPARE(WNetCloseEnum(nullptr), ERROR_INVALID_HANDLE);
  }
};
ORV_TEST(TestNetCalls)

// ---- The drop-down list of the remote computer dialog -----------------------------

class TestNetListing : public QObject {
  Q_OBJECT

  std::unique_ptr<WindowFixture> fx_;
  std::shared_ptr<ScriptedNet> net_;

 private slots:
  void init() {
    fx_ = std::make_unique<WindowFixture>(false);
    // An empty script has no levels, not even the top, so until a test loads a network the top
    // opens as an empty container.
    net_ = std::make_shared<ScriptedNet>(QString());
    SetNetProvider(net_);
  }
  void cleanup() {
    fx_.reset();
    SetNetProvider(nullptr);
    // The caption is a global that captionDuringTheListing changes, so it is put back for the
    // tests that follow.
    HandOverCaption = QStringLiteral("Передать управление");
  }

  // The rows share one rule: a text goes into the drop-down list when it begins with two
  // backslashes and has no further one, and it goes in without those two. The tree shows whatever
  // was found, also what the list leaves out.
  void listsTheComputers_data() {
    QTest::addColumn<QString>("network");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("tree");
    QStringList forty;
    QStringList fortyNames;
    for (int i = 0; i < 40; ++i) {
      forty << QStringLiteral("\\\\PC%1").arg(i, 2, 10, QLatin1Char('0'));
      fortyNames << forty.last().mid(2);
    }
    const QString longName = QString(600, QLatin1Char('n'));

    QTest::newRow("no network") << "top: #1222" << QStringList() << "Вся сеть";
    QTest::newRow("computers of a workgroup")
        << R"(top: +Microsoft Network; Microsoft Network: +WORKGROUP; WORKGROUP: \\ALPHA, \\BETA)"
        << QStringList{"ALPHA", "BETA"} << R"(Вся сеть(Microsoft Network(WORKGROUP(\\ALPHA,\\BETA))))";
    // \\ALPHA is a container and still counts as a computer, while its shares \\ALPHA\C and
    // \\ALPHA\PRINTER have a third backslash and stay out. So does \\BETA\x, though it stands
    // where a computer could.
    QTest::newRow("shares, workgroups and providers left out")
        << R"(top: +Net; Net: +WG; WG: +\\ALPHA, \\BETA\x; \\ALPHA: \\ALPHA\C, \\ALPHA\PRINTER)"
        << QStringList{"ALPHA"} << R"(Вся сеть(Net(WG(\\ALPHA(\\ALPHA\C,\\ALPHA\PRINTER),\\BETA\x))))";
    QTest::newRow("comment when there is no remote name")
        << R"(top: +Net; Net: =\\GAMMA, =printer room, =\\ROOM\2, \\DELTA)" << QStringList{"GAMMA", "DELTA"}
        << R"(Вся сеть(Net(\\GAMMA,printer room,\\ROOM\2,\\DELTA)))";
    QTest::newRow("duplicates kept")
        << R"(top: +Net; Net: +WG1, +WG2; WG1: \\ALPHA; WG2: \\ALPHA, \\ALPHA)"
        << QStringList{"ALPHA", "ALPHA", "ALPHA"} << R"(Вся сеть(Net(WG1(\\ALPHA),WG2(\\ALPHA,\\ALPHA))))";
    // \\TOP is listed between A and B because the contents of N1 are read before the entry that
    // follows N1 on the same level.
    QTest::newRow("depth first, in the order found")
        << R"(top: +N1, \\TOP, +N2; N1: +W; W: \\A; N2: \\B)" << QStringList{"A", "TOP", "B"}
        << R"(Вся сеть(N1(W(\\A)),\\TOP,N2(\\B)))";
    // WG1 breaks off after \\A, so \\NEVER is not found. Its sibling WG2 and the entry \\TOP one
    // level up are still listed.
    QTest::newRow("a failure ends that level only")
        << R"(top: +Net, \\TOP; Net: +WG1, +WG2; WG1: \\A, !59, \\NEVER; WG2: \\B)" << QStringList{"A", "B", "TOP"}
        << R"(Вся сеть(Net(WG1(\\A),WG2(\\B)),\\TOP))";
    QTest::newRow("a level that cannot be opened")
        << R"(top: +Net; Net: +WG1, +WG2; WG1: #5; WG2: \\B)" << QStringList{"B"} << R"(Вся сеть(Net(WG1,WG2(\\B))))";
    QTest::newRow("short and odd texts")
        << R"(top: +Net; Net: \, x, \\\, \x\y, =, \\, \\E)" << QStringList{"", "E"}
        << R"(Вся сеть(Net(\,x,\\\,\x\y,,\\,\\E)))";
    // \\SMALL behind the long name shows that the reading goes on after the buffer has been
    // enlarged.
    QTest::newRow("a name longer than the buffer")
        << "top: +Net; Net: \\\\" + longName + ", \\\\SMALL" << QStringList{longName, "SMALL"}
        << "Вся сеть(Net(\\\\" + longName + ",\\\\SMALL))";
    QTest::newRow("more computers than one call gives")
        << "top: +Net; Net: " + forty.join(QLatin1Char(',')) << fortyNames
        << "Вся сеть(Net(" + forty.join(QLatin1Char(',')) + "))";
    QTest::newRow("names in Cyrillic") << R"(top: +Сеть; Сеть: \\СЕРВЕР, \\Ёлка)" << QStringList{"СЕРВЕР", "Ёлка"}
                                       << R"(Вся сеть(Сеть(\\СЕРВЕР,\\Ёлка)))";
  }
  void listsTheComputers() {
    QFETCH(QString, network);
    QFETCH(QStringList, items);
    QFETCH(QString, tree);
    // The provider is shared with the listing calls, so a new script takes effect without setting
    // the provider again.
    net_->load(network);
    // Called directly, as the combo box would on receiving the focus, so the window need not be
    // shown.
    Form5->ComboBox1Enter();
    QCOMPARE(comboItems(Form5->ComboBox1), items);
    QCOMPARE(dumpTree(Form5->TreeView1), tree);
    QVERIFY(Form5->TreeView1->isHidden());
    QVERIFY(!Form5->TreeView1->isEnabled());
  }

  // While the network is listed the dialog says that it waits; then it takes the
  // hand-over caption of the current language.
  void captionDuringTheListing() {
    net_->load(R"(top: +Net; Net: +WG; WG: \\A)");
    // A text used nowhere else, so that a caption seen during the listing can only have come from
    // Form6.
    Form6->setWindowTitle(QStringLiteral("Wait"));
    HandOverCaption = QStringLiteral("Hand over control");
    Form5->ComboBox1Enter();
    // \\A is not among the openings, because it is no container. The captions below have one entry
    // for each of these three.
    QCOMPARE(net_->opened, (QStringList{"top", "Net", "WG"}));
    QCOMPARE(net_->captions, (QStringList{"Wait", "Wait", "Wait"}));
    QCOMPARE(Form5->windowTitle(), QStringLiteral("Hand over control"));
  }

  // The listing starts when the combo box receives the focus (by Tab, after OK and
  // Cancel), never at the show, and not when the focus only comes back to it.
  void listsWhenTheComboBoxIsEntered() {
    net_->load(R"(top: \\ALPHA)");
    Form5->show();
    QVERIFY(QTest::qWaitForWindowActive(Form5));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form5->Button1));
    QCOMPARE(net_->opened.size(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form5->Button2));
    QCOMPARE(net_->opened.size(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form5->ComboBox1));
    QCOMPARE(net_->opened.size(), 1);
    QCOMPARE(comboItems(Form5->ComboBox1), QStringList{"ALPHA"});

    // Opening and closing the drop-down list takes the focus away and gives it back. The short
    // waits let those events be handled, and the count checked further down must still be 1.
    Form5->ComboBox1->showPopup();
    QTest::qWait(20);
    Form5->ComboBox1->hidePopup();
    QTest::qWait(20);
    Form5->hide();
    Form5->show();  // reused: the focus comes back to the combo box
    QVERIFY(QTest::qWaitForWindowActive(Form5));
    QCOMPARE(net_->opened.size(), 1);
    QCOMPARE(comboItems(Form5->ComboBox1), QStringList{"ALPHA"});  // the last listing is kept
    Form5->reject();
  }

  // Each entry lists the network again and rebuilds the list; the typed text stays.
  void secondEntryListsAgain() {
    net_->load(R"(top: \\ALPHA, \\BETA)");
    Form5->show();
    QVERIFY(QTest::qWaitForWindowActive(Form5));
    Form5->ComboBox1->setFocus(Qt::TabFocusReason);
    QCOMPARE(comboItems(Form5->ComboBox1), (QStringList{"ALPHA", "BETA"}));
    QTest::keyClicks(Form5->ComboBox1, QStringLiteral("10.0.0.7"));
    // The focus has to leave the combo box first, otherwise the next setFocus would change nothing
    // and no entry would take place.
    Form5->Button1->setFocus(Qt::TabFocusReason);

    net_->load(R"(top: \\GAMMA)");
    Form5->ComboBox1->setFocus(Qt::BacktabFocusReason);
    // The script was replaced in between but the record of openings was not, so the two entries
    // show as two openings of the top.
    QCOMPARE(net_->opened, (QStringList{"top", "top"}));
    QCOMPARE(comboItems(Form5->ComboBox1), QStringList{"GAMMA"});
    QCOMPARE(Form5->ComboBox1->currentText(), QStringLiteral("10.0.0.7"));

    // Also with nothing typed, the list does not fill the edit field.
    Form5->ComboBox1->setEditText(QString());
    Form5->Button2->setFocus(Qt::TabFocusReason);
    Form5->ComboBox1->setFocus(Qt::MouseFocusReason);
    QCOMPARE(comboItems(Form5->ComboBox1), QStringList{"GAMMA"});
    QCOMPARE(Form5->ComboBox1->currentText(), QString());
    Form5->reject();
  }
};
ORV_TEST(TestNetListing)

// ---- The Avahi provider ---------------------------------------------------------------

namespace {

// What the scripted daemon tells a browser, in order.
struct Report {
  // The order matters: FakeAvahi::send uses the value as an index into its array of signal names.
  enum Kind { New, Remove, AllForNow, Failure } kind;
  QString name;
  int protocol = 0;
  int delayMs = 0;  // after the browser has been created; -1: before its reply
};

class FakeBrowser : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Avahi.ServiceBrowser")
 public:
  // Counts the calls that free a browse. The tests expect 1, which rules out both a browse left
  // open and one freed twice.
  int frees = 0;
 public slots:
  void Free() { ++frees; }
};

// How the scripted daemon answers a host-name lookup.
struct HostAnswer {
  QString address;  // the address it reports
  // When it is not empty it wins, and the address is not sent.
  QString error;    // else the error it answers with
  int delayMs = 0;  // -1: it never answers
};

// The part of the Avahi daemon's server object that a browse and a host-name
// lookup use.
class FakeAvahi : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Avahi.Server")
 public:
  explicit FakeAvahi(const QDBusConnection& bus) : bus_(bus) {}

  std::vector<Report> reports;
  bool refuse = false;
  QString askedType;
  QString askedDomain;
  FakeBrowser browser;
  QString path;
  std::map<QString, HostAnswer> hosts;  // a name not here is answered as not found
  QStringList lookups;                  // "name/address protocol" for each lookup asked

 public slots:
  // Notes the question, then answers from a timer, so the reply leaves after this slot has
  // returned. Names are matched exactly, letter case included.
  void ResolveHostName(int, int, const QString& name, int addressProtocol, uint) {
    lookups << QStringLiteral("%1/%2").arg(name).arg(addressProtocol);
    // Without this Qt would send an empty reply as soon as the slot returns, and the caller would
    // take that for the answer.
    setDelayedReply(true);
    const auto it = hosts.find(name);
    HostAnswer a = it != hosts.end() ? it->second : HostAnswer{{}, QStringLiteral("org.freedesktop.Avahi.TimeoutError"), 0};
    // No reply of any kind is sent, so the caller has nothing but its own time limit to end the
    // wait.
    if (a.delayMs < 0) return;
    // The message can be had only while the slot runs, so the timer's function takes a copy. The
    // timer belongs to this object, so an answer still due is dropped when the scripted daemon is
    // destroyed.
    const QDBusMessage call = message();
    QTimer::singleShot(a.delayMs, this, [this, call, name, addressProtocol, a] {
      if (!a.error.isEmpty()) {
        bus_.send(call.createErrorReply(a.error, QStringLiteral("Timeout reached")));
        return;
      }
      // The D-Bus types of the reply are part of the interface, so the numbers are spelled out as
      // int and uint.
      bus_.send(call.createReply(QList<QVariant>{int(2), int(0), name, addressProtocol, a.address, uint(0)}));
    });
  }


  QDBusObjectPath ServiceBrowserNew(int, int, const QString& type, const QString& domain, uint) {
    askedType = type;
    askedDomain = domain;
    if (refuse) {
      // The error is the whole answer: once it has been sent, Qt does not send the empty path
      // returned below.
      sendErrorReply(QStringLiteral("org.freedesktop.Avahi.TooManyObjectsError"), QStringLiteral("Too many objects"));
      return {};
    }
    // Static, so that each browse in the whole run gets a path of its own and a signal of an
    // earlier one cannot pass for a signal of the current one.
    static int serial = 0;
    path = QStringLiteral("/Client1/ServiceBrowser%1").arg(++serial);
    // Registered before the path is returned, so that the client can call Free as soon as it knows
    // the path.
    bus_.registerObject(path, &browser, QDBusConnection::ExportAllSlots);
    for (const Report& r : reports) {
      // A report with -1 goes out before the reply that names the browser, so the client hears
      // from a path it does not know yet. The others, those with 0 included, wait for the event
      // loop and so follow the reply.
      if (r.delayMs < 0)
        send(r);
      else
        QTimer::singleShot(r.delayMs, this, [this, r] { send(r); });
    }
    return QDBusObjectPath(path);
  }

 private:
  void send(const Report& r) {
    static const char* names[] = {"ItemNew", "ItemRemove", "AllForNow", "Failure"};
    // Sent from the path of the latest browse, and received as a signal of the browser object
    // although the server object sends it.
    QDBusMessage m = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.Avahi.ServiceBrowser"),
                                                QLatin1String(names[r.kind]));
    // Only the signals about an item carry its description. Failure carries a text, and AllForNow
    // goes out without arguments.
    if (r.kind == Report::New || r.kind == Report::Remove)
      m << int(2) << r.protocol << r.name << QStringLiteral("_workstation._tcp") << QStringLiteral("local") << uint(0);
    if (r.kind == Report::Failure) m << QStringLiteral("Network down");
    bus_.send(m);
  }

  QDBusConnection bus_;
};

}  // namespace

namespace {

// A message bus of the test's own, open to every client of this user.
const char* const BusConfig =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>unix:dir=%1</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context=\"default\">\n"
    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
    "    <allow eavesdrop=\"true\"/>\n"
    "    <allow own=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

}  // namespace

// One private message bus serves the whole class, from initTestCase to cleanupTestCase. On it each
// test opens separate connections for the scripted daemon and for the client under test. Both ends
// live in the test's own thread, so the daemon answers when the event loop runs.
class TestAvahiNet : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QProcess daemon_;
  QString address_;
  int serial_ = 0;
  std::unique_ptr<WindowFixture> fx_;
  std::unique_ptr<FakeAvahi> avahi_;
  QString daemonConnection_;
  QString clientConnection_;

  // A fresh name each time, because Qt returns the existing connection when a name is used again,
  // and the two ends must be separate clients of the bus. The name goes back through the parameter
  // so that cleanup can disconnect it.
  QDBusConnection busConnection(QString& name) {
    name = QStringLiteral("orvtest-%1").arg(++serial_);
    return QDBusConnection::connectToBus(address_, name);
  }

  // Starts the scripted daemon on the private bus.
  FakeAvahi& startDaemon() {
    QDBusConnection daemonBus = busConnection(daemonConnection_);
    avahi_ = std::make_unique<FakeAvahi>(daemonBus);
    // The object is in place before the service name is claimed, so a client that finds the name
    // also finds the object.
    daemonBus.registerObject(QStringLiteral("/"), avahi_.get(), QDBusConnection::ExportAllSlots);
    daemonBus.registerService(QStringLiteral("org.freedesktop.Avahi"));
    return *avahi_;
  }

  // Starts the scripted daemon and lists the network through the remote computer
  // dialog with the real provider.
  QStringList listWith(const std::vector<Report>& reports, int boundMs, bool refuse = false) {
    FakeAvahi& avahi = startDaemon();
    // The reports must be in place before the combo box is entered, since the browser schedules
    // them at the moment it is created.
    avahi.reports = reports;
    avahi.refuse = refuse;
    SetNetProvider(MakeAvahiProvider(busConnection(clientConnection_), boundMs));
    Form5->ComboBox1Enter();
    return comboItems(Form5->ComboBox1);
  }

 private slots:
  void initTestCase() {
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // A skip in initTestCase skips the tests of the whole class, so a computer without dbus-daemon
    // reports no failures here.
    if (exe.isEmpty()) QSKIP("dbus-daemon is not installed (Debian package dbus-daemon)");
    QFile conf(dir_.filePath(QStringLiteral("bus.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write(QString::fromLatin1(BusConfig).arg(dir_.path()).toUtf8());
    conf.close();
    // The address is read from the standard output. Keeping the error output apart stops a warning
    // of the bus from being read as the address.
    daemon_.setProcessChannelMode(QProcess::SeparateChannels);
    // Without forking the bus stays the process that daemon_ holds, so cleanupTestCase can end it.
    // The printed address is how the test learns which socket was made in the directory.
    daemon_.start(exe, {QStringLiteral("--config-file=") + conf.fileName(), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
    QVERIFY(daemon_.waitForStarted());
    // The address appears once the bus listens, so waiting for it also makes sure that clients can
    // connect.
    QVERIFY(daemon_.waitForReadyRead(10000));
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    QVERIFY(address_.startsWith(QLatin1String("unix:")));
  }
  void cleanupTestCase() {
    if (daemon_.state() != QProcess::NotRunning) {
      daemon_.terminate();
      if (!daemon_.waitForFinished(3000)) daemon_.kill();
      daemon_.waitForFinished(3000);
    }
  }
  void init() { fx_ = std::make_unique<WindowFixture>(false); }
  // The window goes before the provider it lists through. Disconnecting drops only the name of a
  // connection, which stays open while a copy of it exists. The scripted daemon holds such a copy,
  // so its reset at the end is what frees the service name for the next test.
  void cleanup() {
    fx_.reset();
    SetNetProvider(nullptr);
    for (QString* name : {&clientConnection_, &daemonConnection_})
      if (!name->isEmpty()) QDBusConnection::disconnectFromBus(*name);
    avahi_.reset();
  }

  void noBusNoNetwork() {
    // The socket path does not exist, so the provider is given a connection that was never made.
    SetNetProvider(MakeAvahiProvider(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=") + dir_.filePath(QStringLiteral("nothing-here")), QStringLiteral("orvtest-nobus"))));
    HANDLE h = nullptr;
    QCOMPARE(WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, nullptr, &h), ERROR_NO_NETWORK);
    Form5->ComboBox1Enter();
    QCOMPARE(dumpTree(Form5->TreeView1), QStringLiteral("Вся сеть"));
    QCOMPARE(Form5->ComboBox1->count(), 0);
    // This name is not one of the two that cleanup disconnects.
    QDBusConnection::disconnectFromBus(QStringLiteral("orvtest-nobus"));
  }

  void busWithoutDaemonNoNetwork() {
    // The bus itself works here, but nobody owns the Avahi service name; the answer must be the
    // same as without a bus.
    SetNetProvider(MakeAvahiProvider(busConnection(clientConnection_)));
    HANDLE h = nullptr;
    QCOMPARE(WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, nullptr, &h), ERROR_NO_NETWORK);
  }

  // The workstations reported until the daemon says that is all for now, each
  // computer once (whatever the interfaces and protocols it is seen on), also one
  // reported before the daemon has named the browser; the browse is freed after.
  void listsTheWorkstations() {
    QElapsedTimer clock;
    clock.start();
    // The first alpha comes before the browser's path is known and again on another protocol, yet
    // is listed once. The part in square brackets is cut off and .local added. An item reported
    // and then removed does not appear.
    const QStringList items = listWith({{Report::New, "alpha [00:11:22:33:44:55]", 0, -1},
                                        {Report::New, "beta", 0, 0},
                                        {Report::New, "alpha [00:11:22:33:44:55]", 1, 0},
                                        {Report::New, "gone [aa:bb:cc:dd:ee:ff]", 0, 0},
                                        {Report::Remove, "gone [aa:bb:cc:dd:ee:ff]", 0, 0},
                                        {Report::New, "сервер", 0, 0},
                                        {Report::AllForNow, {}, 0, 10}},
                                       30000);
    // The bound is 30 s and the reports end after about 10 ms, so a run of more than 15 s means
    // that AllForNow was not heeded.
    QVERIFY2(clock.elapsed() < 15000, "the browse waited out its bound despite the end of the reports");
    QCOMPARE(items, (QStringList{"alpha.local", "beta.local", "сервер.local"}));
    QCOMPARE(dumpTree(Form5->TreeView1),
             QStringLiteral(R"(Вся сеть(Avahi(local(\\alpha.local,\\beta.local,\\сервер.local))))"));
    QCOMPARE(avahi_->askedType, QStringLiteral("_workstation._tcp"));
    QCOMPARE(avahi_->askedDomain, QStringLiteral("local"));
    // The call that frees the browse travels over the bus and may arrive after the listing has
    // returned, so the check waits for it.
    QTRY_COMPARE(avahi_->browser.frees, 1);
  }

  // A daemon that never says it is done: what came within the bound is listed.
  void endsAtTheBound() {
    // The bound of 400 ms lies between the two reports, at 0 and 3000 ms, and the daemon never
    // says that it is done.
    const QStringList items = listWith({{Report::New, "early", 0, 0}, {Report::New, "late", 0, 3000}}, 400);
    QCOMPARE(items, QStringList{"early.local"});
    QTRY_COMPARE(avahi_->browser.frees, 1);
  }

  void failureKeepsWhatWasFound() {
    // The failure after 5 ms ends the browse long before its bound, so the item due at 50 ms is
    // not listed.
    const QStringList items =
        listWith({{Report::New, "first", 0, 0}, {Report::Failure, {}, 0, 5}, {Report::New, "after", 0, 50}}, 30000);
    QCOMPARE(items, QStringList{"first.local"});
  }

  void daemonRefusesToBrowse() {
    const QStringList items = listWith({}, 30000, true);
    QCOMPARE(items, QStringList());
    // Unlike a missing network, a refusal comes after the provider has been opened, so its own two
    // levels are in the tree, the last one empty.
    QCOMPARE(dumpTree(Form5->TreeView1), QStringLiteral("Вся сеть(Avahi(local))"));
  }

  // ---- Looking up a computer of the list by its name ----

  void looksUpAName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");  // what the daemon reports for alpha.local
    QTest::addColumn<QString>("error");    // or the error it answers with
    QTest::addColumn<int>("delayMs");      // -1: it never answers
    QTest::addColumn<int>("boundMs");
    QTest::addColumn<QString>("answer");   // empty: none found
    QTest::newRow("a computer of the list") << "alpha.local" << "192.168.7.20" << "" << 0 << 30000 << "192.168.7.20";
    QTest::newRow("with a final dot") << "alpha.local." << "192.168.7.20" << "" << 0 << 30000 << "192.168.7.20";
    QTest::newRow("a slow answer within the bound") << "alpha.local" << "10.1.2.3" << "" << 300 << 30000 << "10.1.2.3";
    QTest::newRow("a name the daemon does not know") << "beta.local" << "192.168.7.20" << "" << 0 << 30000 << "";
    QTest::newRow("the daemon's error") << "alpha.local" << "" << "org.freedesktop.Avahi.TimeoutError" << 0 << 30000 << "";
    // The daemon does answer, but with an address of the wrong family, which must count as none
    // found. The garbled address in the next row ends the same way.
    QTest::newRow("only an IPv6 address") << "alpha.local" << "fe80::1" << "" << 0 << 30000 << "";
    QTest::newRow("a garbled address") << "alpha.local" << "alpha" << "" << 0 << 30000 << "";
    QTest::newRow("an answer after the bound") << "alpha.local" << "192.168.7.20" << "" << 3000 << 300 << "";
    QTest::newRow("no answer at all") << "alpha.local" << "192.168.7.20" << "" << -1 << 300 << "";
  }
  void looksUpAName() {
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, error);
    QFETCH(int, delayMs);
    QFETCH(int, boundMs);
    QFETCH(QString, answer);
    FakeAvahi& avahi = startDaemon();
    // Only the name without a final dot is known here, so the row with the dot passes only if the
    // lookup removes it before asking.
    avahi.hosts[QStringLiteral("alpha.local")] = HostAnswer{address, error, delayMs};
    QElapsedTimer clock;
    clock.start();
    const std::optional<QString> got = lookUp(busConnection(clientConnection_), name, boundMs);
    // No value means that the lookup never called back, while an empty text means that it answered
    // with no address. Only the second is a valid result.
    QVERIFY2(got, "no answer");
    QCOMPARE(*got, answer);
    // An IPv4 address of the name as written in the list, asked once.
    QCOMPARE(avahi.lookups, QStringList{name.chopped(name.endsWith(QLatin1Char('.')) ? 1 : 0) + QStringLiteral("/0")});
    // For the rows with a bound of 300 ms. The limit lies below the 3000 ms of the late answer, so
    // a lookup that waited for that answer would be caught.
    if (boundMs < 1000) QVERIFY2(clock.elapsed() < 2000, "the lookup outlasted its bound");
  }

  // Without a daemon or a bus nothing is found, and at once.
  void noDaemonFindsNothing() {
    QElapsedTimer clock;
    clock.start();
    std::optional<QString> got = lookUp(busConnection(clientConnection_), QStringLiteral("alpha.local"), 30000);
    // An empty text, not a missing value: the lookup has to answer even though there is nobody to
    // ask.
    QCOMPARE(got, std::optional<QString>(QString()));
    const QDBusConnection nobus = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=") + dir_.filePath(QStringLiteral("nothing-here")), QStringLiteral("orvtest-nobus"));
    got = lookUp(nobus, QStringLiteral("alpha.local"), 30000);
    QDBusConnection::disconnectFromBus(QStringLiteral("orvtest-nobus"));
    QCOMPARE(got, std::optional<QString>(QString()));
    // One limit for both lookups together; each had a bound of 30 s, so not even one of them can
    // have waited that out.
    QVERIFY2(clock.elapsed() < 10000, "a lookup without a daemon waited out its bound");
  }

  // The answer never comes from inside the call that starts the lookup, also when
  // it is known at once; it comes once.
  void answersFromTheEventLoopOnce() {
    int answers = 0;
    AvahiHostLookup lookup(busConnection(clientConnection_), QStringLiteral("alpha.local"),
                           [&](const QHostAddress&) { ++answers; }, 200);
    // No daemon was started, so the result can be known at once, and an answer given from inside
    // the constructor would already show here.
    QCOMPARE(answers, 0);
    QTRY_COMPARE(answers, 1);
    // Waits past the bound of 200 ms, so that a second answer caused by the time limit would be
    // counted.
    QTest::qWait(400);
    QCOMPARE(answers, 1);
  }

  // A lookup abandoned before the answer never answers; one may be abandoned from
  // inside its own answer.
  void abandonedLookups() {
    FakeAvahi& avahi = startDaemon();
    avahi.hosts[QStringLiteral("alpha.local")] = HostAnswer{QStringLiteral("192.168.7.20"), {}, 200};
    const QDBusConnection bus = busConnection(clientConnection_);
    bool answered = false;
    auto early = std::make_unique<AvahiHostLookup>(bus, QStringLiteral("alpha.local"),
                                                   [&](const QHostAddress&) { answered = true; }, 2000);
    // Waits until the question has reached the daemon, so that the lookup is dropped while its
    // answer, due 200 ms later, is still to come.
    QTRY_COMPARE(avahi.lookups.size(), 1);
    early.reset();

    // Declared ahead of the lookup because the function given to it resets this very pointer.
    std::unique_ptr<AvahiHostLookup> self;
    QHostAddress got;
    self = std::make_unique<AvahiHostLookup>(bus, QStringLiteral("alpha.local"), [&](const QHostAddress& a) {
      // Stored before the reset, since the lookup is gone after it.
      got = a;
      self.reset();
    });
    QTRY_VERIFY(!self);
    QCOMPARE(got, QHostAddress(QStringLiteral("192.168.7.20")));
    // Longer than the 200 ms of the daemon's delay, so an answer to the dropped lookup would have
    // come in by now.
    QTest::qWait(500);
    QVERIFY(!answered);
  }

  // The rows amount to this: the last label is local in any letter case, at least one label stands
  // before it, no label is empty, and one final dot is allowed.
  void mdnsNames_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("mdns");
    QTest::newRow("a computer of the list") << "alpha.local" << true;
    QTest::newRow("final dot") << "alpha.local." << true;
    QTest::newRow("any case") << "Alpha.LOCAL" << true;
    QTest::newRow("several labels") << "a.b.local" << true;
    QTest::newRow("Cyrillic") << "сервер.local" << true;
    QTest::newRow("the domain alone") << "local" << false;
    QTest::newRow("no label before it") << ".local" << false;
    QTest::newRow("an empty label") << "a..local" << false;
    QTest::newRow("another domain") << "alpha.example.org" << false;
    QTest::newRow("local in the middle") << "alpha.local.example.org" << false;
    QTest::newRow("a bare name") << "alpha" << false;
    QTest::newRow("an address") << "192.168.7.20" << false;
    QTest::newRow("nothing") << "" << false;
  }
  void mdnsNames() {
    QFETCH(QString, host);
    QFETCH(bool, mdns);
    QCOMPARE(IsMdnsName(host), mdns);
  }

  // A computer picked from the list by its .local name is reached also when the
  // system's own resolver knows no such names: the send asks the daemon. A name
  // that neither knows fails as before.
  void sendReachesALocalNameThroughTheDaemon_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("error");  // empty: the message arrives
    QTest::newRow("a computer the daemon knows") << "orvtest-alpha.local" << "";
    QTest::newRow("in capitals, with a final dot") << "ORVTEST-ALPHA.local." << "";
    QTest::newRow("a computer nobody knows") << "orvtest-beta.local" << "Host Lookup Failed";
  }
  void sendReachesALocalNameThroughTheDaemon() {
    QFETCH(QString, host);
    QFETCH(QString, error);
    FakeAvahi& avahi = startDaemon();
    // Entered without the final dot but with the letter case kept. The scripted daemon matches
    // names exactly, so the row in capitals arrives only if the name is asked for as typed. The
    // unknown computer is not entered and gets the daemon's error.
    if (error.isEmpty())
      avahi.hosts[host.endsWith(QLatin1Char('.')) ? host.chopped(1) : host] = HostAnswer{QStringLiteral("127.0.0.1"), {}, 0};
    // A setting for the whole program, so it is withdrawn right after the send and before the
    // checks: a failed check leaves the function at once and would leave the setting to later
    // tests.
    SetAvahiLookupBus(busConnection(clientConnection_));
    rawpeer::Listener peer;
    auto seen = peer.serveOne(rawpeer::Listener::Ack);
    TNMMsg sender;
    sender.Port = peer.port();
    sender.Host = host;
    QString got;
    try {
      sender.SendText("d");
    } catch (const ESocketError& e) {
      got = e.Message;
    }
    SetAvahiLookupBus(std::nullopt);
    QCOMPARE(got, error);
    // Holds for the failing row too: the daemon was asked, and only once, before the send gave up.
    QCOMPARE(avahi.lookups.size(), 1);
    // The frame is waited for only when the message should arrive, because in the other row
    // nothing is sent to the listener.
    if (error.isEmpty()) QCOMPARE(seen.get().frame, QByteArray("0001I0001d"));
  }

 private:
  // The answer of a lookup as text (empty: none found), or none when no answer
  // came long after the bound.
  std::optional<QString> lookUp(const QDBusConnection& bus, const QString& name, int boundMs) {
    // Declared before the lookup and so destroyed after it, because the lookup's function writes
    // to it.
    std::optional<QString> got;
    AvahiHostLookup lookup(bus, name, [&](const QHostAddress& a) { got = a.toString(); }, boundMs);
    // Waits up to 10 s beyond the bound, with the bound counted as at most 10 s: 300 ms gives 10.3
    // s, and 30 s gives 20 s. A lookup that sits out a 30 s bound therefore shows as no answer.
    if (!QTest::qWaitFor([&] { return got.has_value(); }, std::min(boundMs, 10000) + 10000)) return std::nullopt;
    return got;
  }
};
ORV_TEST(TestAvahiNet)

#include "tst_netlisting.moc"
