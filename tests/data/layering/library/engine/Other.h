#pragma once
// A header of the engine layer.
