// The C library's memory, for the musl build of the programs. The programs allocate
// nothing themselves; the C library does, for the stream of each table file that
// glopen opens (the FILE and its buffer). musl maps fresh memory for it at each fopen
// and unmaps it at each fclose: two system calls and a page fault per table file, a
// large part of a run. Here that memory comes from a small static arena instead, given
// back when the last block is freed (the streams are opened and closed one at a time),
// and from mmap only if the arena cannot serve a request.
#include <stddef.h>
#include <string.h>

#include <sys/mman.h>

namespace {

// Each block starts with a header that holds its size, header included; a block that
// does not lie in the arena was mapped on its own.
const size_t header = 16;
alignas(16) unsigned char arena[4096];
size_t used;

size_t &blocksize(void *p)
{
    return *reinterpret_cast<size_t *>(static_cast<unsigned char *>(p) - header);
}

bool inarena(const void *p)
{
    const unsigned char *c = static_cast<const unsigned char *>(p);
    return c >= arena && c < arena + sizeof arena;
}

}  // namespace

extern "C" {

void *malloc(size_t n)
{
    if (n > ((size_t)-1) / 2)
        return nullptr;
    size_t size = header + ((n + 15) & ~static_cast<size_t>(15));
    unsigned char *block;
    if (size <= sizeof arena - used) {
        block = arena + used;
        used += size;
    } else {
        void *m = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED)
            return nullptr;
        block = static_cast<unsigned char *>(m);
    }
    *reinterpret_cast<size_t *>(block) = size;
    return block + header;
}

void free(void *p)
{
    if (p == nullptr)
        return;
    size_t size = blocksize(p);
    unsigned char *block = static_cast<unsigned char *>(p) - header;
    if (!inarena(p))
        munmap(block, size);
    else if (block + size == arena + used)
        used -= size;  // the last block: its memory serves the next request
}

void *calloc(size_t count, size_t n)
{
    if (n != 0 && count > ((size_t)-1) / n)
        return nullptr;
    size_t total = count * n;
    void *p = malloc(total > 0 ? total : 1);
    if (p != nullptr)
        memset(p, 0, total);
    return p;
}

void *realloc(void *p, size_t n)
{
    void *q = malloc(n);
    if (q != nullptr && p != nullptr) {
        size_t old = blocksize(p) - header;
        memcpy(q, p, old < n ? old : n);
        free(p);
    }
    return q;
}
}
