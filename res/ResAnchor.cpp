#include "res/ResAnchor.h"

#include <QtCore/QDir>

static void initOrvandelResources() { Q_INIT_RESOURCE(orvandel); }

void InitResources() { initOrvandelResources(); }
