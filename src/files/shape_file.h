// The adapter's shape file, read into the images of the game.
#pragma once

#include <string_view>

#include "base/shapes.h"

// Binds the slots and fills them from the adapter's file; a file that is missing, unreadable or
// no regular file, or that is short, ends the program with status 3 and a message.
void load_shape_file();
// Fills the image buffers from a shape file's bytes; false when they hold fewer than 27 records.
bool read_shape_records(std::string_view bytes);
