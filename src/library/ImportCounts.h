// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the last import did with the spells it was given: spells added to the
// library, stored spells overwritten, stored spells left as they were. After a
// failure it counts the spells that were written before it.
struct ImportCounts {
    int added = 0;
    int overwritten = 0;
    int leftAlone = 0;
};
