/*
 * Turns a window's MSAA client object into plain structs and text, and can hit-test it or trigger
 * a child. Each function that takes a window fetches its own object through Accessible, tests it
 * before use and releases it on return, so nothing is kept between calls. ReadAccessibleTree fills
 * the client and its children through Read; Describe then formats a node with RoleText and
 * StateText.
 */
#include "AccessibleTree.h"

#include <oleacc.h>

namespace {

// Defined here: a static mingw link resolves oleacc's own to an import.
const IID kIidAccessible = {0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// Owns one COM reference; copying is deleted because two owners would release it twice.
class Accessible {
public:
    explicit Accessible(HWND window)
    {
        if (FAILED(AccessibleObjectFromWindow(window, OBJID_CLIENT, kIidAccessible, reinterpret_cast<void**>(&object_))))
            object_ = nullptr;
    }
    Accessible(const Accessible&) = delete;
    Accessible& operator=(const Accessible&) = delete;
    ~Accessible()
    {
        if (object_) object_->Release();
    }
    IAccessible* operator->() const { return object_; }
    IAccessible* Get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    IAccessible* object_ = nullptr;
};

VARIANT Child(long id)
{
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// Takes ownership of text and frees it, so callers must not touch the BSTR afterwards. The first
// conversion only measures; passing the explicit length keeps a terminator out of the result.
std::string Utf8(BSTR text)
{
    if (!text) return {};
    const int wide = static_cast<int>(SysStringLen(text));
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, wide, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, wide, result.data(), length, nullptr, nullptr);
    SysFreeString(text);
    return result;
}

// A property the object doesn't supply leaves its field at the default; S_FALSE counts as not
// supplied.
AccessibleNode Read(IAccessible* object, HWND window, long id)
{
    AccessibleNode node;
    node.childId = id;
    const VARIANT child = Child(id);
    BSTR name = nullptr;
    if (object->get_accName(child, &name) == S_OK) node.name = Utf8(name);
    VARIANT value;
    VariantInit(&value);
    if (object->get_accRole(child, &value) == S_OK && value.vt == VT_I4) node.role = value.lVal;
    // The variant is reused below, and a role may arrive as a string that must be freed first.
    VariantClear(&value);
    if (object->get_accState(child, &value) == S_OK && value.vt == VT_I4) node.state = value.lVal;
    VariantClear(&value);
    long left = 0, top = 0, width = 0, height = 0;
    if (object->accLocation(&left, &top, &width, &height, child) == S_OK) {
        // accLocation reports screen coordinates. With the client origin at (100,200), a 50 by 20
        // child at (110,220) gets bounds {10,20,60,40}.
        POINT origin{left, top};
        ScreenToClient(window, &origin);
        node.bounds = {origin.x, origin.y, origin.x + width, origin.y + height};
    }
    return node;
}

}  // namespace

AccessibleTree ReadAccessibleTree(HWND window)
{
    AccessibleTree tree;
    Accessible object(window);
    if (!object) return tree;
    tree.found = true;
    tree.client = Read(object.Get(), window, CHILDID_SELF);
    long count = 0;
    // If this fails, count stays 0 and no children are read.
    object->get_accChildCount(&count);
    for (long id = 1; id <= count; ++id) tree.children.push_back(Read(object.Get(), window, id));
    VARIANT focus;
    VariantInit(&focus);
    // An empty or object-valued answer leaves focusedChild at -1.
    if (object->get_accFocus(&focus) == S_OK && focus.vt == VT_I4) tree.focusedChild = focus.lVal;
    VariantClear(&focus);
    return tree;
}

std::string RoleText(long role)
{
    switch (role) {
    case ROLE_SYSTEM_PUSHBUTTON: return "push button";
    case ROLE_SYSTEM_STATICTEXT: return "text";
    case ROLE_SYSTEM_CLIENT: return "client";
    default: return std::to_string(role);
    }
}

std::string StateText(long state)
{
    static const struct {
        long flag;
        const char* text;
    } kStates[] = {{STATE_SYSTEM_UNAVAILABLE, "unavailable"},
                   {STATE_SYSTEM_FOCUSED, "focused"},
                   {STATE_SYSTEM_READONLY, "read-only"},
                   {STATE_SYSTEM_INVISIBLE, "invisible"},
                   {STATE_SYSTEM_FOCUSABLE, "focusable"}};
    std::string text;
    // Table order decides the text: focusable plus focused gives "focused,focusable". Unlisted
    // flags are dropped.
    for (const auto& entry : kStates)
        if (state & entry.flag) text += (text.empty() ? "" : ",") + std::string(entry.text);
    return text;
}

std::string Describe(const AccessibleNode& node)
{
    const RECT& b = node.bounds;
    return std::to_string(node.childId) + "|" + RoleText(node.role) + "|" + node.name + "|" + StateText(node.state) + "|" +
           std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right - b.left) + "," +
           std::to_string(b.bottom - b.top);
}

long HitTest(HWND window, POINT client)
{
    Accessible object(window);
    if (!object) return -1;
    // accHitTest expects screen coordinates.
    ClientToScreen(window, &client);
    VARIANT hit;
    VariantInit(&hit);
    long id = -1;
    if (object->accHitTest(client.x, client.y, &hit) == S_OK && hit.vt == VT_I4) id = hit.lVal;
    VariantClear(&hit);
    return id;
}

bool DoDefaultAction(HWND window, long childId)
{
    Accessible object(window);
    // The left operand guards the call against a null object.
    return object && object->accDoDefaultAction(Child(childId)) == S_OK;
}
