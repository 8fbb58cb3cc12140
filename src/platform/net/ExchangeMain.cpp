// quillmark-exchange: runs one HTTPS exchange for Quillmark, which starts it
// with a hidden first argument. Kept apart so that Quillmark itself never loads
// Qt's network module and the TLS and proxy libraries behind it.
#include "platform/net/ExchangeChild.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (!qm::ExchangeChild::requested(argc, argv)) {
        std::fputs("quillmark-exchange is started by Quillmark, not by hand.\n", stderr);
        return 64;
    }
    return qm::ExchangeChild::run(argc, argv);
}
