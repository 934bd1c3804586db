/* Times two commands run in turns, A B A B ..., so that a daemon that keeps
 * warming up (its JIT, its caches) favours neither side, as running all of A
 * and then all of B would. Each run's output goes to /dev/null and its
 * standard input comes from /dev/null.
 *
 *   alternate RUNS -- A-ARGS... -- B-ARGS...
 *
 * Prints, per command, the mean and median wall time in ms and the peak RSS
 * in KiB, then the ratios A/B of the means and of the medians. */

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

struct Side {
  char** argv;
  double* millis;
  long peakKib;
};

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void runOnce(struct Side* side, int index) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  double start = now();
  pid_t pid;
  if (posix_spawn(&pid, side->argv[0], &actions, NULL, side->argv, environ) != 0) {
    perror(side->argv[0]);
    exit(1);
  }
  int status;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "%s failed\n", side->argv[0]);
    exit(1);
  }
  side->millis[index] = now() - start;
  if (usage.ru_maxrss > side->peakKib) side->peakKib = usage.ru_maxrss;
  posix_spawn_file_actions_destroy(&actions);
}

static int byValue(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static void summarise(const char* name, struct Side* side, int runs, double* mean, double* median) {
  double sum = 0;
  for (int i = 0; i < runs; i++) sum += side->millis[i];
  qsort(side->millis, runs, sizeof(double), byValue);
  *mean = sum / runs;
  *median = runs % 2 ? side->millis[runs / 2] : (side->millis[runs / 2 - 1] + side->millis[runs / 2]) / 2;
  printf("%s: mean %.2f ms, median %.2f ms, peak RSS %ld KiB\n", name, *mean, *median, side->peakKib);
}

int main(int argc, char** argv) {
  if (argc < 6 || strcmp(argv[2], "--") != 0) {
    fprintf(stderr, "usage: alternate RUNS -- A-ARGS... -- B-ARGS...\n");
    return 2;
  }
  int runs = atoi(argv[1]);
  int split = 3;
  while (split < argc && strcmp(argv[split], "--") != 0) split++;
  if (runs < 1 || split == 3 || split + 1 >= argc) {
    fprintf(stderr, "usage: alternate RUNS -- A-ARGS... -- B-ARGS...\n");
    return 2;
  }
  argv[split] = NULL;
  struct Side a = {argv + 3, calloc(runs, sizeof(double)), 0};
  struct Side b = {argv + split + 1, calloc(runs, sizeof(double)), 0};
  for (int i = 0; i < runs; i++) {
    runOnce(&a, i);
    runOnce(&b, i);
  }
  double meanA, medianA, meanB, medianB;
  summarise(a.argv[0], &a, runs, &meanA, &medianA);
  summarise(b.argv[0], &b, runs, &meanB, &medianB);
  printf("ratio of means %.2f, ratio of medians %.2f\n", meanA / meanB, medianA / medianB);
  return 0;
}
