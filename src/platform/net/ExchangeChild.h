#pragma once

namespace qm::ExchangeChild {

// The hidden first argument with which Quillmark starts quillmark-exchange to
// run one HTTPS exchange for it.
inline constexpr char argument[] = "--quillmark-exchange";

// Whether this process was started to run an exchange.
bool requested(int argc, char** argv);

// Runs the exchange read from standard input under hard limits, writes the
// outcome to standard output and returns the exit status. Call it first thing in
// main(), before any Qt application object exists.
int run(int argc, char** argv);

} // namespace qm::ExchangeChild
