// Prints what a screen reader reads from a running Privacy Switch window: one line for the client
// area, one per child ("id|role|name|states|left,top,width,height"), then "focus|<child id>".
// Usage: AccessibleTree CAPTION [press CHILD-ID]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AccessibleTree.h"
#include "platform/SystemLibrary_win.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: AccessibleTree CAPTION [press CHILD-ID]\n");
        return 2;
    }
    const platform::ComApartment apartment(COINIT_APARTMENTTHREADED);
    HWND window = FindWindowA("PrivacySwitchForm", argv[1]);
    if (!window) {
        std::fprintf(stderr, "no window captioned %s\n", argv[1]);
        return 1;
    }
    if (argc == 4 && std::strcmp(argv[2], "press") == 0) return DoDefaultAction(window, std::atol(argv[3])) ? 0 : 1;
    const AccessibleTree tree = ReadAccessibleTree(window);
    if (!tree.found) {
        std::fprintf(stderr, "no accessible object for %s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", Describe(tree.client).c_str());
    for (const AccessibleNode& child : tree.children) std::printf("%s\n", Describe(child).c_str());
    std::printf("focus|%ld\n", tree.focusedChild);
    return 0;
}
