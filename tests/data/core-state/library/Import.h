/*
 * Clears the spell collection held in the Declarations namespace.
 */
#pragma once

#include "app/Declarations.h"

void Import() { Declarations::Spell_Collection.clear(); }
