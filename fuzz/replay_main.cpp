// Runs a fuzz target's entry over given inputs without libFuzzer, so that the targets build and
// run with the project's own compiler and sanitizers: each file named, and every file under each
// folder named (in name order), is fed whole and then as a few damaged copies (cut at a quarter,
// a half and three quarters, and with every seventh byte flipped), the damage a fuzzer starts
// from. A target that finds a fault aborts, as under libFuzzer.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsUnder(const std::vector<fs::path>& named)
{
    std::vector<fs::path> inputs;
    for (const fs::path& path : named) {
        if (fs::is_directory(path)) {
            std::vector<fs::path> found;
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path))
                if (entry.is_regular_file())
                    found.push_back(entry.path());
            std::sort(found.begin(), found.end());
            inputs.insert(inputs.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(path)) {
            inputs.push_back(path);
        } else {
            std::fprintf(stderr, "replay: no such input: %s\n", path.c_str());
            inputs.clear();
            return inputs;
        }
    }
    return inputs;
}

std::vector<std::uint8_t> readAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void feed(const std::vector<std::uint8_t>& bytes)
{
    // An empty vector's data() may be null; libFuzzer never passes null.
    static const std::uint8_t none = 0;
    LLVMFuzzerTestOneInput(bytes.empty() ? &none : bytes.data(), bytes.size());
}

void feedWithDamage(const std::vector<std::uint8_t>& bytes)
{
    feed(bytes);
    for (const std::size_t quarter : {1, 2, 3})
        feed({bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() * quarter / 4)});
    std::vector<std::uint8_t> flipped = bytes;
    for (std::size_t at = 3; at < flipped.size(); at += 7)
        flipped[at] ^= 0x5A;
    feed(flipped);
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    const std::vector<fs::path> inputs = inputsUnder({argv + 1, argv + argc});
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s FILE|FOLDER...  (no inputs found)\n", argv[0]);
        return 2;
    }
    for (const fs::path& input : inputs)
        feedWithDamage(readAll(input));
    std::printf("replayed %zu inputs, each whole and damaged\n", inputs.size());
    return 0;
}
