/*
 * Holds the host pointer and layout flag; guards page lookups.
 */
#include "app/pages/pagehost.h"

PageHost* gPageHost = nullptr;
uint8_t gNewLayout = 0;

ozmSceneBase* GetPage(int id)
{
    return gPageHost && id >= 0 && id < kPageCount ? gPageHost->Page(id) : nullptr;
}
