/*
 * Translates texts that arrive ready-made in English, by exact match against tables of English and
 * Russian pairs, and switches Qt's own texts by installing or removing one translator. The error
 * and winner texts ask for the language at each call, while the translator changes only through
 * UseQtTexts, so a language change has to call it. A text with no entry in its table keeps its
 * English wording.
 */
#include "lang/Texts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLibraryInfo>
#include <QtCore/QTranslator>

#include <utility>

#include "game/GameRecord.h"
#include "lang/Language.h"
#include "platform/Cp1251Text.h"

namespace {

// Created at the first request for Russian and kept for later switches; the application object
// owns it.
QTranslator* g_qtRussian = nullptr;
bool g_qtRussianLoaded = false;
bool g_qtRussianInUse = false;

// The transport's texts beyond the usual failures of a send.
const std::pair<const char*, const char*> TransportTexts[] = {
    {"Acknowledgement Timed Out", "Истекло время ожидания подтверждения"},
    {"Connection Closed Before Acknowledgement", "Соединение закрыто до подтверждения"},
    {"Send Cancelled", "Отправка отменена"},
    {"Send Already In Progress", "Отправка уже идёт"},
    {"Message Too Long (at most 9999 bytes)", "Сообщение слишком длинное (не более 9999 байт)"},
    {"Sender Name Too Long (at most 9999 bytes)", "Имя отправителя слишком длинное (не более 9999 байт)"},
};

// The refusal of a file that is not a saved game, and the reasons the record check
// gives.
const QString RefusalStart = QStringLiteral("The file is not a saved game of Orvandel (");
const char* const RefusalRussian = "Файл не является сохранённой игрой Орванделя (%1)";
// Each English reason must match the record check's wording letter for letter, or it appears in
// English inside the Russian sentence.
const std::pair<const char*, const char*> RecordFaults[] = {
    {"the number of columns is outside 4..254", "число столбцов вне пределов 4..254"},
    {"the number of rows is outside 4..254", "число строк вне пределов 4..254"},
    {"the blue player's name is longer than 20 characters", "имя синего игрока длиннее 20 знаков"},
    {"the red player's name is longer than 20 characters", "имя красного игрока длиннее 20 знаков"},
    {"an option or the side to move is neither 0 nor 1", "параметр игры или очередь хода не равны ни 0, ни 1"},
    {"a cell of the ring around the field is not empty", "клетка кольца вокруг поля не пуста"},
    {"a land of the field has an unknown code", "у земли поля неизвестный код"},
    {"the land counts do not match the field", "число земель не сходится с полем"},
};

template <std::size_t N>
QString lookUp(const std::pair<const char*, const char*> (&table)[N], const QString& text) {
  for (const auto& [english, russian] : table)
    if (text == QLatin1String(english)) return QString::fromUtf8(russian);
  return text;
}

}  // namespace

void UseQtTexts(bool russian) {
  if (russian == g_qtRussianInUse) return;
  if (russian) {
    if (!g_qtRussian) {
      g_qtRussian = new QTranslator(QCoreApplication::instance());
      g_qtRussianLoaded =
          g_qtRussian->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }
    // Loading is tried once: after a failure the translator object stays, and later requests for
    // Russian leave Qt's English in place.
    g_qtRussianInUse = g_qtRussianLoaded && QCoreApplication::installTranslator(g_qtRussian);
  } else {
    // Reached only while the translator is installed, because of the check at the top, so the
    // pointer is not null here.
    QCoreApplication::removeTranslator(g_qtRussian);
    g_qtRussianInUse = false;
  }
}

bool QtTextsRussian() { return g_qtRussianInUse; }

QString ErrorTextShown(const QString& text) {
  if (!Language::Russian()) return text;
  if (text.startsWith(RefusalStart) && text.endsWith(QLatin1Char(')'))) {
    // Cuts off the 42 characters of RefusalStart and the closing bracket, leaving the bare reason
    // for the table.
    const QString reason = text.mid(RefusalStart.size(), text.size() - RefusalStart.size() - 1);
    return QString::fromUtf8(RefusalRussian).arg(lookUp(RecordFaults, reason));
  }
  return lookUp(TransportTexts, text);
}

QString WinnerText(std::uint8_t winner) {
  // Any value but RedLand counts as blue.
  const bool red = winner == RedLand;
  const QString name = FromCp1251((red ? GameRecord.RedName : GameRecord.BlueName).str());
  const QString suffix = red ? Language::Pick(" (красный) победил !", " (red) is winner !")
                             : Language::Pick(" (синий) победил !", " (blue) is winner !");
  return name + QLatin1Char(' ') + suffix;
}
