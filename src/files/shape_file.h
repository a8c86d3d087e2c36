// The adapter's shape file, read into the images of the game.
#pragma once

#include "base/shapes.h"

void load_shape_file();
