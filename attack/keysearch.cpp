// The rest of the key: the groups' candidates combined best first, by the likelihood
// the texts give each, and for each combination an exhaustive search over the key bits
// it leaves open, in Gray-code order on words made from the loaded tables. The threads
// take blocks of keys in order, so that the key found and the keys counted are the same
// whatever the threads do. A key that maps the text is checked by the engine on enough
// known texts that a wrong key would pass them all with probability below 2^-40.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <queue>
#include <vector>

#include "attack.h"
#include "blocks.h"
#include "keysystem.h"
#include "parallel.h"
#include "wordsdes.h"

namespace {

using stopclock = std::chrono::steady_clock;

const uint64_t blockkeys = uint64_t{1} << 16;  // the keys of one block a thread takes

// One group's candidates as the search takes them: values (undetermined bits cleared,
// each once), best first, and how far below the best each lies in likelihood; and the
// key bits of each value bit (masks[i] for value bit i, 0 for an undetermined one).
struct candidates {
    std::vector<int> values;
    std::vector<double> deficits;
    std::vector<uint64_t> masks;
};

// The key bits of value bit i of a group (bits[i], the most significant first) as a
// mask of the 64-bit key.
uint64_t keymask(const cipherview *v, const keygroup &g, size_t i)
{
    uint64_t bits = 0;
    for (const keyterm &t : g.bits[i])
        bits ^= uint64_t{1} << (63 - v->keybit[t.round - 1][t.bit]);
    return bits;
}

// Add a group's candidate value to the equations on the key; 0 when they contradict it.
int addcandidate(const candidates &c, int value, keysystem *sys)
{
    for (size_t bit = 0; bit < c.masks.size(); bit++)
        if (c.masks[bit] != 0 && !addequation(sys, c.masks[bit], (value >> bit) & 1))
            return 0;
    return 1;
}

// Whether a group's candidate value agrees with the equations sys: each of its bits
// reduced by sys's rows and by the bits of it before, none left as 0 = 1.
int agrees(const keysystem &sys, const candidates &c, int value)
{
    uint64_t rows[64], pivots[64];
    int values[64], n = 0;
    for (size_t bit = 0; bit < c.masks.size(); bit++) {
        uint64_t m = c.masks[bit];
        if (m == 0)
            continue;
        int x = (value >> bit) & 1;
        for (int i = 0; i < sys.n; i++)
            if (m & sys.pivot[i]) {
                m ^= sys.rows[i];
                x ^= sys.values[i];
            }
        for (int i = 0; i < n; i++)
            if (m & pivots[i]) {
                m ^= rows[i];
                x ^= values[i];
            }
        if (m == 0) {
            if (x)
                return 0;
            continue;
        }
        rows[n] = m;
        values[n] = x;
        pivots[n] = m & (~m + 1);
        n++;
    }
    return 1;
}

// The combinations of the groups' candidates, likeliest first: a walk that chooses
// the groups' candidates in order, each partial choice in a queue by the deficits so far
// (what the groups after it add can only raise them), a candidate that contradicts the
// choices before it skipped at once. A node is one candidate of one group after a
// prefix of choices, whose equations its siblings share.
struct combiner {
    struct prefix {
        keysystem sys;           // the equations of the candidates chosen
        std::vector<int> index;  // the candidates chosen for the first groups
    };
    struct node {
        double deficit;
        std::shared_ptr<const prefix> before;
        size_t group;
        size_t candidate;
    };
    struct lesslikely {
        bool operator()(const node &a, const node &b) const { return a.deficit > b.deficit; }
    };
    const std::vector<candidates> *lists;
    std::priority_queue<node, std::vector<node>, lesslikely> queue;
    long steps = 0;  // nodes taken from the queue

    // Push group g's first candidate from `from` on that agrees with the prefix, whose
    // deficit is `base`.
    void pushnext(const std::shared_ptr<const prefix> &before, double base, size_t g, size_t from)
    {
        const candidates &c = (*lists)[g];
        for (size_t k = from; k < c.values.size(); k++)
            if (agrees(before->sys, c, c.values[k])) {
                queue.push({base + c.deficits[k], before, g, k});
                return;
            }
    }

