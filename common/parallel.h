// Work split over the cores: one way for the tools' samples, counts and searches.
#ifndef DES_COMMON_PARALLEL_H
#define DES_COMMON_PARALLEL_H

#include <system_error>
#include <thread>
#include <vector>

// The number of threads to use: the cores, within 1 and 64.
inline int corecount()
{
    unsigned n = std::thread::hardware_concurrency();
    return n < 1 ? 1 : n > 64 ? 64 : static_cast<int>(n);
}

// How parallel() starts the thread of a part: a std::thread running work(part), kept in
// threads; std::system_error when it cannot be started.
struct threadstarter {
    template <typename Work>
    void operator()(std::vector<std::thread> &threads, const Work &work, int part) const
    {
        threads.emplace_back(work, part);
    }
};

// Run work(part) for every part from 0 to parts - 1, each on a thread of its own, part 0
// on the calling thread; a part whose thread cannot be started runs on the calling thread
// too. Returns when every part is done. What each part computes must not depend on
// which thread runs it. (`start` starts a thread; a test gives one that fails.)
template <typename Work, typename Start = threadstarter>
void parallel(int parts, Work work, Start start = Start())
{
    std::vector<std::thread> threads;
    threads.reserve(parts > 1 ? static_cast<size_t>(parts - 1) : 0);
    for (int part = 1; part < parts; part++) {
        try {
            start(threads, work, part);
        } catch (const std::system_error &) {
            work(part);
        }
    }
    if (parts > 0)
        work(0);
    for (std::thread &t : threads)
        t.join();
}

#endif
