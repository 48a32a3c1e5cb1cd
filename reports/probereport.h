// desprobe's report: its findings as text in sections 1 to 6 (probetext.cpp), or as
// one JSON object (probejson.cpp).
#ifndef DES_REPORTS_PROBEREPORT_H
#define DES_REPORTS_PROBEREPORT_H

#include "probe.h"

// The report, sections 1 to 6, within 80 columns.
void printreport(const probefacts *f);

// The same findings as one JSON object.
void printjson(const probefacts *f);

#endif
