// The Compute command's 3 x 3 threshold matrix, for the tests, the benchmark and the tools
// (tools/make_icon.py reads it from here): rows top to bottom, [row][column] within a block.
// The program keeps its own copy, a local of the command.
#pragma once

constexpr int kThresholds[3][3] = {{28, 255, 57}, {142, 113, 227}, {170, 198, 85}};
