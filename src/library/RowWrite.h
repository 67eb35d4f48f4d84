// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a cursor's row write does to its table.
enum class RowWrite { Insert, Update, Delete };
