// desprobe's findings as one JSON object; docs/desprobe.layout.json describes every field.
#include <stdio.h>
#include <string.h>

#include "bits.h"
#include "probereport.h"
#include "text.h"

// A JSON array of numbers.
static void jsonints(const int *v, int n)
{
    putchar('[');
    for (int i = 0; i < n; i++)
        printf(i > 0 ? ", %d" : "%d", v[i]);
    putchar(']');
}

// A field holding true or false, then `after`.
static void jsonbool(const char *name, int v, const char *after)
{
    printf("\"%s\": %s%s", name, v ? "true" : "false", after);
}

// A key as a JSON string of 16 hexadecimal digits.
static void jsonkey(unsigned long long k)
{
    char text[17];
    numberdigits(k, text);
    printf("\"%s\"", text);
}

// A field holding 64 bits as a string of 16 hexadecimal digits, then `after`.
static void jsonbits(const char *name, const int *bits, const char *after)
{
    char text[17];
    hexdigits(bits, 64, text);
    printf("\"%s\": \"%s\"%s", name, text, after);
}

// A table's use of its values: "twice" (held more than once) and "never".
static void jsonuse(const char *name, const valueuse *u, const char *after)
{
    printf("    \"%s\": {\"twice\": ", name);
    jsonints(u->twice, u->ntwice);
    printf(", \"never\": ");
    jsonints(u->never, u->nnever);
    printf("}%s\n", after);
}

// The verdict: its kind, its text, and every finding as its code with its parameters.
static void verdict(const probefacts *f)
{
    const probeverdict *v = &f->verdict;
    printf("  \"verdict\": ");
    char text[2400] = "", sentence[800];
    for (int i = 0; verdictsentence(f, i, sentence, sizeof sentence); i++)
        snprintf(text + strlen(text), sizeof text - strlen(text), "%s%s", i > 0 ? " " : "",
                 sentence);
    jsonstring(stdout, text);
    printf(",\n  \"verdict_kind\": \"%s\",\n  \"findings\": [", verdictcodes[v->kind]);
    for (int i = 0; i < v->nfindings; i++) {
        const finding *x = &v->findings[i];
        const findinginfo *info = &findinginfos[x->kind];
        printf("%s\n    {\"code\": \"%s\"", i > 0 ? "," : "", info->code);
        if (info->boxes != nullptr) {
            printf(", \"%s\": ", info->boxes);
            jsonints(x->boxes, x->nboxes);
        }
        if (info->values != nullptr) {
            printf(", \"%s\": ", info->values);
            jsonints(x->values, x->nvalues);
        }
        if (info->lost != nullptr) {
            printf(", \"%s\": ", info->lost);
            jsonints(x->lost, x->nlost);
        }
        for (int k = 0; k < 4 && info->numbers[k] != nullptr; k++)
            printf(", \"%s\": %llu", info->numbers[k], x->numbers[k]);
        if (info->standard) {
            printf(", \"standard\": {");
            for (int k = 0; k < 4 && info->numbers[k] != nullptr; k++)
                printf("%s\"%s\": %llu", k > 0 ? ", " : "", info->numbers[k], x->standard[k]);
            printf("}");
        }
        printf("}");
    }
    printf("%s],\n", v->nfindings > 0 ? "\n  " : "");
}

// Section 1: each table's entries that differ from the standard's.
static void tables(const probefacts *f)
{
    printf("  \"tables\": [\n");
    for (int t = 0; t < tablecount; t++) {
        const tableinfo *info = &tableinfos[t];
        printf("    {\"table\": \"%s\", \"file\": \"%s\", \"differing\": %d, \"differences\": [",
               info->name, info->file, f->differences[t]);
        for (int i = 0; i < f->differences[t]; i++) {
            const entrydifference *d = &f->differing[t][i];
            printf("%s{\"entry\": %d, \"row\": %d, \"column\": %d, \"standard\": %d, "
                   "\"file\": %d}",
                   i > 0 ? ", " : "", d->entry, d->row, d->column, d->standard, d->file);
        }
        printf("]}%s\n", t < tablecount - 1 ? "," : "");
    }
    printf("  ],\n");
}

