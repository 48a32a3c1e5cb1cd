// desprobe's findings: every check on the tables read, and the random samples spread
// over the cores.
#include <algorithm>
#include <atomic>
#include <vector>

#include "parallel.h"
#include "probe.h"
#include "sboxes.h"
#include "standard.h"

// The samples in as many contiguous ranges as there are cores, each range measured on
// copies of the tables of its own, with these tables in full and with the standard's,
// a few samples at a time; the calling thread shows how far they all are.
static void measure(probefacts *f, const probeprogress *progress)
{
    long long parts = std::min<long long>(std::min(corecount(), 16), std::max(1LL, f->samples));
    std::vector<samplesums> sums(static_cast<size_t>(2 * parts));
    std::atomic<long long> done(0);
    int standardflips[56], nstandardflips = 0;
    for (int b = 1; b <= 64; b++)
        if (b % 8 != 0)
            standardflips[nstandardflips++] = b;
    if (progress != nullptr)
        progress->show(progress->context, 0, f->samples);
    parallel(static_cast<int>(parts), [&](int part) {
        long long first = f->samples * part / parts, last = f->samples * (part + 1) / parts;
        destables e = f->e, standard = f->standard;
        samplesums *these = &sums[2 * static_cast<size_t>(part)];
        samplesums *theirs = &sums[2 * static_cast<size_t>(part) + 1];
        samplesclear(these);
        samplesclear(theirs);
        const long long step = 8;
        for (long long i = first; i < last; i += step) {
            long long n = std::min(step, last - i);
            samplesmeasure(&e, f->seed, i, n, f->used, f->nused, 1, these);
            samplesmeasure(&standard, f->seed, i, n, standardflips, nstandardflips, 0, theirs);
            done += n;
            if (part == 0 && progress != nullptr)
                progress->show(progress->context, done.load(), f->samples);
        }
    });
    if (progress != nullptr)
        progress->show(progress->context, f->samples, f->samples);
    samplesclear(&f->these);
    samplesclear(&f->standardsums);
    for (long long part = 0; part < parts; part++) {
        samplesadd(&f->these, &sums[2 * static_cast<size_t>(part)]);
        samplesadd(&f->standardsums, &sums[2 * static_cast<size_t>(part) + 1]);
    }
    f->cipheraffine = f->these.samples > 0 && f->these.affine == f->these.samples;
}

// Whether a digit table's forms are the binary forms of 0 to 15.
static int binaryforms(const int *form)
{
    for (int v = 0; v < 16; v++)
        if (form[v] != v)
            return 0;
    return 1;
}

// The key bits: what PC-1 and PC-2 pick, and which key bits the round keys use.
static void examinekeys(probefacts *f)
{
    const destables *e = &f->e;
    f->npc1parity = f->npc1missing = 0;
    for (int j = 0; j < 56; j++)
        if (e->pc1[j] % 8 == 0 && std::find(f->pc1parity, f->pc1parity + f->npc1parity,
                                            e->pc1[j]) == f->pc1parity + f->npc1parity)
            f->pc1parity[f->npc1parity++] = e->pc1[j];
    std::sort(f->pc1parity, f->pc1parity + f->npc1parity);
    for (int i = 0; i < f->pc1use.nnever; i++)
        if (f->pc1use.never[i] % 8 != 0)
            f->pc1missing[f->npc1missing++] = f->pc1use.never[i];

    valueuse theirs;
    valuesused(f->standard.pc2, 48, 1, 56, &theirs);
    f->npc2dropped = 0;
    for (int i = 0; i < f->pc2use.nnever; i++)
        if (std::find(theirs.never, theirs.never + theirs.nnever, f->pc2use.never[i]) ==
            theirs.never + theirs.nnever)
            f->pc2dropped[f->npc2dropped++] = f->pc2use.never[i];
    f->pc2distinct = 56 - f->pc2use.nnever;

    roundkeysources(e, f->src);
    findweakkeys(f->src, &f->weak);
    int standardsrc[16][48];
    roundkeysources(&f->standard, standardsrc);
    findweakkeys(standardsrc, &f->standardweak);
    f->nunused = keybitlist(&f->weak, 0, f->unused);
    f->nused = keybitlist(&f->weak, 1, f->used);
    f->onlyparityunused = f->nunused == 8;
    for (int i = 0; i < f->nunused; i++)
        f->onlyparityunused = f->onlyparityunused && f->unused[i] % 8 == 0;
}

// Sections 1 and 2: the tables against the standard's, and their structure.
static void examinetables(probefacts *f)
{
    f->standardtables = 1;
    for (int t = 0; t < tablecount; t++) {
        f->differences[t] = tablecompare(&f->e, f->hexinbin, t, f->differing[t]);
        f->standardtables = f->standardtables && f->differences[t] == 0;
    }
    const destables *e = &f->e;
    valuesused(e->ip, 64, 1, 64, &f->ipuse);
    valuesused(e->ipinverse, 64, 1, 64, &f->ipmuse);
    valuesused(e->p, 32, 1, 32, &f->puse);
    valuesused(e->pc1, 56, 1, 64, &f->pc1use);
    valuesused(e->pc2, 48, 1, 56, &f->pc2use);
    valuesused(e->expansion, 48, 1, 32, &f->euse);
    f->rowsok = 1;
    for (int b = 0; b < 8; b++) {
        int entries[64];
        sboxentries(e->sboxes, b, entries);
        for (int r = 0; r < 4; r++) {
            valuesused(entries + 16 * r, 16, 0, 15, &f->rowuse[b][r]);
            f->rowsok = f->rowsok && f->rowuse[b][r].ntwice == 0;
        }
    }
    f->inverts = ipinverts(e->ip, e->ipinverse, &f->ipfirst, &f->ipwrong);
    // A fix of inverse IP only where IP is a permutation: else none can undo it.
    f->ipfixentry = f->ipfixvalue = 0;
    if (!f->inverts && f->ipuse.ntwice == 0) {
        f->ipfixentry = e->ip[f->ipfirst];
        f->ipfixvalue = f->ipfirst + 1;
    }
    f->witness = roundtripwitness(&f->e, f->wblock, f->wkey, f->wencrypted, f->wback);
    formvalues(e->forms, f->forms[0]);
    formvalues(f->hexinbin, f->forms[1]);
    f->formsok[0] = binaryforms(f->forms[0]);
    f->formsok[1] = binaryforms(f->forms[1]);
    examinekeys(f);
}

void probe(probefacts *f, long long samples, unsigned long long seed, const probeprogress *progress)
{
    f->samples = samples;
    f->seed = seed;
    standardstate(&f->standard);
    examinetables(f);
    int standardsbox[8][64];
    sboxvalues(f->e.sboxes, f->e.forms, f->sbox);
    sboxvalues(f->standard.sboxes, f->standard.forms, standardsbox);
    f->naffine = 0;
    for (int b = 0; b < 8; b++) {
        sboxexamine(f->sbox[b], &f->boxes[b]);
        sboxexamine(standardsbox[b], &f->standardboxes[b]);
        f->naffine += f->boxes[b].affine;
    }
    measure(f, progress);
    judge(f, &f->verdict);
}
