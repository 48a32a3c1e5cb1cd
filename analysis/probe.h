// desprobe's findings: what the table files make of DES, gathered once, and its verdict
// as codes with their parameters; the report and the JSON object (reports/probereport.h)
// are views of them, which put them into words.
#ifndef DES_ANALYSIS_PROBE_H
#define DES_ANALYSIS_PROBE_H

#include "criteria.h"
#include "des.h"
#include "samples.h"
#include "structure.h"
#include "tablelist.h"
#include "weakkeys.h"

// What the verdict finds, most important first. Each finding concerns the S-boxes,
// the values and the numbers that findinginfos names for it.
enum findingkind {
    // Why decryption does not invert encryption; at most one of these three, first.
    findingipnotpermutation,   // IP repeats bits (values) and loses others (lost), so no
                               // inverse IP can undo it
    findingipmnotpermutation,  // inverse IP repeats bits (values) and loses others (lost)
    findingipmnotinverse,      // IP is a permutation, inverse IP not its inverse: numbers
                               // the positions that do not come back, and the first fix:
                               // the entry of inverse IP, what it should be, what it is
    // What weakens a cipher.
    findingcipheraffine,     // Enc(a) xor Enc(b) xor Enc(c) = Enc(a xor b xor c) on every
                             // sample; numbers: the samples
    findingsboxaffine,       // the S-boxes (boxes) are affine
    findingfewkeybits,       // numbers: the key bits that reach a round key (fewer than
                             // the standard's 56)
    findingpnotpermutation,  // P repeats bits (values) and loses others (lost)
    findingeleavesbits,      // E never uses the bits of R in values
    findingsboxrows,         // rows of the S-boxes (boxes) are no permutations of 0 to 15
    findingformscollide,     // the values share 4-bit forms in cyfuni.dat
    findingpc2repeats,       // PC-2 repeats bits of C and D (values); numbers: the
                             // distinct ones it picks
    findingpc1repeats,       // PC-1 repeats key bits (values)
    findingpc1parity,        // PC-1 picks the parity bits in values
    findingmoreweakkeys,     // more weak keys, involution keys or semi-weak pairs than
                             // the standard's: numbers the three, standard the standard's
    findingcriteria,         // the S-boxes (boxes) fail design criteria of section 3
    findinghexforms,         // the 4-bit forms in hex.dat are not the binary forms: the
                             // digits (values) read as other bits
    findingcount
};

// The code of each finding ("ip_not_permutation") and the names of the parameters it
// uses, null where it uses none: its S-boxes, its two lists and its numbers, and whether
// the standard's tables give numbers to set beside its own.
struct findinginfo {
    const char *code;
    const char *boxes;
    const char *values, *lost;
    const char *numbers[4];
    int standard;
};
extern const findinginfo findinginfos[findingcount];

struct finding {
    int kind;
    int boxes[8], nboxes;  // S-boxes, 1 to 8
    int values[64], nvalues;
    int lost[64], nlost;
    unsigned long long numbers[4], standard[4];
};

// The verdict's kind: the standard's tables; other tables under which every check of
// the report holds; a working cipher with findings; tables under which decryption does
// not invert encryption (and maybe further findings).
enum verdictkind { verdictstandard, verdictothertables, verdictweakened, verdictbroken };
extern const char *const verdictcodes[4];  // "standard", "other_tables", ...

struct probeverdict {
    int kind;
    finding findings[findingcount];  // every finding, most important first
    int nfindings;
};

// How far the samples are: a callback made from the calling thread now and then, and
// once with done = total at the end.
struct probeprogress {
    void *context;
    void (*show)(void *context, long long done, long long total);
};

struct probefacts {
    // Where the tables were read, what was read, and the standard's tables beside it.
    char folder[1024];
    destables e;
    gl4_16array hexinbin;
    destables standard;
    long long samples;
    unsigned long long seed;

    // 1. Entries that differ from the standard's, per table.
    int differences[tablecount];
    entrydifference differing[tablecount][64];
    int standardtables;  // every table as the standard's

    // 2. Structure.
    valueuse ipuse, ipmuse, puse, pc1use, pc2use, euse, rowuse[8][4];
    int rowsok;                       // every S-box row a permutation of 0 to 15
    int pc1parity[8], npc1parity;     // the parity bits (8, 16, ..., 64) that PC-1 picks
    int pc1missing[64], npc1missing;  // the other key bits that PC-1 never picks
    int pc2dropped[56], npc2dropped;  // bits of C D the standard's PC-2 picks, this one not
    int pc2distinct;                  // the distinct bits of C D that PC-2 picks
    int unused[64], nunused;          // the key bits no round key uses (1 to 64)
    int onlyparityunused;             // they are the eight parity bits
    int used[64], nused;              // the key bits a round key uses (1 to 64)
    int inverts;                      // inverse IP undoes IP: decryption inverts encryption
    int ipfirst, ipwrong;             // else the first position that fails, and how many do
    int ipfixentry, ipfixvalue;       // when IP is a permutation: entry ipfixentry of
                                      // inverse IP should be ipfixvalue (else 0)
    int witness;                      // a block that does not come back was found:
    gl64array wblock, wkey, wencrypted, wback;
    int forms[2][16];  // the 4-bit forms of cyfuni.dat and hex.dat as numbers
    int formsok[2];    // each the binary forms of 0 to 15
    int src[16][48];   // the key bit of each round-key bit
    weakkeys weak, standardweak;

    // 3. The S-boxes as functions of 6 bits, and what they give.
    int sbox[8][64];
    sboxfacts boxes[8], standardboxes[8];
    int naffine;  // how many S-boxes are affine

    // 4. Random samples with these tables (`these`) and the standard's.
    samplesums these, standardsums;
    int cipheraffine;  // Enc(a) xor Enc(b) xor Enc(c) = Enc(a xor b xor c) on every sample

    // 6. The verdict.
    probeverdict verdict;
};

// Gather the findings on the tables in f->e and f->hexinbin (read already) and f->folder,
// measuring `samples` random samples of the seed on every core, showing how far they are
// to `progress` (or not, when it is null).
void probe(probefacts *f, long long samples, unsigned long long seed,
           const probeprogress *progress);

// The verdict on the findings of sections 1 to 5 (verdict.cpp).
void judge(const probefacts *f, probeverdict *v);

#endif
