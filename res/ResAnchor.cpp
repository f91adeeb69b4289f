/*
 * Makes the compiled-in pictures reachable under ":/", where the icon then finds its sizes.
 */
#include "res/ResAnchor.h"

static void initOrvandelResources() { Q_INIT_RESOURCE(orvandel); }

void InitResources() { initOrvandelResources(); }

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : IconSizes) icon.addFile(QStringLiteral(":/icons/%1.png").arg(size));
  return icon;
}
