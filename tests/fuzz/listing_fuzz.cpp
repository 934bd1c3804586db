// The reader of HTML directory listings.

#include "dirizada/util/web_page.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The page address is fixed and only the page text comes from the input; the result is dropped.
  dirizada::util::WebPage::listFilesAndDirectories("https://repo.example/maven2/org/lib/",
                                                   brod::fuzz::textOf(data, size));
  return 0;
}