    void start()
    {
        if (!lists->empty())
            pushnext(std::make_shared<const prefix>(prefix{keysystem{}, {}}), 0, 0, 0);
    }

    // The next whole combination into index; 0 when there is none.
    int next(std::vector<int> *index)
    {
        size_t groups = lists->size();
        if (groups == 0) {
            if (steps++ > 0)
                return 0;
            index->clear();
            return 1;
        }
        while (!queue.empty()) {
            node n = queue.top();
            queue.pop();
            steps++;
            // Its next sibling, then itself: a whole combination, or a prefix one longer.
            const candidates &c = (*lists)[n.group];
            pushnext(n.before, n.deficit - c.deficits[n.candidate], n.group, n.candidate + 1);
            prefix longer = {n.before->sys, n.before->index};
            longer.index.push_back(static_cast<int>(n.candidate));
            if (longer.index.size() == groups) {
                *index = longer.index;
                return 1;
            }
            addcandidate(c, c.values[n.candidate], &longer.sys);
            pushnext(std::make_shared<const prefix>(longer), n.deficit, n.group + 1, 0);
        }
        return 0;
    }
};

// The keys one combination leaves: a base key and the key bits each free variable
// flips, with the round-key words they change.
struct keyspace {
    uint64_t base;
    int nfree;
    uint64_t flip[64];
    uint64_t delta[64][16];
    uint64_t basekeys[16];
    double before;  // keys of the earlier combinations: where its keys start in the count
};

// A known text, as a number and as the words search it.
struct knowntext {
    uint64_t plain, cipher;
    wordstext words;
};

// What the threads share while they search one batch of combinations.
struct searchrun {
    const cipherview *v;
    const wordsdes *w;
    const attacksettings *s;
    const std::vector<knowntext> *texts;  // [0]: the text searched with; then the check texts
    const std::vector<keyspace> *spaces;
    std::vector<size_t> unitspace;    // each block's space
    std::vector<uint64_t> unitfirst;  // and its first key there
    std::atomic<size_t> next{0};
    std::atomic<size_t> foundunit{0};
    std::mutex keeping;
    uint64_t foundindex = 0, foundkey = 0;
    std::atomic<uint64_t> done{0};
    double planned = 0, before = 0;  // the keys the search set out to try; tried before it
    int showing = 0;                 // whether to show progress
    stopclock::time_point shown;
};

// Whether the key maps every text: on words, then through the engine.
int mapsall(const searchrun *run, uint64_t key)
{
    uint64_t rk[16];
    wordskeys(run->w, key, rk);
    for (const knowntext &t : *run->texts) {
        uint32_t l, r;
        wordsrun(run->w, t.words.l0, t.words.r0, rk, &l, &r);
        if (l != t.words.l || r != t.words.r)
            return 0;
    }
    destables e = run->v->tables;
    for (const knowntext &t : *run->texts)
        if (transformblock(&e, t.plain, key, run->w->rounds) != t.cipher)
            return 0;
    return 1;
}

// Search one block: keys first .. first + count - 1 of a space, in Gray-code order;
// 1 with the first that maps every text and its index in the space, or 0.
int searchblock(const searchrun *run, const keyspace &sp, uint64_t first, uint64_t count,
                uint64_t *index, uint64_t *key)
{
    const wordsdes *w = run->w;
    int n = w->rounds;
    const wordstext &t = (*run->texts)[0].words;
    uint64_t rk[4][16], keys[4];
    uint64_t gray = first ^ (first >> 1);
    keys[0] = sp.base;
    for (int i = 0; i < n; i++)
        rk[0][i] = sp.basekeys[i];
    for (int f = 0; f < sp.nfree; f++)
        if ((gray >> f) & 1) {
            keys[0] ^= sp.flip[f];
            for (int i = 0; i < n; i++)
                rk[0][i] ^= sp.delta[f][i];
        }
    uint64_t end = first + count;
    for (uint64_t x = first; x < end;) {
        int lanes = static_cast<int>(std::min<uint64_t>(4, end - x));
        for (int j = 1; j < lanes; j++) {
            int f = __builtin_ctzll(x + static_cast<uint64_t>(j));
            keys[j] = keys[j - 1] ^ sp.flip[f];
            for (int i = 0; i < n; i++)
                rk[j][i] = rk[j - 1][i] ^ sp.delta[f][i];
        }
        unsigned pass = 0;
        if (lanes == 4)
            pass = wordsmaymap4(w, &t, rk);
        else
            for (int j = 0; j < lanes; j++)
                pass |= static_cast<unsigned>(wordsmaymap(w, &t, rk[j])) << j;
        for (int j = 0; j < lanes; j++)
            if (((pass >> j) & 1) && mapsall(run, keys[j])) {
                *index = x + static_cast<uint64_t>(j);
                *key = keys[j];
                return 1;
            }
        x += static_cast<uint64_t>(lanes);
        if (x < end) {
            int f = __builtin_ctzll(x);
            keys[0] = keys[lanes - 1] ^ sp.flip[f];
            for (int i = 0; i < n; i++)
                rk[0][i] = rk[lanes - 1][i] ^ sp.delta[f][i];
        }
    }
    return 0;
}

// One thread's part of a batch: blocks in order, none after the first block with a key.
void searchpart(searchrun *run, int part)
{
    for (size_t u; (u = run->next++) < run->unitspace.size();) {
        if (u > run->foundunit.load())
            break;
        const keyspace &sp = (*run->spaces)[run->unitspace[u]];
        uint64_t first = run->unitfirst[u];
        uint64_t count = std::min(blockkeys, (uint64_t{1} << sp.nfree) - first);
        uint64_t index, key;
        if (searchblock(run, sp, first, count, &index, &key)) {
            std::lock_guard<std::mutex> hold(run->keeping);
            if (u < run->foundunit.load()) {
                run->foundunit = u;
                run->foundindex = index;
                run->foundkey = key;
            }
        }
        run->done += count;
        // The calling thread shows how far a search that may last a second or more is,
        // every tenth of a second.
        if (part == 0 && run->showing) {
            auto now = stopclock::now();
            if (now - run->shown > std::chrono::milliseconds(100)) {
                run->shown = now;
                run->s->show.show(
                    run->s->show.context, "key search",
                    std::min(run->before + static_cast<double>(run->done.load()), run->planned),
                    run->planned);
            }
        }
    }
}

// The keys a combination leaves, or 0 when its candidates contradict each other.
int spaceof(const wordsdes *w, const attackresult *r, const std::vector<candidates> &lists,
            const std::vector<int> &index, keyspace *sp)
{
    keysystem sys{};
    for (size_t g = 0; g < r->groups.size(); g++)
        if (!addcandidate(lists[g], lists[g].values[static_cast<size_t>(index[g])], &sys))
            return 0;
    uint64_t pivots = 0;
    for (int i = 0; i < sys.n; i++)
        pivots |= sys.pivot[i];
    uint64_t free[64];
    int nfree = 0;
    for (int bit = 63; bit >= 0; bit--)
        if (((r->used & ~pivots) >> bit) & 1)
            free[nfree++] = uint64_t{1} << bit;
    sp->nfree = nfree;
    sp->base = keyof(&sys, free, nfree, 0);
    wordskeys(w, sp->base, sp->basekeys);
    for (int f = 0; f < nfree; f++) {
        sp->flip[f] = keyof(&sys, free, nfree, uint64_t{1} << f) ^ sp->base;
        wordskeys(w, sp->flip[f], sp->delta[f]);
    }
    return 1;
}

// Keys per second on every thread: the words search timed on one thread for at least a
// fiftieth of a second.
double keyrate(const cipherview *v, const wordsdes *w, const attacksettings *s)
{
    std::vector<knowntext> texts(1);
    texts[0] = {0, 0, wordstextof(v, w, 0, 0)};
    keyspace sp{};
    sp.nfree = 16;
    for (int f = 0; f < 16; f++) {
        sp.flip[f] = uint64_t{1} << (63 - 4 * f);
        wordskeys(w, sp.flip[f], sp.delta[f]);
    }
    searchrun run;
    run.v = v;
    run.w = w;
    run.s = s;
    run.texts = &texts;
    auto start = stopclock::now();
    uint64_t index, key, keys = 0;
    double seconds = 0;
    while (seconds < 0.02) {
        searchblock(&run, sp, 0, blockkeys, &index, &key);
        keys += blockkeys;
        seconds = std::chrono::duration<double>(stopclock::now() - start).count();
    }
    return static_cast<double>(keys) / seconds * std::max(1, s->threads);
}

}  // namespace

