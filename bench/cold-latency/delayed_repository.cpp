// The repository of bench/cold-latency.sh: Debian's Maven repository served
// over loopback HTTP as a published one (files and their SHA-1), each answer
// after a set wait, as a repository tens of milliseconds away gives it.
//   delayed_repository [WAIT_MS]
// Prints its URL; then, for each line read on standard input, the number of
// requests answered since the last; ends with standard input.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "support/http_test_server.h"
#include "support/maven_tree_server.h"

int main(int argc, char** argv) {
  const std::chrono::milliseconds wait(argc > 1 ? std::atol(argv[1]) : 50);
  const auto tree = testing_support::mavenTreeHandler(testing_support::kSystemMavenRepository);
  std::atomic<long> answered{0};
  testing_support::HttpTestServer server([&](const testing_support::HttpRequest& request) {
    std::this_thread::sleep_for(wait);
    ++answered;
    return tree(request);
  });
  std::printf("%s\n", server.url("").c_str());
  std::fflush(stdout);
  for (std::string line; std::getline(std::cin, line);) {
    std::printf("%ld\n", answered.exchange(0));
    std::fflush(stdout);
  }
  return 0;
}
