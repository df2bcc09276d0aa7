#pragma once
// A raw TCP connection to a port on 127.0.0.1, for tests that play a misbehaving client (one that
// stalls or trickles its request). The caller closes the socket.
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace kestrel::testing {

inline int ConnectLoopback(int port)
{
    int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return socket;
}

}  // namespace kestrel::testing
