#pragma once
// A broken rule stops the fuzzer (and fails the replay test) with a message.

#include <cstdio>
#include <cstdlib>

#define FUZZ_RULE(cond, what)                                                                      \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "rule broken: %s (%s:%d)\n", what, __FILE__, __LINE__);          \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
