// The automation script parser on arbitrary text: it yields commands or one
// error naming the file and line, never anything else.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/automation/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto script = pb::parse_script(text, "fuzz.txt");
    if (!script) fuzz::require(script.message().starts_with("fuzz.txt:"), "an error names the file and line");
    return 0;
}
