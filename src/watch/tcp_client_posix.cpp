/*
 * Drives one non-blocking socket through idle, connecting, connected and failed. After start(),
 * poll_connected() has to be called until it sees the outcome; before that send_some() and
 * receive() return -1 without touching the socket. Neither closes the socket on an error, so that
 * is left to the caller or the destructor.
 */
#include "watch/tcp_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// The socket is not handed to programs the player starts.
#ifdef SOCK_CLOEXEC
constexpr int socket_flags = SOCK_CLOEXEC;
#else
constexpr int socket_flags = 0;
#endif

// Linux raises SIGPIPE on a send to a closed peer unless told not to.
#ifdef MSG_NOSIGNAL
constexpr int send_flags = MSG_NOSIGNAL;
#else
constexpr int send_flags = 0;
#endif

}  // namespace

tcp_client::~tcp_client() { close(); }

bool tcp_client::start(const std::string& host, std::uint16_t port) {
  close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
    current = state::failed;
    return false;
  }
  const int fd = ::socket(found->ai_family, found->ai_socktype | socket_flags, found->ai_protocol);
  // Set before connect(), which would otherwise wait for the handshake; the flags already on the
  // socket are kept.
  bool begun = fd >= 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) == 0;
  if (begun) {
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // EINPROGRESS is the usual answer here: the attempt goes on and poll_connected() learns how it
    // ended.
    begun = ::connect(fd, found->ai_addr, found->ai_addrlen) == 0 || errno == EINPROGRESS;
  }
  freeaddrinfo(found);
  if (!begun) {
    // The descriptor is not in handle yet, so the member close() would not release it.
    if (fd >= 0) ::close(fd);
    current = state::failed;
    return false;
  }
  handle = fd;
  current = state::connecting;
  return true;
}

tcp_client::state tcp_client::poll_connected() {
  if (current != state::connecting) return current;
  pollfd watched{static_cast<int>(handle), POLLOUT, 0};
  if (::poll(&watched, 1, 0) == 0) return current;
  int error = 0;
  socklen_t length = sizeof error;
  // Being writable only shows that the attempt has ended; SO_ERROR tells whether it succeeded.
  const bool ok = getsockopt(static_cast<int>(handle), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  if (!ok) {
    close();
    // Set after close(), which resets the state to idle.
    current = state::failed;
    return current;
  }
  current = state::connected;
  return current;
}

long tcp_client::send_some(const std::uint8_t* bytes, std::size_t size) {
  if (current != state::connected) return -1;
  const ssize_t sent = ::send(static_cast<int>(handle), bytes, size, send_flags);
  if (sent >= 0) return static_cast<long>(sent);
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

long tcp_client::receive(std::uint8_t* buffer, std::size_t size) {
  if (current != state::connected) return -1;
  const ssize_t got = ::recv(static_cast<int>(handle), buffer, size, 0);
  if (got > 0) return static_cast<long>(got);
  // An orderly close by the peer reads as 0 bytes; it becomes -1 because 0 tells the caller that
  // nothing has arrived yet.
  if (got == 0) return -1;
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

void tcp_client::close() {
  if (handle >= 0) ::close(static_cast<int>(handle));
  handle = -1;
  current = state::idle;
}