int keychecktexts(const cipherview *v)
{
    // A wrong key first differs from the secret where some round's key makes an S-box
    // give another output for some input; the texts reach that round alike, with that
    // round's input uniform, so the round's outputs agree with probability at most
    // `most`: the largest share of the inputs E gives an S-box (plus its key) on which
    // two key values of it give equal outputs, unless they always do.
    double most = 0;
    for (int b = 0; b < 8; b++) {
        // The inputs E can give S-box b: the span of its bits' patterns.
        int reach[64] = {}, n = 0;
        for (int x = 0; x < 64; x++) {
            int ok = 1;
            for (int p = 0; p < 6 && ok; p++)
                for (int q = 0; q < 6 && ok; q++)
                    if (v->ebit[6 * b + p] == v->ebit[6 * b + q])
                        ok = ((x >> (5 - p)) & 1) == ((x >> (5 - q)) & 1);
            if (ok)
                reach[n++] = x;
        }
        for (int k = 0; k < 64; k++)
            for (int d = 1; d < 64; d++) {
                int equal = 0;
                for (int i = 0; i < n; i++)
                    equal += v->sbox[b][reach[i] ^ k] == v->sbox[b][reach[i] ^ k ^ d];
                if (equal < n)
                    most = std::max(most, static_cast<double>(equal) / n);
            }
    }
    if (most <= 0)
        return 1;
    return static_cast<int>(std::floor(40 / -std::log2(most))) + 1;
}

