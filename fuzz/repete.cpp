// Feeds a fuzz target the way libFuzzer does, without fuzzing: the empty input, then every file of the
// folders (and the files) named on the command line, in name order. The test suite runs it on each
// target's corpus.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace fs = std::filesystem;

int main(int argc, char **argv) {
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<fs::path> arquivos;
    for (int i = 1; i < argc; ++i) {
        const fs::path p = argv[i];
        if (fs::is_directory(p)) {
            for (const auto &e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file())
                    arquivos.push_back(e.path());
        } else if (fs::is_regular_file(p)) {
            arquivos.push_back(p);
        } else {
            std::cerr << "não encontrado: " << p << "\n";
            return 1;
        }
    }
    std::sort(arquivos.begin(), arquivos.end());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(""), 0);
    for (const fs::path &p : arquivos) {
        std::ifstream f(p, std::ios::binary);
        const std::string d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::cout << p.filename().string() << " (" << d.size() << " bytes)" << std::endl;
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(d.data()), d.size());
    }
    std::cout << arquivos.size() << " entradas repetidas" << std::endl;
    return 0;
}