// Section 2: the structure of the tables.
static void structure(const probefacts *f)
{
    printf("  \"structure\": {\n");
    jsonuse("ip", &f->ipuse, ",");
    jsonuse("inverse_ip", &f->ipmuse, ",");
    jsonuse("p", &f->puse, ",");
    jsonuse("pc1", &f->pc1use, ",");
    printf("    \"pc1_parity_bits\": ");
    jsonints(f->pc1parity, f->npc1parity);
    printf(",\n    \"pc1_missing_bits\": ");
    jsonints(f->pc1missing, f->npc1missing);
    printf(",\n");
    jsonuse("pc2", &f->pc2use, ",");
    printf("    \"pc2_dropped\": ");
    jsonints(f->pc2dropped, f->npc2dropped);
    printf(",\n");
    jsonuse("e", &f->euse, ",");
    printf("    ");
    jsonbool("inverse_ip_undoes_ip", f->inverts, ",\n");
    printf("    \"inverse_ip_fix\": ");
    if (f->ipfixentry > 0)
        printf("{\"entry\": %d, \"should_be\": %d, \"is\": %d, \"positions_wrong\": %d},\n",
               f->ipfixentry, f->ipfixvalue, f->e.ipinverse[f->ipfixentry - 1], f->ipwrong);
    else
        printf("null,\n");
    printf("    \"round_trip_witness\": ");
    if (f->witness) {
        printf("{");
        jsonbits("block", f->wblock, ", ");
        jsonbits("key", f->wkey, ", ");
        jsonbits("encrypted", f->wencrypted, ", ");
        jsonbits("decrypted", f->wback, "");
        printf("},\n");
    } else {
        printf("null,\n");
    }
    printf("    \"unused_key_bits\": ");
    jsonints(f->unused, f->nunused);
    printf(",\n    \"effective_key_bits\": %d,\n", f->nused);
    printf("    \"sbox_rows\": [");
    for (int b = 0, n = 0; b < 8; b++)
        for (int r = 0; r < 4; r++) {
            const valueuse *u = &f->rowuse[b][r];
            if (u->ntwice == 0)
                continue;
            printf("%s{\"box\": %d, \"row\": %d, \"twice\": ", n++ > 0 ? ", " : "", b + 1, r);
            jsonints(u->twice, u->ntwice);
            printf(", \"never\": ");
            jsonints(u->never, u->nnever);
            printf("}");
        }
    printf("],\n");
    const char *names[2] = {"forms_cyfuni", "forms_hex"};
    for (int which = 0; which < 2; which++) {
        printf("    \"%s\": ", names[which]);
        jsonints(f->forms[which], 16);
        printf(",\n");
    }
    int affine[8], na = 0;
    for (int b = 0; b < 8; b++)
        if (f->boxes[b].affine)
            affine[na++] = b + 1;
    printf("    \"affine_sboxes\": ");
    jsonints(affine, na);
    printf(",\n    ");
    jsonbool("cipher_affine", f->cipheraffine, "\n");
    printf("  },\n");
}

// An S-box's difference and linear figures, as fields.
static void sboxfigures(const sboxfacts *x)
{
    printf("\"ddt_max\": %d, \"ddt_zeros\": %d, \"lat_max\": %d", x->ddtmax, x->ddtzeros,
           x->latmax);
}

// Section 3: each S-box's figures and criteria, beside the standard box's.
static void sboxes(const probefacts *f)
{
    printf("  \"sboxes\": [\n");
    for (int b = 0; b < 8; b++) {
        const sboxfacts *x = &f->boxes[b];
        printf("    {\"box\": %d, ", b + 1);
        sboxfigures(x);
        printf(", ");
        jsonbool("affine", x->affine, ", ");
        printf("\"criteria\": [");
        for (int c = 0; c < criterioncount; c++) {
            const criterioncheck *k = &x->criteria[c];
            printf("%s{\"name\": \"%s\", ", c > 0 ? ", " : "", criterionnames[c]);
            jsonbool("holds", k->holds, "");
            if (!k->holds && c == criterionpairs)
                printf(", \"input_difference\": %d, \"output_difference\": %d, \"pairs\": %d", k->x,
                       k->y, k->n);
            else if (!k->holds)
                printf(", \"inputs\": [%d, %d], \"outputs\": [%d, %d]", k->x, k->y,
                       f->sbox[b][k->x], f->sbox[b][k->y]);
            printf("}");
        }
        printf("],\n     \"standard\": {");
        sboxfigures(&f->standardboxes[b]);
        printf("}}%s\n", b < 7 ? "," : "");
    }
    printf("  ],\n");
}

