#include "exchange/Reader.h"

using namespace Declarations;
