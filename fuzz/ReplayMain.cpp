// ReplayMain.cpp
//
// Stands in for libFuzzer in the normal build: runs the fuzz target once on
// every file named on the command line or found (recursively) in a folder named
// there, so that ctest replays each seed corpus and every kept crash input.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <Poco/File.h>
#include <Poco/Path.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

void CollectInputs(const std::string& path, std::vector<std::string>& inputs)
{
    Poco::File entry(path);
    if (!entry.isDirectory()) {
        inputs.push_back(path);
        return;
    }
    std::vector<std::string> names;
    entry.list(names);
    for (const auto& name : names)
        CollectInputs(Poco::Path(Poco::Path(path).makeDirectory(), name).toString(), inputs);
}

}  // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        if (!Poco::File(argv[i]).exists()) {
            std::fprintf(stderr, "replay: %s does not exist\n", argv[i]);
            return 1;
        }
        CollectInputs(argv[i], inputs);
    }
    for (const auto& input : inputs) {
        std::ifstream file(input, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", input.c_str(), bytes.size());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::fprintf(stderr, "replay: %zu inputs ran\n", inputs.size());
    return inputs.empty() ? 1 : 0;
}
