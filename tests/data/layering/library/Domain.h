#pragma once
// A header of the library's domain, which the engine layer may not include.
