// SPDX-License-Identifier: GPL-3.0-or-later
// Times the exchange-file reader against the bare work of reading the same file
// and cutting it into lines and "||" fields. Prints JSON with the best of N runs.
// The heap keeps the pages a load freed for the next run, as a program that
// opens one file after another does: otherwise every run would mostly time
// the system handing out fresh zeroed pages, which the bare split never asks for.
#include "exchange/CViewer.h"
#include "exchange/HeadlessListView.h"

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

double seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The floor: read lines and cut them at "||", keeping nothing.
std::size_t bareSplit(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::vector<std::string_view> fields;
    std::size_t total = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        fields.clear();
        std::string_view rest(line);
        for (;;) {
            const auto at = rest.find("||");
            if (at == std::string_view::npos) {
                fields.push_back(rest);
                break;
            }
            fields.push_back(rest.substr(0, at));
            rest.remove_prefix(at + 2);
        }
        total += fields.size();
    }
    return total;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_reader FILE [RUNS]\n");
        return 2;
    }
    const char* path = argv[1];
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const bool spellbook = std::strstr(path, ".sbok") != nullptr;
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    double bestSplit = 1e9;
    double bestReader = 1e9;
    std::size_t fields = 0;
    std::size_t spells = 0;
    LoadedFile loaded;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        fields = bareSplit(path);
        bestSplit = std::min(bestSplit, seconds(start));

        HeadlessListView rows;
        start = std::chrono::steady_clock::now();
        {
            CViewer reader(rows);
            const QString file = QString::fromLocal8Bit(path);
            loaded = spellbook ? reader.OpenSpellbookFile(file) : reader.OpenSpellFile(file);
        }
        bestReader = std::min(bestReader, seconds(start));
        spells = loaded.spells.size();
        if (i + 1 == runs) break;  // the last load stays, as it would in a program
        loaded = LoadedFile();
    }
    std::printf(
        "{\"split_s\": %.4f, \"reader_s\": %.4f, \"ratio\": %.2f, \"fields\": %zu, \"spells\": "
        "%zu}\n",
        bestSplit, bestReader, bestReader / bestSplit, fields, spells);
    std::fflush(stdout);
    std::_Exit(0);  // skip freeing the last load: no program waits for that
}
