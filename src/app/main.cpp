#include "app/application.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // The app's few threads (D-Bus, X events, Qt's pool) allocate little. glibc would give each
    // that allocates a heap of its own, each holding memory all day; one heap serves them all.
    mallopt(M_ARENA_MAX, 1);
#endif
    return quorvel::app::run(argc, argv);
}
