// SPDX-License-Identifier: GPL-3.0-or-later
// Times text queries on a library already open, as the window and a long
// running program ask them: for each query the median of several runs of
// LibraryReader::Spells, and how many spells it found. Prints JSON.
//   bench_text_search LIBRARY QUERY...   (the password in TW_LIBRARY_PASSWORD)
//   bench_text_search --drop-index LIBRARY
//     removes the text index, as a library made before it lacks it
#include "library/LibraryReader.h"
#include "library/engine/DbConnection.h"
#include "library/engine/LibraryEngine.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

LibrarySettings SettingsFor(const char* path) {
    LibrarySettings settings;
    settings.path = QString::fromLocal8Bit(path);
    settings.password = QString::fromLocal8Bit(qgetenv("TW_LIBRARY_PASSWORD"));
    return settings;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_text_search LIBRARY QUERY... | --drop-index LIBRARY\n");
        return 2;
    }
    if (std::strcmp(argv[1], "--drop-index") == 0) {
        const std::unique_ptr<DbConnection> db = LibraryEngine::Open(SettingsFor(argv[2]));
        for (const char* sql :
             {"DROP TRIGGER \"TW_Spells_Text_ai\"", "DROP TRIGGER \"TW_Spells_Text_bu\"",
              "DROP TRIGGER \"TW_Spells_Text_bd\"", "DROP TRIGGER \"TW_Spells_Text_au\"",
              "DROP TABLE \"TW_Spells_Text\"", "DROP TABLE \"TW_Spells_TextLater\"",
              "DROP VIEW \"TW_Spells_TextSource\"", "VACUUM"})
            db->Exec(QString::fromLatin1(sql));
        return 0;
    }
    LibraryReader reader(SettingsFor(argv[1]));
    // Never asked for every spell, which it would keep and filter itself.
    std::printf("{\"indexed\": %s, \"queries\": [", reader.TextIndexed() ? "true" : "false");
    constexpr int Runs = 7;
    for (int q = 2; q < argc; ++q) {
        SpellFilter filter;
        filter.text = TextQuery::Parse(QString::fromUtf8(argv[q]));
        std::vector<double> times;
        std::size_t found = 0;
        reader.Spells(filter);  // the engine's caches warm, as at the second keystroke
        for (int run = 0; run < Runs; ++run) {
            const auto start = std::chrono::steady_clock::now();
            found = reader.Spells(filter).size();
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        std::sort(times.begin(), times.end());
        std::printf("%s{\"query\": \"%s\", \"median_ms\": %.2f, \"found\": %zu}", q > 2 ? ", " : "",
                    argv[q], times[Runs / 2], found);
    }
    std::printf("]}\n");
    return 0;
}
