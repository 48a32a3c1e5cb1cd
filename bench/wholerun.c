/* Whole runs, timed as a person meets them: each command started directly with
 * posix_spawn (no shell in between), standard input from a file, standard output to
 * /dev/null, and the commands taken in turn, so that the machine's changing load falls
 * on all of them alike.
 *
 *   wholerun ROUNDS SPAWNS -- NAME INPUT PROGRAM [ARG...] -- NAME INPUT PROGRAM ...
 *
 * In each of ROUNDS rounds every command is started SPAWNS times, one after the other
 * in turn. For each command it prints the median wall time of a run over all runs, the
 * range of the rounds' medians, and its ratio to the first command: the median of the
 * rounds' ratios and their range. Then the peak memory of each program's own image:
 * the kernel's high-water mark of resident memory (VmHWM) read while the program
 * exits, which counts neither the spawning parent nor what it shares before exec. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

enum { maxcommands = 8 };

struct command {
    const char *name, *input;
    char **argv;
};

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static int compare(const void *a, const void *b)
{
    double x = *(const double *)a, y = *(const double *)b;
    return x < y ? -1 : x > y;
}

static double median(double *v, int n)
{
    qsort(v, (size_t)n, sizeof *v, compare);
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/* One run, started directly; its wall time in seconds. */
static double run(const struct command *c)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, c->input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    double start = now();
    pid_t pid;
    if (posix_spawnp(&pid, c->argv[0], &actions, NULL, c->argv, environ) != 0) {
        perror(c->argv[0]);
        exit(1);
    }
    int status;
    waitpid(pid, &status, 0);
    double t = now() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s: did not end with status 0\n", c->name);
        exit(1);
    }
    return t;
}

/* The peak resident memory of the program's own image in KiB: VmHWM of its process,
 * read when the program is about to exit (stopped there by ptrace). */
static long peak(const struct command *c)
{
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(c->input, O_RDONLY), out = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(out, 1);
        ptrace(PTRACE_TRACEME, 0, NULL, NULL);
        raise(SIGSTOP);
        execvp(c->argv[0], c->argv);
        _exit(127);
    }
    int status;
    waitpid(pid, &status, 0); /* stopped before exec */
    ptrace(PTRACE_SETOPTIONS, pid, NULL, (void *)(PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC));
    ptrace(PTRACE_CONT, pid, NULL, NULL);
    long kib = -1;
    for (;;) {
        waitpid(pid, &status, 0);
        if (WIFEXITED(status) || WIFSIGNALED(status))
            break;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            char path[64], line[256];
            snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
            FILE *f = fopen(path, "r");
            while (f != NULL && fgets(line, sizeof line, f) != NULL)
                if (strncmp(line, "VmHWM:", 6) == 0)
                    kib = strtol(line + 6, NULL, 10);
            if (f != NULL)
                fclose(f);
        }
        int sig = WIFSTOPPED(status) && WSTOPSIG(status) != SIGTRAP ? WSTOPSIG(status) : 0;
        ptrace(PTRACE_CONT, pid, NULL, (void *)(long)sig);
    }
    return kib;
}

int main(int argc, char **argv)
{
    if (argc < 4 || strcmp(argv[3], "--") != 0) {
        fprintf(stderr, "usage: wholerun ROUNDS SPAWNS -- NAME INPUT PROGRAM [ARG...] -- ...\n");
        return 2;
    }
    int rounds = atoi(argv[1]), spawns = atoi(argv[2]), n = 0;
    struct command commands[maxcommands];
    for (int i = 3; i < argc && n < maxcommands;) {
        /* argv[i] is "--": NAME INPUT PROGRAM [ARG...] up to the next "--" */
        int j = i + 1;
        while (j < argc && strcmp(argv[j], "--") != 0)
            j++;
        if (j - i < 4) {
            fprintf(stderr, "wholerun: each command needs NAME INPUT PROGRAM\n");
            return 2;
        }
        commands[n].name = argv[i + 1];
        commands[n].input = argv[i + 2];
        commands[n].argv = &argv[i + 3];
        argv[j < argc ? j : argc] = NULL; /* ends this command's arguments */
        n++;
        i = j;
    }
    if (rounds < 1 || spawns < 1 || n < 1)
        return 2;

    double *times = malloc(sizeof(double) * (size_t)(n * rounds * spawns));
    double *roundmedian = malloc(sizeof(double) * (size_t)(n * rounds));
    double *sample = malloc(sizeof(double) * (size_t)(rounds * spawns));
    for (int c = 0; c < n; c++)
        run(&commands[c]); /* warm the caches and the page cache */
    for (int r = 0; r < rounds; r++) {
        for (int s = 0; s < spawns; s++)
            for (int c = 0; c < n; c++)
                times[(c * rounds + r) * spawns + s] = run(&commands[c]);
        for (int c = 0; c < n; c++) {
            memcpy(sample, &times[(c * rounds + r) * spawns], sizeof(double) * (size_t)spawns);
            roundmedian[c * rounds + r] = median(sample, spawns);
        }
    }

    printf("%-16s %10s %19s %9s %17s %9s\n", "command", "median us", "rounds' medians", "ratio",
           "rounds' ratios", "peak KiB");
    for (int c = 0; c < n; c++) {
        memcpy(sample, &times[c * rounds * spawns], sizeof(double) * (size_t)(rounds * spawns));
        double all = median(sample, rounds * spawns);
        double lo = 1e9, hi = 0, rlo = 1e9, rhi = 0;
        for (int r = 0; r < rounds; r++) {
            double m = roundmedian[c * rounds + r], ratio = m / roundmedian[r];
            lo = m < lo ? m : lo;
            hi = m > hi ? m : hi;
            rlo = ratio < rlo ? ratio : rlo;
            rhi = ratio > rhi ? ratio : rhi;
            sample[r] = ratio;
        }
        double ratio = median(sample, rounds);
        long kib[5];
        for (int k = 0; k < 5; k++)
            kib[k] = peak(&commands[c]);
        double kibs[5];
        for (int k = 0; k < 5; k++)
            kibs[k] = (double)kib[k];
        printf("%-16s %10.1f %8.1f to %8.1f %8.2fx %6.2f to %6.2fx %9.0f\n", commands[c].name,
               all * 1e6, lo * 1e6, hi * 1e6, ratio, rlo, rhi, median(kibs, 5));
    }
    free(times);
    free(roundmedian);
    free(sample);
    return 0;
}
