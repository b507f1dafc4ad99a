/*
 * Writes the back-target into whichever play or export screen the page slot holds, leaving any
 * other page untouched.
 */
#include "app/pages/camefrom.h"

#include "app/pages/exportvideopage.h"
#include "app/pages/pagehost.h"
#include "app/pages/playvideopage.h"

void SetCameFrom(int page, int value)
{
    if (auto* play = dynamic_cast<PlayVideoPage*>(GetPage(page)))
        play->cameFrom = value;
    if (auto* exporter = dynamic_cast<ExportVideoPage*>(GetPage(page)))
        exporter->cameFrom = value;
}
