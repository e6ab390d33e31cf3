/*
 * Maps a window over the area through its own connection, holds it for 300 ms and destroys it; the
 * call blocks meanwhile.
 */
#include "e2e/x_cover_window.h"

#include <chrono>
#include <thread>

#include <X11/Xlib.h>

bool cover_for_a_moment(const std::string& display, int x, int y, int width, int height) {
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return false;
  const int screen = DefaultScreen(connection);
  XSetWindowAttributes attributes{};
  // Placed where asked, with no window manager to move it; white, unlike
  // anything the panel shows.
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(connection, screen);
  const Window cover = XCreateWindow(connection, RootWindow(connection, screen), x, y,
                                     static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                     CopyFromParent, InputOutput, CopyFromParent,
                                     CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(connection, cover);
  // Without this the map request could stay in Xlib's buffer during the sleep, and nothing would
  // be covered.
  XSync(connection, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  XDestroyWindow(connection, cover);
  // Once this returns the server has removed the window, so the area is uncovered for the caller.
  XSync(connection, False);
  XCloseDisplay(connection);
  return true;
}
