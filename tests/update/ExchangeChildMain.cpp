// The exchange child of ProcessHttpClient for the tests, as the program itself
// runs it: a first argument selects it, nothing else is set up.
#include "ExchangeChild.h"

int main(int argc, char** argv) {
    if (qm::ExchangeChild::requested(argc, argv))
        return qm::ExchangeChild::run(argc, argv);
    return 64;
}
