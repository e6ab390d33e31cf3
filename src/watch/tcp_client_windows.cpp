/*
 * Keeps one TCP connection over Winsock without waiting in connect, send or receive. start() looks
 * up the host and begins connecting, poll_connected() is then asked until the state is no longer
 * connecting, and send_some() and receive() move the bytes. Both give -1 in any state but
 * connected, and 0 when the socket would have to wait. handle holds the socket, or -1 for none.
 */
#include "watch/tcp_client.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

namespace {

// Winsock is started once for the process and left to the process's end.
bool winsock_started() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

SOCKET socket_of(std::intptr_t handle) { return static_cast<SOCKET>(handle); }

bool would_block() {
  const int error = WSAGetLastError();
  return error == WSAEWOULDBLOCK || error == WSAEINTR;
}

}  // namespace

tcp_client::~tcp_client() { close(); }

bool tcp_client::start(const std::string& host, std::uint16_t port) {
  close();
  // Set after close(), which leaves idle, so that each early return below leaves the state at
  // failed.
  current = state::failed;
  if (!winsock_started()) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) return false;
  const SOCKET sock = ::socket(found->ai_family, found->ai_socktype, found->ai_protocol);
  u_long non_blocking = 1;
  // Non-blocking before connect, so that connect returns at once with WSAEWOULDBLOCK while the
  // handshake goes on.
  bool begun = sock != INVALID_SOCKET && ioctlsocket(sock, FIONBIO, &non_blocking) == 0;
  if (begun) {
    const BOOL one = TRUE;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    begun = ::connect(sock, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0 ||
            WSAGetLastError() == WSAEWOULDBLOCK;
  }
  freeaddrinfo(found);
  if (!begun) {
    if (sock != INVALID_SOCKET) closesocket(sock);
    return false;
  }
  handle = static_cast<std::intptr_t>(sock);
  current = state::connecting;
  return true;
}

tcp_client::state tcp_client::poll_connected() {
  if (current != state::connecting) return current;
  fd_set writable;
  fd_set failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(socket_of(handle), &writable);
  FD_SET(socket_of(handle), &failed);
  timeval no_wait{0, 0};
  if (select(0, nullptr, &writable, &failed, &no_wait) <= 0) return current;
  // Winsock reports a failed connect in the except set, so that set is looked at before the state
  // becomes connected.
  if (FD_ISSET(socket_of(handle), &failed)) {
    close();
    current = state::failed;
    return current;
  }
  current = state::connected;
  return current;
}

long tcp_client::send_some(const std::uint8_t* bytes, std::size_t size) {
  if (current != state::connected) return -1;
  const int sent = ::send(socket_of(handle), reinterpret_cast<const char*>(bytes), static_cast<int>(size), 0);
  if (sent != SOCKET_ERROR) return sent;
  return would_block() ? 0 : -1;
}

long tcp_client::receive(std::uint8_t* buffer, std::size_t size) {
  if (current != state::connected) return -1;
  const int got = ::recv(socket_of(handle), reinterpret_cast<char*>(buffer), static_cast<int>(size), 0);
  if (got > 0) return got;
  // The peer has ended the stream. This must not return 0, which tells the caller that nothing has
  // arrived yet.
  if (got == 0) return -1;
  return would_block() ? 0 : -1;
}

void tcp_client::close() {
  if (handle != -1) closesocket(socket_of(handle));
  handle = -1;
  current = state::idle;
}
