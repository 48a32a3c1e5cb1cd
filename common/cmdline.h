// The command line of destrace, desprobe and desattack: one parser over a table of
// options, one error format, one help layout.
//
// Options may stand anywhere before "--", which ends them; an option's value follows it
// as the next argument or after '=' ("--rounds 8", "--rounds=8"). "-h" or "--help"
// anywhere before "--" asks for the help. Everything else is an operand, in order.
// A wrong command line is said on standard error as "PROGRAM: WHAT" and the usage
// lines, with exit status 2.
#ifndef DES_COMMON_CMDLINE_H
#define DES_COMMON_CMDLINE_H

// The kinds of option.
enum optionkind {
    optionflag,    // no value
    optionnumber,  // a whole decimal number within lo..hi
    optionpower,   // the same, or 2^K
    optiontext,    // any text
};

struct optionspec {
    const char *name;           // "--rounds"
    const char *shortname;      // "-d", or null
    int kind;                   // an optionkind
    unsigned long long lo, hi;  // a number's range
    const char *argument;       // the value as the help shows it: "N", "DIR"
    const char *needs;          // what a missing value is: "a number of rounds"
    const char *help;           // the help line(s); a line break starts a new line
};

// What the command line gave for one option.
struct optionvalue {
    int given;                  // how often it was given (the last value counts)
    unsigned long long number;  // optionnumber, optionpower
    const char *text;           // optiontext: the value; every kind: the option as typed
};

// Exit statuses shared by the three tools.
enum toolstatus {
    statusdone = 0,      // done, and what was checked is right
    statustables = 1,    // a table file or its folder cannot be used, or the input read
                         // or the output written
    statuscommand = 2,   // a wrong command line
    statusnegative = 3,  // done, and the answer is no: a wrong value, an attack that
                         // failed, tables under which decryption does not invert
};

struct commandspec {
    const char *program;  // "desprobe"
    const char *usage;    // the usage lines, each ended by a line break
    const char *intro;    // the help before the options
    const char *outro;    // and after them
    const optionspec *options;
    int noptions;
    int most;  // the most operands taken
};

// Read argv into values (one per option of c, in the table's order) and operands (room
// for c->most). Returns 1 when the program goes on; 0 when it is to end with the exit
// status *status: after the help was asked for and printed (0, or 1 when it could not
// be written), or a wrong command line was said on standard error (statuscommand).
int parsecommand(const commandspec *c, int argc, char **argv, optionvalue *values,
                 const char **operands, int *noperands, int *status);

// Say a wrong command line: "PROGRAM: WHAT" (on two lines when it would pass 80 columns:
// "PROGRAM: WHAT:" and "  DETAIL") and the usage, on standard error; returns statuscommand.
int commanderror(const commandspec *c, const char *what, const char *detail);

// Print the options of c as the help shows them: each name with its argument, and its
// help line(s) beside it, within 80 columns.
void printoptions(const commandspec *c);

// A whole decimal number within lo..hi, the whole text; with `powers`, 2^K is taken
// too. 1 with *value, or 0.
int readnumber(const char *text, unsigned long long lo, unsigned long long hi, int powers,
               unsigned long long *value);

#endif
