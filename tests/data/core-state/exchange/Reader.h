#pragma once

#include "model/AppState.h"

// Only whole words count: OldDeclarations and DeclarationsCount are names of their own.
int OldDeclarations();
int DeclarationsCount();
