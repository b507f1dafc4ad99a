// Program entry.
#include <cstdio>

int main()
{
    std::printf("ZelvoMaker: the engine foundation is built; the window, pages and export are not yet.\n");
    return 0;
}
