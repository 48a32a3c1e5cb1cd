// A worksheet judged against a recorded run.
#include <string.h>

#include "bits.h"
#include "check.h"
#include "cmdline.h"

// Where the first wrong S-box entry of an S-box value (one box, or all eight) stands.
static int locate(const destables *e, const desrecord *r, valueid v, const int *value, sboxplace *p)
{
    const desround *d = &r->round[v.n - 1];
    const int first = v.kind == sboxentry ? v.box - 1 : 0;
    const int last = v.kind == sboxentry ? v.box - 1 : 7;
    const int *right = valuebits(r, v);
    for (int b = first; b <= last; b++) {
        const int at = 4 * (b - first);
        if (memcmp(value + at, right + at, 4 * sizeof(int)) == 0)
            continue;
        p->box = b;
        p->row = d->row[b];
        p->column = d->column[b];
        p->entry = d->entry[b];
        p->given = nibble(value, b - first);
        p->incolumn = p->inrow = -1;
        for (int c = 0; c < 16 && p->incolumn < 0; c++)
            if (e->sboxes[c][p->row][b] == p->given)
                p->incolumn = c;
        for (int row = 0; row < 4 && p->inrow < 0; row++)
            if (e->sboxes[p->column][row][b] == p->given)
                p->inrow = row;
        return 1;
    }
    return 0;
}

void judgevalue(const destables *e, const desrecord *r, const int *const *given, valueid v,
                const int *value, int first, valuejudgement *j)
{
    const int n = valuesize(v.kind);
    const int *right = valuebits(r, v);
    memset(j, 0, sizeof *j);
    j->samefield = -1;
    j->v = v;
    j->index = valueindex(r, v);
    j->right = memcmp(value, right, n * sizeof(int)) == 0;
    for (int b = 0; b < n; b++)
        j->differing += value[b] != right[b];
    j->ninputs = valueinputs(r, v, j->inputs);
    for (int i = 0; i < j->ninputs; i++) {
        const int *g = given[valueindex(r, j->inputs[i])];
        j->inputstate[i] =
            g == nullptr ? inputnotgiven
            : memcmp(g, valuebits(r, j->inputs[i]), valuesize(j->inputs[i].kind) * sizeof(int)) == 0
                ? inputright
                : inputwrong;
    }
    if (j->right)
        return;
    if (v.kind == sboxentry || v.kind == sboxoutput)
        j->hasplace = locate(e, r, v, value, &j->place);
    j->samefield = -1;
    for (int i = 0; i < valuecount(r) && j->samefield < 0 && n > 4; i++) {
        valueid other = valueat(r, i);
        if (valuesize(other.kind) == n && memcmp(valuebits(r, other), value, n * sizeof(int)) == 0)
            j->samefield = i;
    }
    j->first = first;
    if (first) {
        j->found = findmistake(e, r, given, v, value, &j->m);
        return;
    }
    // A later value: whether it follows from the values given before it.
    static desrecord from;
    mistake none = {nomistake, 0, -1, v};
    mistakenrun(e, r, &none, given, v, &from);
    j->follows = memcmp(valuebits(&from, v), value, n * sizeof(int)) == 0;
}

void checksheet(const destables *e, const desrecord *r, const worksheet *w, checkresult *c)
{
    const int count = valuecount(r);
    const int *given[mostvalues] = {};
    for (int i = 0; i < count; i++)
        if (w->line[i] != 0)
            given[i] = w->bits[i];
    c->count = c->right = c->wrong = 0;
    c->firstwrong = -1;
    for (int i = 0; i < count; i++) {
        if (given[i] == nullptr)
            continue;
        valuejudgement *j = &c->values[c->count];
        judgevalue(e, r, given, valueat(r, i), given[i], c->firstwrong < 0, j);
        j->line = w->line[i];
        if (j->right) {
            c->right++;
        } else {
            if (c->firstwrong < 0)
                c->firstwrong = c->count;
            c->wrong++;
        }
        c->count++;
    }
}

int checkstatus(const worksheet *w, const checkresult *c)
{
    if (w->fileproblem != sheetfine || c->count == 0)
        return statuscommand;
    return c->wrong > 0 || w->unread > 0 ? statusnegative : statusdone;
}
