// desprobe's report: its findings as text in sections 1 to 6 (probetext.cpp), or as
// one JSON object (probejson.cpp).
#ifndef DES_REPORTS_PROBEREPORT_H
#define DES_REPORTS_PROBEREPORT_H

#include <stddef.h>

#include "probe.h"

// The report, sections 1 to 6, within 80 columns.
void printreport(const probefacts *f);

// The same findings as one JSON object.
void printjson(const probefacts *f);

// Sentence i of the verdict (from 0) into text: its first sentence ("These are the
// standard DES tables.", "A working cipher, but ...", "Decryption does not invert
// encryption: ..."), then one "Also, ..." for each further finding. 0 when there is no
// sentence i.
int verdictsentence(const probefacts *f, int i, char *text, size_t size);

#endif
