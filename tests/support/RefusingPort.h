#pragma once
// A local port that refuses every connection for as long as this object lives: the socket is bound
// but never listens, so the port cannot be taken by anyone else while a test uses it.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace kestrel::testing {

class RefusingPort {
public:
    RefusingPort()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(fd); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    // "http://127.0.0.1:PORT" with no trailing slash.
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }

private:
    int fd = -1;  // bound, never listening
    int port = 0;
};

}  // namespace kestrel::testing
