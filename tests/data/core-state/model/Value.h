#pragma once

#include "app/Declarations.h"