// The means after rounds 1 to 16 and of the result, and their standard errors (null
// when there is none), as two fields.
static void figures(const char *name, const samplesums *s,
                    samplefigure (*figure)(const samplesums *, int), const char *after)
{
    printf("\"%s\": [", name);
    for (int r = 0; r < 17; r++)
        printf(r > 0 ? ", %.4f" : "%.4f", figure(s, r).mean);
    printf("], \"%s_error\": [", name);
    for (int r = 0; r < 17; r++) {
        samplefigure x = figure(s, r);
        printf("%s", r > 0 ? ", " : "");
        if (x.error < 0)
            printf("null");
        else
            printf("%.4f", x.error);
    }
    printf("]%s", after);
}

// Section 4: what the random samples measured, beside the standard's.
static void samples(const probefacts *f)
{
    const samplesums *t = &f->these, *s = &f->standardsums;
    printf("  \"samples\": {\n    \"count\": %lld, \"seed\": %llu, \"round_trips\": %lld, "
           "\"affine_triples\": %lld,\n",
           f->samples, f->seed, t->roundtrips, t->affine);
    printf("    \"block_flip\": {");
    figures("these", t, blockflipfigure, ",\n                   ");
    figures("standard", s, blockflipfigure, "},\n");
    printf("    \"key_flip\": {");
    figures("these", t, keyflipfigure, ",\n                 ");
    figures("standard", s, keyflipfigure, "},\n");
    printf("    \"key_bits_flipped\": ");
    jsonints(f->used, f->nused);
    printf(",\n    \"sac_max\": %.4f, \"sac_max_standard\": %.4f, \"sac_error\": %.4f, "
           "\"sac_threshold\": %.4f,\n    \"sac_marked\": %d, \"sac_marked_standard\": %d\n  },\n",
           sacmax(t), sacmax(s), sacerror(f->samples), sacthreshold(f->samples), sacmarked(t),
           sacmarked(s));
}

// A JSON array of keys.
static void jsonkeys(const unsigned long long *keys, int n)
{
    putchar('[');
    for (int i = 0; i < n; i++) {
        printf(i > 0 ? ", " : "");
        jsonkey(keys[i]);
    }
    putchar(']');
}

// Section 5: the weak keys, the involution keys and the semi-weak pairs.
static void weak(const probefacts *f)
{
    const weakkeys *w = &f->weak, *s = &f->standardweak;
    printf("  \"weak_keys\": {\n    \"key_bits_counted\": %d, \"weak\": %llu, "
           "\"involution\": %llu, \"semi_weak_pairs\": %llu,\n",
           w->nused, w->weak, w->palindromic, w->pairs);
    printf("    \"weak_list\": ");
    jsonkeys(w->weaklist, w->nweaklist);
    printf(",\n    \"involution_list\": ");
    jsonkeys(w->palindromiclist, w->npalindromiclist);
    printf(",\n    \"pair_list\": [");
    for (int i = 0; i < w->npairlist; i++) {
        printf(i > 0 ? ", [" : "[");
        jsonkey(w->pairlist[i][0]);
        printf(", ");
        jsonkey(w->pairlist[i][1]);
        printf("]");
    }
    printf("],\n    \"listed\": {");
    jsonbool("weak", w->weak == static_cast<unsigned long long>(w->nweaklist), ", ");
    jsonbool("involution", w->palindromic == static_cast<unsigned long long>(w->npalindromiclist),
             ", ");
    jsonbool("pairs", w->pairs == static_cast<unsigned long long>(w->npairlist), "},\n");
    printf("    \"standard\": {\"weak\": %llu, \"involution\": %llu, \"semi_weak_pairs\": %llu}\n"
           "  },\n",
           s->weak, s->palindromic, s->pairs);
}

void printjson(const probefacts *f)
{
    printf("{\n  \"folder\": ");
    jsonstring(stdout, f->folder);
    printf(",\n  ");
    jsonbool("standard", f->standardtables, ",\n  ");
    jsonbool("decryption_inverts", f->inverts, ",\n");
    verdict(f);
    tables(f);
    structure(f);
    sboxes(f);
    samples(f);
    weak(f);
    printf("  \"exit_status\": %d\n}\n", f->inverts ? 0 : 3);
}
