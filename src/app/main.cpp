#include "app/application.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // The app's few threads (D-Bus, X events, Qt's pool) allocate little. glibc would give each
    // that allocates a heap of its own, each holding memory all day; one heap serves them all.
    mallopt(M_ARENA_MAX, 1);
    // Big buffers that live a moment (a decoded picture, a tone being rendered) get pages of
    // their own, given back when freed. Left to itself, glibc raises this limit after the first
    // such buffer, and later ones leave holes in the heap that stay in memory all day.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    return quorvel::app::run(argc, argv);
}
