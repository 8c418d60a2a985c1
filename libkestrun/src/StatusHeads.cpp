#include "StatusHeads.h"

#include <cstring>

namespace kestrun {
namespace {

constexpr char kQuakeWorldHead[] = "\xff\xff\xff\xffn";
constexpr char kQuake2Head[] = "\xff\xff\xff\xffprint\n";

bool begins_with(const char* text, const char* head) {
    return std::strncmp(text, head, std::strlen(head)) == 0;
}

} // namespace

int status_dialect(const char* reply, int server_type) {
    if (server_type != 1 && server_type != 2)
        return server_type;
    if (begins_with(reply, kQuakeWorldHead))
        return 1;
    if (begins_with(reply, kQuake2Head))
        return 2;
    return server_type;
}

} // namespace kestrun
