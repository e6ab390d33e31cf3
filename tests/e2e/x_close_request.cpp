/*
 * Parses a window id from text, then sends that window a close message over a short-lived display
 * connection of its own.
 */
#include "e2e/x_close_request.h"

#include <X11/Xlib.h>

#include <cstdlib>

bool send_close_request(const std::string& display, const std::string& window) {
  char* end = nullptr;
  const unsigned long id = std::strtoul(window.c_str(), &end, 0);
  // Empty text, trailing characters as in "12ab", and id 0 are refused before a connection is
  // opened.
  if (window.empty() || *end != '\0' || id == 0) return false;
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = id;
  event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(connection, id, False, NoEventMask, &event) != 0;
  // Pushes the event out and waits until the server has handled it.
  XSync(connection, False);
  XCloseDisplay(connection);
  return sent;
}
