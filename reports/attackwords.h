// The words and figures desattack's text and JSON reports share, and the table of the
// report's sections for each method of attack.
#ifndef DES_REPORTS_ATTACKWORDS_H
#define DES_REPORTS_ATTACKWORDS_H

#include <cstdint>
#include <string>

#include "attackreport.h"
#include "bits.h"
#include "describe.h"

// What a section prints from.
struct reportinput {
    const cipherview *v;
    const attackrun *run;
    const attackresult *r;
    const attackverdict *j;
};

// The sections of the text report that differ from one method to another.
struct methodview {
    int method;                             // an attackmethod
    const char *title;                      // "linear cryptanalysis"
    const char *detail;                     // "Matsui's Algorithm 1", or null
    const char *jsonname;                   // "algorithm 1"
    const char *texts;                      // what it uses: "pairs" or "texts"
    void (*used)(const reportinput *in);    // the characteristics or approximations used
    void (*groups)(const reportinput *in);  // each group's candidates against the secret's
    void (*key)(const reportinput *in);     // how the rest of the key was sought
};

// The sections of method m.
const methodview *methodviewof(int m);

// Print text wrapped at 80 columns after label, the lines after the first indented by
// hang (common/text.h's printwrapped).
void wrapline(const std::string &label, int hang, const std::string &text);

// A count with commas between groups of three digits: "16,777,216".
std::string groupedcount(double x);

// An expected count: whole and grouped from 100 up, else with one decimal unless whole.
std::string figure(double x);

// A JSON number: a whole number below 2^53 in all its digits, else ten digits.
std::string jsonnumber(double x);

// "1 pair", "3 pairs": a count and its word, singular or plural.
std::string counted(double n, const char *one, const char *many);

// x > 0 as m x 2^e with m in [1, 2), two decimals: "1.95 x 2^-9".
std::string power2(double x);

// A probability: "1/16", or "about 1/10486".
std::string probabilitytext(double p);

// A number of keys 2^bits: "2 keys", "2^33 keys".
std::string keycount(int bits);

// v as `digits` lower-case hexadecimal digits.
std::string hexdigitstext(uint64_t v, int digits);

// The bits of a mask of `width` bits numbered from 0 at the right, as Matsui numbers
// them, ascending: "7,18,24,29".
std::string rightbits(uint64_t mask, int width);

// The key side of a trail whose round i is round first + i: "K3[22] + K4[44]".
std::string keysidetext(const lineartrail *t, int first);

// The name of a term of a text side in an N-round cipher: "PH", "F8(CL,K8)".
std::string termname(int part, int rounds);

// The text side of a trail placed in an N-round cipher, in Matsui's notation, with the
// cipher functions of rounds 1 and N where the trail leaves them out.
std::string textsidetext(const lineartrail *t, int rounds);

// The S-boxes in a set (bit b for S(b+1)): "S2 S5 S6".
std::string boxlist(int boxes);

// A value of a group as the report shows it: one part alone as its digits ("3f", "1"),
// several as "K1 S5 3f, K8 S1 3a, side 0".
std::string valuetext(const keygroup *g, int value);

// Why no attack was made, in words.
std::string noattackwords(const attackresult *r);

// Why the whole key was not found, in words ("" when it was).
std::string keymisswords(const attackresult *r);

// The tables of v that differ from the standard's, as names: "IP, S5", or "".
std::string tablesdiffering(const cipherview *v);

#endif
