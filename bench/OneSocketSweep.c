// SPDX-License-Identifier: GPL-3.0-or-later
// The floor under kestrun-query's sweep: a plain C program that asks the Quake 3 servers on
// 127.0.0.1 ports FROM to TO for their status through one socket, at most 256 requests out at
// once, each waiting at most 2 seconds, and reads every reply whole. It parses nothing and
// prints one line: how many answered.
//   kestrun-one-socket-sweep FROM TO
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

enum { kInFlight = 256, kWaitMs = 2000 };

static long long now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s FROM TO\n", argv[0]);
        return 2;
    }
    const int from = atoi(argv[1]);
    const int to = atoi(argv[2]);
    if (from <= 0 || to < from || to > 65535) {
        fprintf(stderr, "bad port range\n");
        return 2;
    }
    const int count = to - from + 1;
    // Per port: 0 not asked, 1 out, 2 answered, 3 given up; and when it was sent.
    unsigned char* state = calloc((size_t)count, 1);
    long long* sent = calloc((size_t)count, sizeof *sent);
    const int sock = socket(AF_INET, SOCK_DGRAM, 0);
    if (state == NULL || sent == NULL || sock < 0) {
        perror("kestrun-one-socket-sweep");
        return 1;
    }
    // The receive buffer libkestrun's sockets ask for: 256 replies queue in it.
    const int buffer = 1 << 20;
    setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    struct sockaddr_in to_addr;
    memset(&to_addr, 0, sizeof to_addr);
    to_addr.sin_family = AF_INET;
    to_addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    static const char kRequest[] = "\xff\xff\xff\xffgetstatus\n";
    static char reply[65536];
    int next = 0, out = 0, answered = 0, oldest = 0;
    while (next < count || out > 0) {
        while (out < kInFlight && next < count) {
            to_addr.sin_port = htons((unsigned short)(from + next));
            sendto(sock, kRequest, sizeof kRequest - 1, 0, (struct sockaddr*)&to_addr,
                   sizeof to_addr);
            state[next] = 1;
            sent[next] = now_ms();
            ++next;
            ++out;
        }
        struct pollfd wait = {sock, POLLIN, 0};
        if (poll(&wait, 1, 50) > 0) {
            // Every datagram queued, then more requests out.
            for (;;) {
                struct sockaddr_in from_addr;
                socklen_t length = sizeof from_addr;
                const ssize_t got = recvfrom(sock, reply, sizeof reply, MSG_DONTWAIT,
                                             (struct sockaddr*)&from_addr, &length);
                if (got < 0)
                    break;
                const int port = ntohs(from_addr.sin_port) - from;
                if (got > 4 && port >= 0 && port < count && state[port] == 1) {
                    state[port] = 2;
                    ++answered;
                    --out;
                }
            }
        }
        const long long now = now_ms();
        for (; oldest < next; ++oldest) {
            if (state[oldest] == 1 && now - sent[oldest] < kWaitMs)
                break;
            if (state[oldest] == 1) {
                state[oldest] = 3;
                --out;
            }
        }
    }
    printf("%d of %d answered\n", answered, count);
    close(sock);
    free(state);
    free(sent);
    return 0;
}
