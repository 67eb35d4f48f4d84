// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/TW_Spell.h"

#include <memory>
#include <vector>

using TW_SpellRef = std::shared_ptr<TW_Spell>;
// Ordered, no keys; the program counts its positions from 1.
using TW_SpellCollection = std::vector<TW_SpellRef>;
