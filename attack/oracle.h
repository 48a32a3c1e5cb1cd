// The oracle: encrypts under a secret key with the loaded tables and a number of
// rounds, through the engine, and answers the attacker's queries. Only the program
// that runs an attack links it; the attacker gets its textsource and nothing else.
#ifndef DES_ATTACK_ORACLE_H
#define DES_ATTACK_ORACLE_H

#include <cstdint>

#include "des.h"
#include "textsource.h"

struct oracle;  // defined in oracle.cpp alone

// An oracle for `rounds` rounds (1 to 16) under the tables of e and the 64-bit key;
// its known plaintexts come from `seed`; the encryptions of one query are spread over
// `threads` threads. Release it with oracledelete.
oracle *oraclenew(const destables *e, uint64_t key, int rounds, uint64_t seed, int threads);
void oracledelete(oracle *o);

// The queries, as the attacker may make them.
textsource oraclesource(oracle *o);

// The number of transforms the oracle has run.
long oracleevaluations(const oracle *o);

// The secret key, revealed after the attack only to compare it with what was found.
uint64_t oraclereveal(const oracle *o);

#endif
