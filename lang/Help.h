#pragma once

#include <QtCore/QString>

// The two help files, Russian and English.
inline const QString RussianHelpFile = QStringLiteral("ORVRUS.HLP");
inline const QString EnglishHelpFile = QStringLiteral("ORVENG.HLP");

// Where a help file is looked for: next to the program; for an installed program
// (in <prefix>/bin or <prefix>/games), also in <prefix>/share/orvandel/ when it is
// not next to the program.
// A file found in neither place is named next to the program, where the viewer
// reports it missing.
QString HelpFilePath(const QString& fileName);
