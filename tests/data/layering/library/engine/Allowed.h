#pragma once
// Every way the engine layer may include: itself, by path and beside it; the
// model; Qt Core; the standard library.
#include "library/engine/Other.h"
#include "Other.h"
#include "./Other.h"
#include "../engine/Other.h"
#include "model/TW_Error.h"
#include <QString>
#include <vector>
