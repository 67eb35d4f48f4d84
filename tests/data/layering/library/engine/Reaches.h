#pragma once
// Each line reaches the library's domain, each spelled another way.
#include "library/Domain.h"
#include <library/Domain.h>
#include "../Domain.h"
#include "library/engine/../Domain.h"
  #  include "library/Domain.h"
