// What a screen reader reads from a window through MSAA: the client object and its children, each
// with its role, name, state and location. Shared by the in-process tests and the tool the
// end-to-end tests run against the real program.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct AccessibleNode {
    long childId = 0;
    long role = 0;
    std::string name;  // UTF-8
    long state = 0;
    RECT bounds{};  // client coordinates of the window
};

struct AccessibleTree {
    bool found = false;     // AccessibleObjectFromWindow gave an object
    AccessibleNode client;  // child id 0: the client area itself
    std::vector<AccessibleNode> children;
    long focusedChild = -1;  // get_accFocus: a child id, 0 for the client, -1 for none
};

// Reads the tree of window's client area; COM must be initialised on the calling thread.
AccessibleTree ReadAccessibleTree(HWND window);

// "push button", "text", "client", or the number; the states as "focusable,focused", ...
std::string RoleText(long role);
std::string StateText(long state);

// One line per node: "id|role|name|states|left,top,width,height".
std::string Describe(const AccessibleNode& node);

// Calls accHitTest at client point; returns the child id, 0 for the client, -1 for none.
long HitTest(HWND window, POINT client);

// accDoDefaultAction on child; true when the object accepted it.
bool DoDefaultAction(HWND window, long childId);
