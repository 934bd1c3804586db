/* The baseline of the warm-run benchmark: the least a client of a running
 * daemon must do. It reads the port of the daemon directory given as argv[1],
 * connects, sends the same init data as the launcher (not interactive, the
 * launcher's version, the JVM home, the remaining arguments, the whole
 * environment, no properties), relays the framed output to stdout and stderr
 * and exits with the daemon's code. No locks, no settings, no terminal. */

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

extern char** environ;

static char out[1 << 16];
static size_t outLength;

static void put(const void* data, size_t size) {
  if (outLength + size > sizeof out) {
    fprintf(stderr, "init data too large\n");
    exit(1);
  }
  memcpy(out + outLength, data, size);
  outLength += size;
}

static void putInt(int32_t value) {
  uint32_t big = htonl((uint32_t)value);
  put(&big, 4);
}

static void putString(const char* text) {
  if (text == NULL) {
    putInt(-1);
    return;
  }
  size_t length = strlen(text);
  putInt((int32_t)length);
  put(text, length);
}

static int readFully(int fd, void* buffer, size_t size) {
  char* at = buffer;
  while (size > 0) {
    ssize_t n = read(fd, at, size);
    if (n <= 0) return -1;
    at += n;
    size -= (size_t)n;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: minimal_client DAEMON_DIR VERSION JAVA_HOME [ARGS...]\n");
    return 2;
  }
  char path[4096];
  snprintf(path, sizeof path, "%s/socketPort", argv[1]);
  FILE* portFile = fopen(path, "r");
  int port = 0;
  if (portFile == NULL || fscanf(portFile, "%d", &port) != 1) {
    fprintf(stderr, "cannot read %s\n", path);
    return 1;
  }
  fclose(portFile);

  int fd = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in address = {0};
  address.sin_family = AF_INET;
  address.sin_port = htons((uint16_t)port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, (struct sockaddr*)&address, sizeof address) != 0) {
    perror("connect");
    return 1;
  }

  put("\0", 1);
  putString(argv[2]);
  putString(argv[3]);
  putInt(argc - 4);
  for (int i = 4; i < argc; i++) putString(argv[i]);
  int count = 0;
  for (char** e = environ; *e != NULL; e++) count++;
  putInt(count);
  for (char** e = environ; *e != NULL; e++) {
    char* equals = strchr(*e, '=');
    size_t nameLength = equals == NULL ? strlen(*e) : (size_t)(equals - *e);
    putInt((int32_t)nameLength);
    put(*e, nameLength);
    putString(equals == NULL ? "" : equals + 1);
  }
  putInt(0);
  if (write(fd, out, outLength) != (ssize_t)outLength) return 1;

  for (;;) {
    signed char header;
    if (readFully(fd, &header, 1) != 0) {
      fprintf(stderr, "Exit code not set on server exit\n");
      return 1;
    }
    if (header == 0) {
      unsigned char code;
      if (readFully(fd, &code, 1) != 0) return 1;
      return code;
    }
    if (header == 127) continue;
    char chunk[256];
    size_t size = header > 0 ? (size_t)header : (size_t)(-header);
    if (readFully(fd, chunk, size) != 0) return 1;
    if (write(header > 0 ? 1 : 2, chunk, size) < 0) return 1;
  }
}
