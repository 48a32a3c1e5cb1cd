// desprobe's findings as one JSON object (the field names are listed in the README).
#include <stdio.h>

#include "probereport.h"

// A JSON string: our own texts and the folder's name, with quotes, backslashes and
// control characters escaped.
static void jsonstring(const char *s)
{
    putchar('"');
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p != 0; p++) {
        if (*p == '"' || *p == '\\')
            printf("\\%c", *p);
        else if (*p < 0x20)
            printf("\\u%04x", *p);
        else
            putchar(*p);
    }
    putchar('"');
}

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
    keydigits(k, text);
    printf("\"%s\"", text);
}

// A field holding 64 bits as a string of 16 hexadecimal digits, then `after`.
static void jsonbits(const char *name, const int *bits, const char *after)
{
    char text[17];
    bitsdigits(bits, text);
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

// Section 1: each table's entries that differ from the standard's.
static void tables(const probefacts *f)
{
    printf("  \"tables\": [\n");
    for (int t = 0; t < tablecount; t++) {
        const tableinfo *info = &tableinfos[t];
        printf("    {\"table\": \"%s\", \"file\": \"%s\", \"differing\": %d, \"differences\": [",
               info->name, info->file, f->differences[t]);
        int mine[64], theirs[64], n = 0;
        tableentries(&f->e, f->hexinbin, t, mine);
        standardentries(t, theirs);
        int base = info->fromzero ? 0 : 1;
        for (int i = 0; i < info->size; i++)
            if (mine[i] != theirs[i])
                printf("%s{\"entry\": %d, \"row\": %d, \"column\": %d, \"standard\": %d, "
                       "\"file\": %d}",
                       n++ > 0 ? ", " : "", i + 1, i / info->columns + base,
                       i % info->columns + base, theirs[i], mine[i]);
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
    printf(",\n");
    jsonuse("pc2", &f->pc2use, ",");
    jsonuse("e", &f->euse, ",");
    printf("    ");
    jsonbool("inverse_ip_undoes_ip", f->inverts, ",\n");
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
    int unused[64], nu = 0;
    for (int b = 0; b < 64; b++)
        if (!f->weak.used[b])
            unused[nu++] = b + 1;
    printf("    \"unused_key_bits\": ");
    jsonints(unused, nu);
    printf(",\n    \"effective_key_bits\": %d,\n", f->weak.nused);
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

// Means after rounds 1 to 16 and of the result.
static void means(const char *name, const long long *sums, long long n, const char *after)
{
    printf("\"%s\": [", name);
    for (int r = 0; r < 17; r++)
        printf(r > 0 ? ", %.3f" : "%.3f", mean(sums[r], n));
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
    means("these", t->plainbits, 64 * t->samples, ", ");
    means("standard", s->plainbits, 64 * s->samples, "},\n");
    printf("    \"key_flip\": {");
    means("these", t->keybits, t->samples, ", ");
    means("standard", s->keybits, s->samples, "},\n");
    printf("    \"sac_max\": %.4f, \"sac_max_standard\": %.4f\n  },\n", sacmax(t), sacmax(s));
}

// Section 5: the weak and semi-weak keys.
static void weak(const probefacts *f)
{
    const weakkeys *w = &f->weak;
    printf("  \"weak_keys\": {\n    \"key_bits_counted\": %d, \"weak\": %llu, "
           "\"semi_weak_pairs\": %llu, \"palindromic\": %llu,\n",
           w->nused, w->weak, w->pairs, w->palindromic);
    printf("    \"weak_list\": [");
    for (int i = 0; i < w->nweaklist; i++) {
        printf(i > 0 ? ", " : "");
        jsonkey(w->weaklist[i]);
    }
    printf("],\n    \"pair_list\": [");
    for (int i = 0; i < w->npairlist; i++) {
        printf(i > 0 ? ", [" : "[");
        jsonkey(w->pairlist[i][0]);
        printf(", ");
        jsonkey(w->pairlist[i][1]);
        printf("]");
    }
    printf("],\n    \"palindromic_list\": [");
    for (int i = 0; i < w->npalindromiclist; i++) {
        printf(i > 0 ? ", " : "");
        jsonkey(w->palindromiclist[i]);
    }
    printf("],\n    \"listed\": {");
    jsonbool("weak", w->weak == static_cast<unsigned long long>(w->nweaklist), ", ");
    jsonbool("pairs", w->pairs == static_cast<unsigned long long>(w->npairlist), ", ");
    jsonbool("palindromic", w->palindromic == static_cast<unsigned long long>(w->npalindromiclist),
             "},\n");
    printf("    \"standard\": {\"weak\": %llu, \"semi_weak_pairs\": %llu}\n  },\n",
           f->standardweak.weak, f->standardweak.pairs);
}

void printjson(const probefacts *f)
{
    printf("{\n  \"folder\": ");
    jsonstring(f->folder);
    printf(",\n  ");
    jsonbool("standard", f->standardtables, ",\n  ");
    jsonbool("decryption_inverts", f->inverts, ",\n  ");
    printf("\"verdict\": ");
    jsonstring(f->verdict);
    printf(",\n");
    tables(f);
    structure(f);
    sboxes(f);
    samples(f);
    weak(f);
    printf("  \"exit_status\": %d\n}\n", f->inverts ? 0 : 3);
}
