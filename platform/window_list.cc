/*
 * Asks the X server for the children of the root window and reads a title from each. The display
 * connection lasts for one call, and the error handler, which Xlib keeps for the whole process, is
 * replaced meanwhile and then put back.
 */
#include "platform/window_list.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vx {
namespace {

// A window may vanish while the list is walked; its error must not end the
// service (Xlib's default handler exits the process).
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

std::string Title(Display* display, Window window, Atom net_wm_name, Atom utf8) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  // The length counts 32-bit units, so at most 4096 bytes are read. A missing property or one of
  // another type leads to the older WM_NAME.
  if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && type == utf8 && format == 8) {
    title.assign(reinterpret_cast<char*>(data), count);
  } else {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) title = name;
    if (name != nullptr) XFree(name);
  }
  if (data != nullptr) XFree(data);
  return title;
}

}  // namespace

std::vector<std::string> TopLevelWindowTitles() {
  std::vector<std::string> titles;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return titles;
  XErrorHandler previous = XSetErrorHandler(IgnoreXError);
  Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Window root, parent;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    // The tree lists the children bottom first.
    for (unsigned int i = count; i-- > 0;) {
      titles.push_back(Title(display, children[i], net_wm_name, utf8));
    }
    if (children != nullptr) XFree(children);
  }
  // Waits until the server has handled all requests, so that late errors still reach IgnoreXError.
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return titles;
}

}  // namespace vx
