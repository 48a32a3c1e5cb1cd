// The quiz as a session: the values asked, the answers judged, the hints.
#include <ctype.h>
#include <string.h>

#include "quiz.h"
#include "steps.h"

void quizbegin(quizsession *q, const destables *e, const desrecord *r, const valueselection *sel)
{
    memset(q, 0, sizeof *q);
    q->e = e;
    q->r = r;
    const int count = valuecount(r);
    for (int i = 0; i < count; i++)
        if (valueselected(r, sel, valueat(r, i)))
            q->asked[q->count++] = i;
    // The values before the first asked are known.
    for (int i = 0; i < count && (q->count == 0 || i < q->asked[0]); i++)
        q->known[i] = valuebits(r, valueat(r, i));
}

int quizcurrent(const quizsession *q, valueid *v)
{
    if (q->at >= q->count)
        return 0;
    *v = valueat(q->r, q->asked[q->at]);
    return 1;
}

// Whether the line is the word `word` alone (case and blanks around it do not matter).
static int isword(const char *line, const char *word)
{
    const char *p = line + strspn(line, " \t");
    size_t n = strlen(word);
    for (size_t i = 0; i < n; i++)
        if (tolower(static_cast<unsigned char>(p[i])) != word[i])
            return 0;
    return p[n + strspn(p + n, " \t")] == 0;
}

// Go on to the next value asked: every value up to it is known now.
static void moveon(quizsession *q)
{
    const int count = valuecount(q->r);
    q->at++;
    q->tries = 0;
    const int until = q->at < q->count ? q->asked[q->at] : count;
    for (int i = 0; i < until; i++)
        q->known[i] = valuebits(q->r, valueat(q->r, i));
}

// Note a value missed, and how.
static void miss(quizsession *q, int how)
{
    if (q->nmissed > 0 && q->missed[q->nmissed - 1] == q->asked[q->at]) {
        q->missedhow[q->nmissed - 1] = how;
        return;
    }
    q->missed[q->nmissed] = q->asked[q->at];
    q->missedhow[q->nmissed++] = how;
}

void quizanswer(quizsession *q, const char *line, int cut, quizverdict *out)
{
    memset(out, 0, sizeof *out);
    valueid v;
    if (!quizcurrent(q, &v) || isword(line, "q") || isword(line, "quit")) {
        out->outcome = answerquit;
        return;
    }
    if (isword(line, "skip") || isword(line, "s")) {
        out->outcome = answerskipped;
        q->skipped++;
        miss(q, answerskipped);
        moveon(q);
        return;
    }
    if (cut) {
        out->outcome = answernotread;
        strcpy(out->why, "the line is too long");
        return;
    }
    if (!readvaluetext(v.kind, line, out->bits, out->why, sizeof out->why, out->fix,
                       sizeof out->fix)) {
        out->outcome = answernotread;
        return;
    }
    if (q->tries == 0)
        q->answered++;
    judgevalue(q->e, q->r, q->known, v, out->bits, 1, &out->judgement);
    if (out->judgement.right) {
        out->outcome = answerright;
        if (q->tries == 0) {
            q->firsttry++;
        } else {
            q->secondtry++;
            miss(q, answerright);
        }
        moveon(q);
        return;
    }
    if (q->tries == 0) {
        out->outcome = answerwrong;
        hintfor(q->e, q->r, v, out->bits, &out->hint);
        miss(q, answerwrong);
        q->tries++;
        return;
    }
    out->outcome = answershown;
    miss(q, answershown);
    moveon(q);
}

void hintfor(const destables *e, const desrecord *r, valueid v, const int *answer, valuehint *h)
{
    memset(h, 0, sizeof *h);
    const int n = valuesize(v.kind);
    const int *right = valuebits(r, v);
    while (h->bit < n && answer[h->bit] == right[h->bit])
        h->bit++;
    h->bit = h->bit < n ? h->bit + 1 : 1;
    stepplan p;
    valueplan(e, r, v, &p);
    switch (p.operation) {
    case stepselect:
        h->kind = hintselect;
        h->table = p.table;
        h->source = p.entries[p.keep + h->bit - 1];
        break;
    case steprotate:
        h->kind = hintrotate;
        h->shifts = p.shifts;
        break;
    case stepxor:
        h->kind = hintxor;
        h->a = p.input[h->bit - 1];
        h->b = p.key > 0 ? r->k[p.key - 1][h->bit - 1] : p.other[h->bit - 1];
        break;
    case stepsbox:
        h->kind = hintsbox;
        h->box = p.box;
        for (int j = 0; j < 6; j++)
            h->input = 2 * h->input + p.input[j];
        h->row = r->round[v.n - 1].row[p.box];
        h->column = r->round[v.n - 1].column[p.box];
        break;
    default:
        h->kind = hintjoin;
        break;
    }
}
