/*
 * Opens a loopback listener in the constructor, then lets one thread poll it together with all
 * accepted connections and send the fixed reply once on each. The list of connections is local to
 * that thread; only the stop flag and the accept counter change while both threads run, and both
 * are atomic. The destructor raises the flag and joins before closing the listening socket, so the
 * loop never polls a closed descriptor.
 */
#include "tests/support/RawTcpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace testing_support {

RawTcpServer::RawTcpServer(std::string reply) : reply_(std::move(reply)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error("RawTcpServer: socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the OS for a free port; getsockname() below writes the chosen one back into
  // address.
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  const bool ready =
      ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::listen(listenFd_, 16) == 0 &&
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  // A constructor that throws gets no destructor call, so the socket is closed by hand here.
  if (!ready) {
    ::close(listenFd_);
    throw std::runtime_error("RawTcpServer: could not listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Run(); });
}

RawTcpServer::~RawTcpServer() {
  stopping_ = true;
  thread_.join();
  ::close(listenFd_);
}

void RawTcpServer::Run() {
  struct Peer {
    int fd = -1;
    bool answered = false;
  };
  std::vector<Peer> peers;
  while (!stopping_) {
    std::vector<pollfd> watched;
    watched.push_back(pollfd{listenFd_, POLLIN, 0});
    for (const Peer& peer : peers)
      watched.push_back(pollfd{peer.fd, POLLIN, 0});
    // A short timeout keeps the stop flag responsive without a wake-up pipe.
    if (::poll(watched.data(), watched.size(), 20) <= 0) continue;
    if ((watched[0].revents & POLLIN) != 0) {
      const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        peers.push_back(Peer{fd, false});
        ++accepted_;
      }
    }
    // watched was filled before the accept above, so peers may now be one longer. Entry i belongs
    // to peers[i - 1], and a new connection waits for the next round.
    for (std::size_t i = 1; i < watched.size(); ++i) {
      if ((watched[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      Peer& peer = peers[i - 1];
      std::array<char, 4096> scratch{};
      const ssize_t got = ::read(peer.fd, scratch.data(), scratch.size());
      if (got <= 0) {
        ::close(peer.fd);
        // The entry is only marked here; erasing it inside the loop would shift the later peers
        // away from their poll results.
        peer.fd = -1;
        continue;
      }
      if (!peer.answered && !reply_.empty()) {
        // MSG_NOSIGNAL turns a write to a vanished client into an error return instead of a
        // SIGPIPE that would end the test process.
        [[maybe_unused]] const ssize_t sent =
            ::send(peer.fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
      }
      peer.answered = true;
    }
    std::erase_if(peers, [](const Peer& peer) { return peer.fd < 0; });
  }
  for (const Peer& peer : peers)
    ::close(peer.fd);
}

}  // namespace testing_support
