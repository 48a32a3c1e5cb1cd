// desprobe: what the table files make of DES, and what an edit did to it.
//   desprobe [--json] [--samples N] [--seed S] [--tables DIR | DIR]
#include <stdio.h>

#include "cmdline.h"
#include "dialogue.h"
#include "probereport.h"
#include "progress.h"
#include "tablefolder.h"

static const char usage[] =
    "usage: desprobe [--json] [--samples N] [--seed S] [--tables DIR | DIR]\n";

static const char intro[] =
    "desprobe: what the four table files make of DES (FIPS PUB 46-3), and what an\n"
    "edit did to it. Reads the table files from DIR (default: the working directory)\n"
    "and reports, section by section:\n"
    "  1. each table against the standard's, entry by entry;\n"
    "  2. the structure DES needs: permutations, inverse IP, the key bits, E, the\n"
    "     S-box rows, the 4-bit forms, affine S-boxes or an affine cipher;\n"
    "  3. each S-box's difference and linear figures and the S-box design criteria;\n"
    "  4. round trips and the avalanche over random blocks and keys, beside the\n"
    "     standard's, each figure with its standard error;\n"
    "  5. the weak keys, involution keys and semi-weak pairs of these tables;\n"
    "  6. a verdict: every finding, most important first.\n"
    "\n";

static const char outro[] =
    "\n"
    "Exit status: 0 when decryption inverts encryption under these tables, 3 when it\n"
    "does not, 1 when a table file or its folder cannot be used or the output cannot\n"
    "be written, 2 for a wrong command line.\n"
    "Example: desprobe | less    (in the folder of the table files)\n";

// The random samples of section 4 when --samples does not say.
static const unsigned long long defaultsamples = 2000;

enum { optjson, optsamples, optseed, opttables, opthelp };
static const optionspec options[] = {
    {"--json", nullptr, optionflag, 0, 0, nullptr, nullptr, "the same findings as one JSON object"},
    {"--samples", nullptr, optionnumber, 1, 1000000, "N", "a number",
     "random blocks and keys in section 4: 1 to 1000000,\ndefault 2000; more show their "
     "progress at a terminal"},
    {"--seed", nullptr, optionnumber, 0, ~0ULL, "S", "a number",
     "their seed (default 1); the same seed gives the same\nreport"},
    {"--tables", nullptr, optiontext, 0, 0, "DIR", "a folder",
     "the folder of the table files (or DIR alone)"},
    {"--help", "-h", optionflag, 0, 0, nullptr, nullptr, "this text"},
};
static const commandspec command = {
    "desprobe", usage, intro, outro, options, static_cast<int>(sizeof options / sizeof options[0]),
    1};

// Read the four table files of dir in the order the programs read them; say what is
// wrong with each file that cannot be used. 1 when all could be read.
static int readtables(probefacts *f, const char *dir)
{
    static glerror errors[4];
    int n = 0;
    destables *e = &f->e;
    n += !hexread(dir, f->hexinbin, &errors[n]);
    n += !desread(dir, e->ip, e->ipinverse, &errors[n]);
    n += !ksread(dir, e->pc1, e->pc2, &errors[n]);
    n += !cyread(dir, e->expansion, e->p, e->sboxes, e->forms, &errors[n]);
    for (int i = 0; i < n; i++)
        tableproblem("desprobe", i == n - 1 ? dir : "", &errors[i]);
    return n == 0;
}

// Show how far the samples are on the progress line.
static void showsamples(void *context, long long done, long long total)
{
    progressshow(static_cast<toolprogress *>(context), "random samples", static_cast<double>(done),
                 static_cast<double>(total));
}

int main(int argc, char **argv)
{
    optionvalue v[sizeof options / sizeof options[0]];
    const char *operands[1];
    int noperands;
    int status;
    if (!parsecommand(&command, argc, argv, v, operands, &noperands, &status))
        return status;
    if (noperands > 0 && v[opttables].given)
        return commanderror(&command, "give the folder once: --tables DIR or DIR", "");
    const char *dir = v[opttables].given ? v[opttables].text
                      : noperands > 0    ? operands[0]
                                         : nullptr;
    unsigned long long samples = v[optsamples].given ? v[optsamples].number : defaultsamples;
    unsigned long long seed = v[optseed].given ? v[optseed].number : 1;

    static probefacts f;
    if (!folderpath(dir, f.folder, sizeof f.folder))
        return folderproblem("desprobe", dir != nullptr ? dir : ".");
    if (!readtables(&f, dir))
        return statustables;
    // More samples than the default take a while: how far they are, at a terminal.
    toolprogress line = progressstart("desprobe", 0);
    probeprogress progress = {&line, showsamples};
    probe(&f, static_cast<long long>(samples), seed,
          samples > defaultsamples ? &progress : nullptr);
    if (v[optjson].given)
        printjson(&f);
    else
        printreport(&f);
    status = outputstatus("desprobe");
    return status != 0 ? status : f.inverts ? statusdone : statusnegative;
}