int groupvalue(const keygroup *g, const int kn[16][48])
{
    int value = 0;
    for (const std::vector<keyterm> &bit : g->bits) {
        int b = 0;
        for (const keyterm &t : bit)
            b ^= kn[t.round - 1][t.bit];
        value = value << 1 | b;
    }
    return value;
}

void keyfinish(const cipherview *v, const attacksettings *s, const textsource *o, uint64_t plain,
               uint64_t cipher, attackresult *r)
{
    r->used = keybitsused(v, s->rounds);
    wordsdes w;
    wordsmake(v, s->rounds, &w);
    // Each group's candidates, undetermined bits cleared, each value once, with its
    // deficit in likelihood.
    std::vector<candidates> lists(r->groups.size());
    double combos = 1;
    for (size_t g = 0; g < r->groups.size(); g++) {
        const keygroup &group = r->groups[g];
        double weight = group.weight > 0 ? group.weight : 1;
        size_t nbits = group.bits.size();
        for (size_t bit = 0; bit < nbits; bit++)
            lists[g].masks.push_back(
                ((group.undetermined >> bit) & 1) ? 0 : keymask(v, group, nbits - 1 - bit));
        for (size_t k = 0; k < group.values.size(); k++) {
            int value = group.values[k] & ~group.undetermined;
            if (std::find(lists[g].values.begin(), lists[g].values.end(), value) !=
                lists[g].values.end())
                continue;
            lists[g].values.push_back(value);
            lists[g].deficits.push_back(weight * (group.scores[0] - group.scores[k]));
        }
        combos *= static_cast<double>(lists[g].values.size());
    }
    double budget = std::ldexp(1.0, s->searchlimit);
    r->combinations = 0;
    r->searched = 0;
    r->trials = 0;
    combiner walk{&lists, {}, 0};
    walk.start();
    std::vector<int> index;
    int more = 1;
    std::vector<knowntext> texts;
    double tried = 0, done = 0;
    size_t contradicting = 0;
    int limited = 0, showing = 0;
    auto start = stopclock::now();
    while (more && !r->found) {
        // A batch of combinations, best first: about 2^22 keys (or 64 combinations), or
        // what the limit leaves.
        std::vector<keyspace> spaces;
        double batchkeys = 0;
        while (batchkeys < 4194304 && spaces.size() < 64) {
            if (!(more = walk.next(&index)))
                break;
            keyspace sp;
            if (!spaceof(&w, r, lists, index, &sp)) {
                contradicting++;
                continue;
            }
            double keys = std::ldexp(1.0, sp.nfree);
            if (r->searchbits < 0) {
                // The first combination: what the search covers, and how long it takes
                // (timed only where one combination's keys take long, so that a short
                // search reports the same on every run).
                r->searchbits = sp.nfree;
                r->planned = std::min(budget, keys * (combos - static_cast<double>(contradicting)));
                double most = std::max(keys, r->planned);
                r->keyrate = keys >= 1048576 || keys > budget ? keyrate(v, &w, s) : 0;
                r->estimate = r->keyrate > 0 ? most / r->keyrate : 0;
                showing = s->show.show != nullptr && r->estimate >= 1;
            }
            if (tried + batchkeys + keys > budget) {
                limited = r->combinations == 0 && spaces.empty() ? 1 : 2;
                more = 0;
                break;
            }
            sp.before = tried + batchkeys;
            batchkeys += keys;
            spaces.push_back(sp);
        }
        if (spaces.empty())
            break;
        if (texts.empty()) {
            // The text searched with, and the known texts the key found must map too.
            int check = keychecktexts(v);
            texts.push_back({plain, cipher, wordstextof(v, &w, plain, cipher)});
            for (int k = 1; k < check; k++) {
                uint64_t p, c;
                o->known(o->context, 1, &p, &c);
                texts.push_back({p, c, wordstextof(v, &w, p, c)});
            }
            r->extratexts += check - 1;
            r->checktexts = check;
        }
        searchrun run;
        run.v = v;
        run.w = &w;
        run.s = s;
        run.texts = &texts;
        run.spaces = &spaces;
        run.planned = r->planned;
        run.before = tried;
        run.showing = showing;
        for (size_t k = 0; k < spaces.size(); k++)
            for (uint64_t first = 0; first < (uint64_t{1} << spaces[k].nfree); first += blockkeys) {
                run.unitspace.push_back(k);
                run.unitfirst.push_back(first);
            }
        run.foundunit = run.unitspace.size();
        r->searched = 1;
        int threads = run.unitspace.size() > 1 ? std::max(1, s->threads) : 1;
        parallel(threads, [&run](int part) { searchpart(&run, part); });
        done += static_cast<double>(run.done.load());
        if (run.foundunit < run.unitspace.size()) {
            // The keys before the one found, in the order of the search, and that key.
            const keyspace &sp = spaces[run.unitspace[run.foundunit]];
            tried = sp.before + static_cast<double>(run.foundindex) + 1;
            r->combinations += static_cast<long>(run.unitspace[run.foundunit]) + 1;
            r->found = 1;
            r->key = run.foundkey;
        } else {
            tried += batchkeys;
            r->combinations += static_cast<long>(spaces.size());
        }
    }
    r->trials = static_cast<long>(tried);
    // The rate the search ran at, when it ran long enough to tell.
    double seconds = std::chrono::duration<double>(stopclock::now() - start).count();
    if (r->searched && seconds >= 0.2)
        r->keyrate = done / seconds;
    r->evaluations += r->trials + (r->found ? r->checktexts : 0);
    if (showing && r->searched)
        s->show.show(s->show.context, "key search", tried, tried);
    if (r->found) {
        // The candidates the key takes are the ones chosen in the end.
        int kn[16][48];
        keyschedule(v, r->key, kn);
        for (keygroup &g : r->groups)
            g.chosen = groupvalue(&g, kn);
    } else if (r->keymiss == keynotmissed) {
        r->keymiss = limited == 1 ? beyondlimit : limited == 2 ? limitreached : nocombination;
    }
}

int allaffine(const cipherview *v)
{
    for (int b = 0; b < 8; b++)
        if (!v->affine[b])
            return 0;
    return 1;
}
